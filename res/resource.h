// Numbers of the setup program's resources and controls. Included by the
// resource script and by the code.
#pragma once

#define IDS_AGREEMENT 189
// The agreement page's buffer for string 189, its closing zero included: the
// build refuses a licence whose page text does not fit it. Below the 64 KB
// that an edit control of the 95 family holds.
#define AGREEMENT_TEXT_SIZE 60000
#define IDS_CLASS_NAME 301

#define IDI_SETUP 200
#define IDI_FOLDER 201
#define IDI_UP 202
#define IDI_NEW_FOLDER 203

// Controls of the pages and browsers.
#define IDC_BROWSE 100
#define IDC_DIRECTORY 101
#define IDC_PATH_LINE 102
#define IDC_FREE_SPACE 103
#define IDC_DRIVE_BOX 104
#define IDC_FOLDER_NAME 105
#define IDC_FOLDER_LIST 107
#define IDC_AGREEMENT_TEXT 199
#define IDC_START_MENU_PATH 211
#define IDC_START_MENU_LIST 212
#define IDC_PROGRESS 214
#define IDC_COPY_LINE 101
#define IDC_SHORTCUT_DIR 101
