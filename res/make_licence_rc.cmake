# Turns licence.txt (one paragraph per line) into string 189: the paragraphs
# with empty lines between them, every line ended by CR LF.
file(STRINGS ${INPUT} paragraphs)
set(text "")
set(first TRUE)
foreach(paragraph IN LISTS paragraphs)
    string(REPLACE "\"" "\"\"" paragraph "${paragraph}")
    if(NOT first)
        string(APPEND text "\\r\\n")
    endif()
    string(APPEND text "${paragraph}\\r\\n")
    set(first FALSE)
endforeach()
file(WRITE ${OUTPUT} "STRINGTABLE\nBEGIN\n    189 \"${text}\"\nEND\n")
