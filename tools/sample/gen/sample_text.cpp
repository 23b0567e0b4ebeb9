// The readable files of the sample product: the twelve pages of the Quelt user
// guide, the page index, the settings file and the release notes.
#include "sample.h"

#include <cstdio>

namespace sample {
namespace {

// Indexed by page number minus one. The same titles head the guide pages, fill the page index and
// go into the help file's directory, where each one has 32 bytes; the longest here has 24
// characters, so none is cut there.
const char *const titles[12] = {
    "Welcome to Quelt",     "Getting started",      "The main window",   "Pages and the page index",
    "The keyboard map",     "Frames and clips",     "The theme music",   "Settings",
    "Notes and printing",   "Using the help",       "Reference",         "Removing Quelt",
};

// The opening paragraphs of each page, as the guide's author wrote them.
const char *const openings[12][2] = {
    {"Quelt is a small desktop companion for learning to type. It shows one page of "
     "exercises at a time, draws the keyboard with every key in the colour of the finger "
     "that presses it, and plays a short clip when a line is finished.",
     "This guide has twelve pages. Each one can be read on its own; the page index at the "
     "start of the guide lists them all."},
    {"After the setup has finished, Quelt can be started from the Start Menu folder that "
     "the setup created. The first start takes a few seconds while Quelt reads its settings "
     "and the keyboard map.",
     "If Quelt does not start, make sure that the installation directory still holds the "
     "file quelt.exe and the two libraries runlib0.dll and playmp3.dll."},
    {"The main window has three parts: the exercise line at the top, the keyboard map in "
     "the middle and the status line at the bottom. The status line shows the speed in "
     "words per minute and the number of mistakes on the current page.",
     "The window can be made larger or smaller; the keyboard map grows with it."},
    {"Every exercise belongs to a page. The pages lie in the folder pages below the "
     "installation directory, in compressed form, and Quelt expands a page when it is "
     "opened. The file index.dat in the same folder names the pages in their order.",
     "A page that is missing is skipped, and Quelt says so in the status line."},
    {"The keyboard map, quelt.kbm, is a picture of the keyboard. Each key is painted in "
     "the colour of the finger that should press it: the little fingers in red, the ring "
     "fingers in orange, the middle fingers in green and the index fingers in blue.",
     "While you type, the key that comes next is drawn brighter than the others."},
    {"A frame strip is a short animation that Quelt shows when a page is finished. The "
     "strips are kept together in frames.dat. The clips, short sounds for a correct line, "
     "a mistake and a finished page, are kept in clips.dat in the audio folder.",
     "Frames and clips can be turned off in the settings."},
    {"The theme music plays while the page list is open. It is an ordinary MPEG audio "
     "file, theme.mp3 in the audio folder, and is played through playmp3.dll.",
     "To play your own music instead, replace theme.mp3 with another file of that name."},
    {"Quelt keeps its settings in quelt.cfg in the installation directory. The file is "
     "plain text in sections and can be changed with any text editor while Quelt is not "
     "running.",
     "A setting that Quelt does not understand is left as it is and not used."},
    {"The notes, notes.wri, hold the latest remarks about this version of Quelt. They open "
     "from the Start Menu folder of Quelt. A finished page can be printed from the File "
     "menu together with the speed reached on it.",
     "Printing uses the default printer of the system."},
    {"The help, qhelp.hlp, opens with the F1 key from every window of Quelt. It holds "
     "the same pages as this guide together with pictures of every window.",
     "The help window can stay open beside the main window while you type."},
    {"This page lists every command, every key and every setting of Quelt with a short "
     "description. The entries are sorted by the menu that holds them.",
     "Keys written as Ctrl+K mean that the Ctrl key is held while K is pressed."},
    {"Quelt can be removed with the program removeapp.exe in the installation directory. "
     "It removes the files that the setup placed, the Start Menu folder and the entries "
     "that the setup wrote into the registry.",
     "Your own pages and your speed records are kept unless you choose to remove them too."},
};

// The entries start in lower case because they are dropped into the middle of sentences;
// capitalised() raises the first letter where one begins a sentence or a heading. Adding, removing
// or reordering entries changes the generated text, since they are picked by a random index.
const char *const subjects[] = {
    "the exercise line", "the keyboard map",  "the status line",     "the page list",
    "the theme music",   "a frame strip",     "the clip player",     "the page index",
    "the settings file", "the speed record",  "the help window",     "the notes",
    "the File menu",     "the View menu",     "the Options menu",    "the mistake counter",
};

// Each entry is a printf pattern that takes exactly one string, the subject. A literal percent
// sign would have to be doubled.
const char *const sentences[] = {
    "You can open %s from the menu bar at any time.",
    "Quelt remembers the state of %s between two sessions.",
    "When a page is finished, %s is brought up to date.",
    "The colours of %s follow the choice made in the settings.",
    "Press F1 while %s has the focus to read more about it.",
    "%s can be hidden, and it comes back with the same key.",
    "Quelt never changes %s while a line is being typed.",
    "If %s looks wrong, close Quelt and start it again.",
    "A slow computer may take a moment before %s appears.",
    "The size of %s depends on the size of the main window.",
    "Most people leave %s as the setup placed it.",
    "Changes to %s take effect on the next page.",
};

// Runs parallel to keys: entry i here is paired with the key at i, so "View > Keyboard map" goes
// with F5. The count is taken from this array alone, so keys must have at least as many entries.
const char *const commands[] = {
    "File > Open page",  "File > Print page",   "File > Exit",           "View > Keyboard map",
    "View > Status line", "View > Frame strips", "Options > Sound",       "Options > Speed goal",
    "Options > Colours", "Options > Finger hints", "Page > Next",          "Page > Previous",
    "Page > Repeat line", "Page > Skip line",    "Help > Contents",       "Help > About Quelt",
};

const char *const keys[] = {
    "Ctrl+O", "Ctrl+P", "Alt+F4", "F5", "F6", "F7", "Ctrl+S", "Ctrl+G",
    "Ctrl+L", "Ctrl+H", "Page Down", "Page Up", "Ctrl+R", "Ctrl+K", "F1", "none",
};

// Word-wraps a paragraph at 72 columns with CR LF line ends and a blank line after it.
std::string wrap(const std::string &text) {
    std::string out;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        // The limit leaves out the CR LF: a line of 66 characters takes a 5-letter word (66 + 1 +
        // 5 = 72), but a 6-letter one starts a new line. The test for an empty line keeps a word
        // longer than 72 from putting out a blank line first; such a word stands unbroken on its
        // own line.
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
            out += line + "\r\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        // After the last word this is one past the text's size, which ends the loop.
        start = end + 1;
    }
    if (!line.empty()) out += line + "\r\n";
    return out + "\r\n";
}

// Changes only an ASCII lower-case first letter, so a text that already starts with a capital, or
// is empty, comes back as it was.
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Draws twice from the generator, subject first and then pattern. Swapping the two draws would
// change the text that follows from the same seed.
std::string sentence(Rng &rng) {
    const char *subject = subjects[randomBelow(rng, sizeof subjects / sizeof *subjects)];
    const char *pattern = sentences[randomBelow(rng, sizeof sentences / sizeof *sentences)];
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, pattern, subject);
    return capitalised(buffer);
}

