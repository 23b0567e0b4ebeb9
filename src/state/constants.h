// The fixed numbers of the setup: step events, sizes, the space it needs.
// Portable; shared by the program and its tests.
#pragma once
#include <cstdint>

// Space the installation needs, in units of 1000 bytes (6440 itself passes).
constexpr uint32_t REQUIRED_KB = 6440;

// Step events: timer identifiers on the main window.
constexpr unsigned STEP_AGREEMENT = 500;
constexpr unsigned STEP_DESTINATION = 501;
constexpr unsigned STEP_COPY = 502;
constexpr unsigned STEP_COPY_NEXT = 503;
constexpr unsigned STEP_DONE = 504;
constexpr unsigned STEP_FAILED = 505;
constexpr unsigned STEP_CANCELLED = 506;

constexpr unsigned STEP_PERIOD_MS = 100;
constexpr unsigned COPY_TICK_MS = 50;
constexpr unsigned COPY_SLOW_TICK_MS = 100;

// The command that ends the run when it reaches the main window.
constexpr unsigned EXIT_COMMAND = 300;

// MessageBeep's type for the simple beep: a refused path or name.
constexpr unsigned SIMPLE_BEEP = 0xFFFFFFFF;

// Fixed buffer sizes of the setup state, terminator included.
constexpr int CLASS_NAME_SIZE = 10;
constexpr int PATH_SIZE = 2000;
constexpr int FOLDER_NAME_SIZE = 100;
constexpr int COPY_LINE_SIZE = 500;
constexpr int COPY_PATH_SIZE = 2200;
constexpr int MESSAGE_TEXT_SIZE = 2000;
constexpr int DRIVE_TABLE_SIZE = 26;
constexpr int DRIVE_ROOT_SIZE = 5;
// Rows of the install manifest, for the copy step's record of each row.
constexpr int COPY_ROWS = 24;

// The folders this run made, as bits of SetupState::madeFolders: only these
// may go when the run is cancelled or fails, and the uninstall entry records
// them so that the uninstaller removes no folder that was there before.
constexpr uint32_t MADE_INSTALL_DIR = 1;    // installDir itself
constexpr uint32_t MADE_PAGES_FOLDER = 2;   // installDir\pages
constexpr uint32_t MADE_AUDIO_FOLDER = 4;   // installDir\audio
constexpr uint32_t MADE_SHORTCUT_DIR = 8;   // the Start Menu folder of the links

// The product folder name proposed on the destination page.
constexpr const char PRODUCT_NAME[] = "Quelt";
