# Turns licence.txt (one paragraph per line, in Windows-1252, as the product's
# description reader writes it) into string 189: the paragraphs
# with empty lines between them, every line ended by CR LF. Empty lines in the
# file only separate paragraphs; backslashes and quotes reach the string as
# they stand. Run with -DINPUT=<text> -DOUTPUT=<resource script>.
file(READ ${INPUT} text)
# The whole file as one string (no CMake list, so ";" and "[" stay text),
# with LF line ends.
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\r" "\n" text "${text}")
# Escapes of the resource compiler's strings: \\ for a backslash, "" for a quote.
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\"\"" text "${text}")
string(REGEX REPLACE "\n+" "\n" text "${text}")
string(REGEX REPLACE "^\n" "" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
if(NOT text STREQUAL "")
    string(REPLACE "\n" "\\r\\n\\r\\n" text "${text}")
    string(APPEND text "\\r\\n")
endif()
file(WRITE ${OUTPUT} "#pragma code_page(1252)\nSTRINGTABLE\nBEGIN\n    189 \"${text}\"\nEND\n")