// Joins the sentences with single spaces and no line breaks, so callers that need short lines pass
// the result through wrap().
std::string paragraph(Rng &rng, int sentenceCount) {
    std::string text;
    for (int i = 0; i < sentenceCount; ++i) {
        if (i) text += ' ';
        text += sentence(rng);
    }
    return text;
}

// The reference page's entries: command, key and a generated description.
std::string referenceEntry(Rng &rng, int number) {
    const int count = sizeof commands / sizeof *commands;
    // The commands start over after the last one while the printed number goes on: with 16
    // commands, number 16 gives "17. File > Open page" again.
    const int index = number % count;
    std::string text = std::to_string(number + 1) + ". " + commands[index] + " (key: " + keys[index] + ")\r\n";
    // Two to four sentences, as randomBelow(rng, 3) gives 0 to 2.
    return text + wrap(paragraph(rng, 2 + static_cast<int>(randomBelow(rng, 3))));
}

// Adds blocks while they fit, then a paragraph of whole sentences (prose only),
// then one last line of words and dots, so that the text ends with CR LF
// exactly at `size` bytes. `lastLine` starts that line (a remark mark in the
// settings-like files).
std::string fitToSize(std::string text, size_t size, Rng &rng, std::string (*block)(Rng &, int),
                      bool prose, const char *lastLine) {
    // A null `block` skips this loop. Otherwise only the size check ends it, so a block function
    // must return some text for every number.
    for (int number = 0; block; ++number) {
        std::string next = block(rng, number);
        // The 80 bytes kept free leave space for the closing line. The block that does not fit is
        // dropped, but its random draws are spent and shape the text that follows.
        if (text.size() + next.size() + 80 > size) break;
        text += next;
    }
    if (prose) {
        std::string last;
        for (;;) {
            std::string longer = last.empty() ? sentence(rng) : last + " " + sentence(rng);
            // The whole paragraph is wrapped again for each added sentence, because its final
            // length depends on where the lines break. The 2 bytes are for the closing line's CR
            // LF.
            if (text.size() + wrap(longer).size() + 2 > size) break;
            last = longer;
        }
        if (!last.empty()) text += wrap(last);
    }
    std::string closing = lastLine;
    // Without space for even the start of the closing line, the text is cut to leave 2 bytes for
    // CR LF. This keeps the exact size at the price of a last line that may break off in mid-word.
    if (text.size() + closing.size() + 2 > size) {
        text.resize(size - 2);
        return text + "\r\n";
    }
    // The length of the closing line without its CR LF. The check above makes it at least
    // closing.size(), so the subtraction in the final append cannot wrap around.
    const size_t room = size - text.size() - 2;
    std::string words = paragraph(rng, 6);
    size_t start = 0;
    while (start < words.size()) {
        size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        std::string word = (closing.empty() ? "" : " ") + words.substr(start, end - start);
        // Words stop where fewer than three dots would fit after them, or past 70 columns. The
        // settings file, for example, has 489 bytes of fixed text and a size of 531, so room is 40
        // and the words may reach column 37.
        if (closing.size() + word.size() + 3 > room || closing.size() + word.size() > 70) break;
        closing += word;
        start = end + 1;
    }
    // Dots take up what the words left over, which is what makes the size exact. With no space
    // left, none are added.
    closing.append(room - closing.size(), '.');
    return text + closing + "\r\n";
}

std::string sectionBlock(Rng &rng, int number) {
    // Steps of 5 through the 16 subjects visit each one before any heading repeats, as 5 and 16
    // share no factor: 0, 5, 10, 15, 4 and so on.
    std::string heading = capitalised(subjects[(number * 5) % (sizeof subjects / sizeof *subjects)]);
    return heading + "\r\n" + wrap(paragraph(rng, 3 + static_cast<int>(randomBelow(rng, 4))));
}

// One unwrapped line for each change, with no blank line after it, so the notes form a compact
// list.
std::string noteBlock(Rng &rng, int number) {
    return "* Change " + std::to_string(number + 1) + ": " + paragraph(rng, 1) + "\r\n";
}

}  // namespace

// Pages count from 1. The remainder brings numbers above 12 back to the start, so 13 gives the
// first title.
std::string pageTitle(int page) { return titles[(page - 1) % 12]; }

std::string guidePage(int page, size_t size) {
    // Seeding by page number makes a page's text independent of which pages were made before it.
    // The help file asks for the same pages at a smaller size and so gets the same beginning.
    Rng rng{0x51A5E000u + static_cast<uint64_t>(page)};
    std::string title = "Quelt User Guide - Page " + std::to_string(page) + ": " + pageTitle(page);
    std::string text = title + "\r\n" + std::string(title.size(), '=') + "\r\n\r\n";
    // Unlike pageTitle(), this index is not reduced by a remainder, so `page` must lie between 1
    // and 12.
    text += wrap(openings[page - 1][0]);
    text += wrap(openings[page - 1][1]);
    // Page 11 is "Reference" and gets numbered command entries; the other pages get headed
    // sections.
    return fitToSize(text, size, rng, page == 11 ? referenceEntry : sectionBlock, true, "");
}

std::string pageIndexFile(size_t size) {
    Rng rng{0x1DE7};
    std::string text = "[Pages]\r\n";
    for (int page = 1; page <= 12; ++page) {
        char line[80];
        std::snprintf(line, sizeof line, "%d=%s\r\n", page, pageTitle(page).c_str());
        // A title line goes in whole or not at all, with 2 bytes kept for the closing CR LF. All
        // twelve lines bring the text to 240 bytes, so at a size of 243 the closing line is a lone
        // semicolon.
        if (text.size() + std::string(line).size() + 2 > size) break;
        text += line;
    }
    return fitToSize(text, size, rng, nullptr, false, ";");
}

std::string configFile(size_t size) {
    Rng rng{0xCF6};
    std::string text =
        "[Quelt]\r\nVersion=1.0\r\nPages=pages\r\nPageIndex=pages\\index.dat\r\nKeyboardMap=quelt.kbm\r\n"
        "Help=qhelp.hlp\r\nNotes=notes.wri\r\nRunLibrary=runlib0.dll\r\n\r\n"
        "[Window]\r\nLeft=40\r\nTop=30\r\nWidth=640\r\nHeight=480\r\nStatusLine=1\r\nKeyboard=1\r\n\r\n"
        "[Sound]\r\nPlayer=playmp3.dll\r\nTheme=audio\\theme.mp3\r\nClips=audio\\clips.dat\r\nMusic=1\r\n"
        "Volume=80\r\n\r\n"
        "[Frames]\r\nStrips=frames.dat\r\nShow=1\r\nSpeed=12\r\n\r\n"
        "[Exercise]\r\nSpeedGoal=30\r\nFingerHints=1\r\nRepeatMistakes=1\r\nLastPage=1\r\n\r\n"
        "; Lines starting with a semicolon are remarks.\r\n";
    // No blocks and no prose: the settings stay as written, and the filler is one line that starts
    // with a semicolon, which the file itself declares to be a remark.
    return fitToSize(text, size, rng, nullptr, false, ";");
}

std::string releaseNotes(size_t size) {
    Rng rng{0x2077E5};
    std::string text = "Quelt 1.0 - Notes\r\n=================\r\n\r\n";
    text += wrap("These notes describe what is new in this version of Quelt and what to know "
                 "before using it. The user guide and the help describe everything else.");
    text += "Changes in this version\r\n-----------------------\r\n\r\n";
    // Change entries come first, then a wrapped paragraph and the closing line use up the
    // remaining bytes.
    return fitToSize(text, size, rng, noteBlock, true, "");
}

}  // namespace sample
