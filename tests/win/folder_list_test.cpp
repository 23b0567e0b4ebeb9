// The drive table, the folder browser's real "IDD_BROWSE" template with its
// folder list, the list in Start Menu mode and the destination page's "Next",
// on the platform, over a folder tree in a temporary directory.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dialog_finder.h"
#include "install/run_journal_win.h"
#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/destination_rules.h"
#include "pages/folder_list_win.h"
#include "pages/typed_directory.h"
#include "state/folder_name.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/setup_state.h"
#include "state/text.h"

namespace {

struct Item {
    std::string text;
    int image;
};

std::vector<Item> listItems(HWND list) {
    std::vector<Item> items;
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        char text[256] = "";
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = index;
        item.pszText = text;
        item.cchTextMax = 255;
        SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        items.push_back({text, item.iImage});
    }
    return items;
}

std::multiset<std::string> texts(HWND list) {
    std::multiset<std::string> result;
    for (const Item &item : listItems(list)) result.insert(item.text);
    return result;
}

// A thread timer, dispatched by the message box's own loop: keeps the text
// of the box and presses its OK.
std::string answeredText;

VOID CALLBACK answerWarning(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = findMessageBox();
    if (!box) return;
    char text[MESSAGE_TEXT_SIZE] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    answeredText = text;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

std::string windowText(HWND window) {
    char text[2100] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Selects the item with this text and image (-1: any image) and double-clicks
// the list as the platform reports it: NM_DBLCLK from the list to its dialog.
void doubleClick(HWND dialog, HWND list, const std::string &text, int image) {
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = 0;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    std::vector<Item> items = listItems(list);
    for (size_t index = 0; index < items.size(); ++index) {
        if (items[index].text == text && (image < 0 || items[index].image == image)) {
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
            break;
        }
    }
    NMHDR header = {};
    header.hwndFrom = list;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    header.code = static_cast<UINT>(NM_DBLCLK);
    SendMessageA(dialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void makeFolder(const std::string &path) { ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path; }

class FolderTree : public ::testing::Test {
protected:
    std::string base;
    void SetUp() override {
        // The journal of this test process, apart from those of tests beside it.
        static std::string journalKey = "SOFTWARE\\Quelt setup journal test " + std::to_string(GetCurrentProcessId());
        journalKeyPath = journalKey.c_str();
        removeJournal();
        setup = SetupState{};
        setup.instance = GetModuleHandleA(nullptr);
        InitCommonControls();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base = std::string(temp) + "quelt-folders-" + std::to_string(GetCurrentProcessId());
        makeFolder(base);
        makeFolder(base + "\\alpha");
        // Sorts ahead of the parent item "........" in the list's text order.
        makeFolder(base + "\\!first");
        makeFolder(base + "\\.cache");
        makeFolder(base + "\\Hidden");
        SetFileAttributesA((base + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
        makeFolder(base + "\\Quelt");
        makeFolder(base + "\\Start Menu");
        makeFolder(base + "\\Start Menu\\Programs");
        makeFolder(base + "\\Start Menu\\Programs\\Tools");
        HANDLE file = CreateFileA((base + "\\notes.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    }
    void TearDown() override {
        SetCurrentDirectoryA("C:\\");
        // Deepest first, so that each folder is empty when it goes.
        const char *folders[] = {"\\Start Menu\\Programs\\Tools", "\\Start Menu\\Programs", "\\Start Menu",
                                 "\\Quelt", "\\Hidden", "\\.cache", "\\!first", "\\alpha\\New", "\\alpha", ""};
        DeleteFileA((base + "\\notes.txt").c_str());
        SetFileAttributesA((base + "\\Hidden").c_str(), FILE_ATTRIBUTE_NORMAL);
        for (const char *folder : folders) RemoveDirectoryA((base + folder).c_str());
    }
    HWND openBrowser() {
        buildDriveTable();
        copyText(setup.browsePath, base.c_str());
        copyText(setup.folderName, "Quelt");
        HWND dialog = CreateDialogParamA(setup.instance, "IDD_BROWSE", nullptr, folderBrowserDialogProc, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
};

}  // namespace

TEST(DriveTableOnThePlatform, ReadsThePrefixDrivesAndSelectsC) {
    setup = SetupState{};
    copyText(setup.sourceDir, "z:\\medium\\setup");
    buildDriveTable();
    EXPECT_STREQ(setup.sourceDir, "Z:\\MEDIUM\\SETUP");
    ASSERT_GE(setup.driveCount, 2);  // C: and Z: in every prefix
    int c = findDriveByLetter(setup.driveRoots, setup.driveCount, 'C');
    ASSERT_GE(c, 0);
    EXPECT_EQ(setup.selectedDrive, c);
    EXPECT_STREQ(setup.driveRoots[c], "C:\\");
    // The prefix has the folder, so it is the base and the current directory.
    EXPECT_STREQ(setup.browsePath, "C:\\Program files");
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(lstrcmpiA(current, "C:\\Program files"), 0) << current;
    EXPECT_GT(setup.freeKb, 0u);

    // Indexes outside the table and a drive that does not answer give 0.
    setup.freeKb = 77;
    updateFreeSpace(setup.driveCount);
    EXPECT_EQ(setup.freeKb, 0u);
    setup.freeKb = 77;
    updateFreeSpace(-1);
    EXPECT_EQ(setup.freeKb, 0u);
    ASSERT_LT(setup.driveCount, DRIVE_TABLE_SIZE);
    int missing = setup.driveCount;
    copyText(setup.driveRoots[missing], "Y:\\");
    ASSERT_EQ(GetDriveTypeA("Y:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    ++setup.driveCount;
    setup.freeKb = 77;
    updateFreeSpace(missing);
    EXPECT_EQ(setup.freeKb, 0u);
}

TEST_F(FolderTree, BrowserOpensOnThePathWithItsItemsLineAndLabel) {
    HWND dialog = openBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
    EXPECT_EQ(setup.folderBrowserList, list);
    EXPECT_EQ(setup.driveBox, GetDlgItem(dialog, IDC_DRIVE_BOX));
    // Dot-folders and files are left out, a hidden folder is shown, and a
    // folder named like the product is there twice.
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"!first", "........", "alpha", "Hidden", "Quelt", "Quelt",
                                                        "Start Menu"}));
    int newFolders = 0, parents = 0;
    for (const Item &item : listItems(list)) {
        if (item.image == setup.newFolderIcon) ++newFolders;
        if (item.image == setup.upIcon) {
            ++parents;
            EXPECT_EQ(item.text, "........");
        }
    }
    EXPECT_EQ(newFolders, 1);
    EXPECT_EQ(parents, 1);
    EXPECT_NE(setup.folderIcon, setup.upIcon);
    EXPECT_NE(setup.upIcon, setup.newFolderIcon);

    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), base + "\\Quelt");
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_FOLDER_NAME)), "Quelt");
    EXPECT_STREQ(setup.folderName, "Quelt");
    char label[100];
    formatFreeSpaceLabel(label, sizeof label, setup.freeKb);
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_FREE_SPACE)), label);
    HWND box = GetDlgItem(dialog, IDC_DRIVE_BOX);
    EXPECT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), setup.driveCount);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), setup.selectedDrive);
    char first[8] = "";
    SendMessageA(box, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, setup.driveRoots[0]);
    DestroyWindow(dialog);
}

TEST_F(FolderTree, AfterEveryFillTheListDrawsItsChangesAgain) {
    HWND dialog = openBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
    // A list view that does not redraw marks nothing for painting when an item comes.
    auto drawsChanges = [list] {
        UpdateWindow(list);
        ValidateRect(list, nullptr);
        insertFolderItem(list, "probe", 0, setup.folderIcon);
        return GetUpdateRect(list, nullptr, FALSE) != 0;
    };
    EXPECT_TRUE(drawsChanges()) << "after opening";
    doubleClick(dialog, list, "alpha", -1);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", "Quelt"}));
    EXPECT_TRUE(drawsChanges()) << "after going down";
    DestroyWindow(dialog);
}

TEST_F(FolderTree, TheFillKeepsTheOrderTheListViewSortsItsItemsIn) {
    const char *names[] = {"b", "B2", "a b", "a-b", "a_b", "ab", "Ab1", "!x", "~tilde", "10", "9", "Quelt", "quelt2",
                           "QUELT3", "#hash", "zz", "Zy", "(paren)", "[bracket]", "a.b", "a'b"};
    std::string folder = base + "\\order";
    makeFolder(folder);
    for (const char *name : names) makeFolder(folder + "\\" + name);
    HWND dialog = openBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
    copyText(setup.browsePath, folder.c_str());
    fillFolderList(dialog, list, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);

    // The same items given one by one, in the order of the enumeration, to a
    // list view of the same style that sorts them itself.
    HWND sorted = CreateWindowExA(0, WC_LISTVIEWA, "", GetWindowLongA(list, GWL_STYLE), 0, 0, 100, 100, dialog,
                                  nullptr, setup.instance, nullptr);
    ASSERT_NE(sorted, nullptr);
    int index = 0;
    insertFolderItem(sorted, "........", index++, setup.upIcon);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        if (found.cFileName[0] != '.') insertFolderItem(sorted, found.cFileName, index++, setup.folderIcon);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    insertFolderItem(sorted, "Quelt", index++, setup.newFolderIcon);

    std::vector<Item> filled = listItems(list), expected = listItems(sorted);
    ASSERT_EQ(filled.size(), expected.size());
    ASSERT_EQ(filled.size(), std::size(names) + 2);
    for (size_t i = 0; i < filled.size(); ++i) {
        EXPECT_EQ(filled[i].text, expected[i].text) << i;
        EXPECT_EQ(filled[i].image, expected[i].image) << i << " " << filled[i].text;
    }
    DestroyWindow(dialog);
    for (const char *name : names) RemoveDirectoryA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(FolderTree, DoubleClicksGoDownUpAndIntoTheNewFolder) {
    HWND dialog = openBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
    HWND line = GetDlgItem(dialog, IDC_PATH_LINE);

    // The sorted list shows "!first" ahead of the parent item: the item at
    // index 0 is an ordinary folder and leads down, the parent leads up
    // from where it stands.
    std::vector<Item> sorted = listItems(list);
    ASSERT_GE(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].text, "!first");
    EXPECT_EQ(sorted[1].text, "........");
    doubleClick(dialog, list, "!first", setup.folderIcon);
    EXPECT_EQ(std::string(setup.browsePath), base + "\\!first");
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", "Quelt"}));
    doubleClick(dialog, list, "........", setup.upIcon);
    EXPECT_EQ(std::string(setup.browsePath), base);

    doubleClick(dialog, list, "alpha", -1);
    EXPECT_EQ(std::string(setup.browsePath), base + "\\alpha");
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", "Quelt"}));
    EXPECT_EQ(windowText(line), base + "\\alpha\\Quelt");

    doubleClick(dialog, list, "........", setup.upIcon);
    EXPECT_EQ(std::string(setup.browsePath), base);

    // A double-click with nothing selected refills and changes nothing.
    doubleClick(dialog, list, "no such item", -1);
    EXPECT_EQ(std::string(setup.browsePath), base);
    EXPECT_EQ(listItems(list).size(), 7u);

    // A notification from another window is not the list's.
    NMHDR foreign = {};
    foreign.hwndFrom = line;
    foreign.code = static_cast<UINT>(NM_DBLCLK);
    SendMessageA(list, LVM_SETITEMSTATE, 0, 0);
    SendMessageA(dialog, WM_NOTIFY, IDC_PATH_LINE, reinterpret_cast<LPARAM>(&foreign));
    EXPECT_EQ(std::string(setup.browsePath), base);

    // The new-folder item leads into a folder that need not exist.
    doubleClick(dialog, list, "alpha", -1);
    doubleClick(dialog, list, "Quelt", setup.newFolderIcon);
    EXPECT_EQ(std::string(setup.browsePath), base + "\\alpha\\Quelt");
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", "Quelt"}));
    EXPECT_EQ(windowText(line), base + "\\alpha\\Quelt\\Quelt");

    // Going up to a drive root keeps its backslash and shows no parent item.
    copyText(setup.browsePath, "C:\\windows");
    fillFolderList(dialog, list, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    doubleClick(dialog, list, "........", setup.upIcon);
    EXPECT_STREQ(setup.browsePath, "C:\\");
    EXPECT_EQ(windowText(line), "C:\\Quelt");
    EXPECT_EQ(texts(list).count("........"), 0u);
    EXPECT_EQ(texts(list).count("windows"), 1u);
    doubleClick(dialog, list, "windows", setup.folderIcon);
    EXPECT_STREQ(setup.browsePath, "C:\\windows");
    DestroyWindow(dialog);
}

TEST_F(FolderTree, APathThatWouldNotFitIsRefusedAndKept) {
    HWND dialog = openBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
    // A (missing) path so long that descending into the new-folder item would
    // leave no room for the search pattern.
    std::string longPath = "C:\\" + std::string(PATH_SIZE - 10, 'p');
    copyText(setup.browsePath, longPath.c_str());
    fillFolderList(dialog, list, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    EXPECT_EQ(std::string(setup.browsePath), longPath);
    doubleClick(dialog, list, "Quelt", setup.newFolderIcon);
    EXPECT_EQ(std::string(setup.browsePath), longPath);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", "Quelt"}));
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), longPath + "\\Quelt");

    // A path at the very end of its buffer cannot take the pattern: the list
    // shows the frame items only, and the path is kept.
    std::string fullPath = "C:\\" + std::string(PATH_SIZE - 4, 'f');
    copyText(setup.browsePath, fullPath.c_str());
    fillFolderList(dialog, list, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    EXPECT_EQ(std::string(setup.browsePath), fullPath);
    EXPECT_EQ(listItems(list).size(), 2u);
    DestroyWindow(dialog);
}

TEST_F(FolderTree, FolderNameEditKeeps99CharactersAndDriveChoiceDropsTheWalk) {
    HWND dialog = openBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, IDC_FOLDER_NAME);
    std::string name99(99, 'n');
    SetWindowTextA(edit, name99.c_str());
    EXPECT_EQ(std::string(setup.folderName), name99);
    SetWindowTextA(edit, (name99 + "x").c_str());
    EXPECT_EQ(std::string(setup.folderName), name99);
    EXPECT_EQ(windowText(edit), name99);
    SetWindowTextA(edit, std::string(150, 'v').c_str());
    EXPECT_EQ(windowText(edit), name99);
    EXPECT_EQ(setup.folderNameGuard, 0);
    SetWindowTextA(edit, "Tools");
    EXPECT_STREQ(setup.folderName, "Tools");
    // The path line shows the new name only at the next fill.
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), base + "\\Quelt");
    SetWindowTextA(edit, "");
    EXPECT_STREQ(setup.folderName, "");
    SetWindowTextA(edit, "Quelt");

    int c = findDriveByLetter(setup.driveRoots, setup.driveCount, 'C');
    ASSERT_GE(c, 0);
    HWND box = GetDlgItem(dialog, IDC_DRIVE_BOX);
    SendMessageA(box, CB_SETCURSEL, c, 0);
    // Other notifications of the box do nothing.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DRIVE_BOX, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(std::string(setup.browsePath), base);
    setup.freeKb = 0;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DRIVE_BOX, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
    EXPECT_STREQ(setup.browsePath, "C:\\");
    EXPECT_EQ(setup.selectedDrive, c);
    EXPECT_GT(setup.freeKb, 0u);
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), "C:\\Quelt");
    char label[100];
    formatFreeSpaceLabel(label, sizeof label, setup.freeKb);
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_FREE_SPACE)), label);
    EXPECT_EQ(texts(GetDlgItem(dialog, IDC_FOLDER_LIST)).count("........"), 0u);
    DestroyWindow(dialog);
}

// A dialog of the Start Menu browser's template that handles nothing, so that
// the list's own rules can be driven directly.
static INT_PTR CALLBACK plainDialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_F(FolderTree, StartMenuModeClimbsNoHigherThanTheStartMenuFolder) {
    HWND dialog = CreateDialogParamA(setup.instance, "IDD_BROWSE_SHORTCUT", nullptr, plainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_START_MENU_LIST);
    HWND line = GetDlgItem(dialog, IDC_START_MENU_PATH);
    setup.startMenuList = list;
    copyText(setup.folderName, "Quelt");
    std::string startMenu = base + "\\Start Menu";
    setup.startMenuLimit = static_cast<int32_t>(startMenu.size());
    copyText(setup.programsDir, (startMenu + "\\Programs").c_str());
    createFolderImageList(list);
    fillFolderList(dialog, list, setup.programsDir, sizeof setup.programsDir, START_MENU_MODE);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", "Tools", "Quelt"}));
    EXPECT_EQ(windowText(line), startMenu + "\\Programs\\Quelt");

    NMHDR header = {};
    header.hwndFrom = list;
    header.code = static_cast<UINT>(NM_DBLCLK);
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    std::vector<Item> items = listItems(list);
    for (size_t index = 0; index < items.size(); ++index) {
        if (items[index].image == setup.upIcon) SendMessageA(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
    }
    onStartMenuListNotify(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(std::string(setup.programsDir), startMenu);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"Programs", "Quelt"}));
    EXPECT_EQ(windowText(line), startMenu + "\\Quelt");

    // The folder browser's handler ignores the Start Menu list's notifications.
    setup.folderBrowserList = nullptr;
    onFolderListNotify(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(std::string(setup.programsDir), startMenu);
    DestroyWindow(dialog);
}

TEST_F(FolderTree, DestinationPageProposesCreatesAndArmsTheCopyStep) {
    // The page proposes the directory of an uninstall entry: the tests that
    // write the product's entries take turns with this one.
    HANDLE turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
    WaitForSingleObject(turn, INFINITE);
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, setup.instance, nullptr);
    ASSERT_NE(owner, nullptr);
    setup.mainWindow = owner;
    HWND page = CreateDialogParamA(setup.instance, "IDD_DIR", owner, destinationDialogProc, 0);
    ASSERT_NE(page, nullptr);
    char shown[2100] = "";
    GetDlgItemTextA(page, IDC_DIRECTORY, shown, sizeof shown);
    EXPECT_STREQ(shown, "C:\\Program files\\Quelt");
    EXPECT_STREQ(setup.installDir, "C:\\Program files\\Quelt");
    EXPECT_EQ(setup.dirSecurity.nLength, 12u);

    // A join that would not fit is refused with the warning about long
    // paths: no step, the path is kept.
    setup.freeKb = REQUIRED_KB;
    std::string tooLong = "C:\\" + std::string(PATH_SIZE - 6, 'l');
    copyText(setup.browsePath, tooLong.c_str());
    answeredText.clear();
    UINT_PTR answering = SetTimer(nullptr, 0, 20, answerWarning);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    KillTimer(nullptr, answering);
    EXPECT_EQ(answeredText, PATH_TOO_LONG_TEXT);
    EXPECT_EQ(std::string(setup.browsePath), tooLong);
    EXPECT_STREQ(setup.installDir, "C:\\Program files\\Quelt");
    MSG message;
    Sleep(250);
    EXPECT_FALSE(PeekMessageA(&message, owner, WM_TIMER, WM_TIMER, PM_REMOVE));

    // With the box as the page showed it, Next works from the two pieces.
    copyText(setup.browsePath, (base + "\\alpha").c_str());
    copyText(setup.folderName, "New");
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(std::string(setup.installDir), base + "\\alpha\\New");
    EXPECT_EQ(std::string(setup.browsePath), base + "\\alpha\\New");
    DWORD attributes = GetFileAttributesA(setup.installDir);
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    bool armed = false;
    for (int wait = 0; wait < 50 && !armed; ++wait) {
        Sleep(20);
        armed = PeekMessageA(&message, owner, WM_TIMER, WM_TIMER, PM_REMOVE) && message.wParam == STEP_COPY;
    }
    EXPECT_TRUE(armed);
    KillTimer(owner, STEP_COPY);
    DestroyWindow(page);
    DestroyWindow(owner);
    ReleaseMutex(turn);
    CloseHandle(turn);
}

TEST_F(FolderTree, ATypedDirectoryIsJudgedAndTakenWithTheParentsItNeeds) {
    HANDLE turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
    WaitForSingleObject(turn, INFINITE);
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, setup.instance, nullptr);
    ASSERT_NE(owner, nullptr);
    setup.mainWindow = owner;
    HWND page = CreateDialogParamA(setup.instance, "IDD_DIR", owner, destinationDialogProc, 0);
    ASSERT_NE(page, nullptr);
    const std::string proposed = setup.installDir;
    setup.freeKb = REQUIRED_KB;
    char missing[] = "?:\\Quelt";
    for (char letter = 'Z'; letter > 'D' && missing[0] == '?'; --letter) {
        if (findDriveByLetter(setup.driveRoots, setup.driveCount, letter) < 0) missing[0] = letter;
    }
    char noDrive[200];
    snprintf(noDrive, sizeof noDrive, NO_SUCH_DRIVE_TEXT, missing[0]);

    std::string longPath = "C:";
    while (longPath.size() < 250) longPath += "\\long names";
    longPath += "\\Quelt";

    // Refused: the rule's warning, the page and its choice as they were, no step.
    struct Refusal {
        std::string typed;
        std::string warning;
    };
    const Refusal refusals[] = {
        {"..", NOT_ABSOLUTE_TEXT},
        {"Typed\\Quelt", NOT_ABSOLUTE_TEXT},
        {missing, noDrive},
        {base + "\\a*b\\Quelt", INVALID_NAME_TEXT},
        {longPath, PATH_TOO_LONG_TEXT},
    };
    for (const Refusal &refusal : refusals) {
        SetDlgItemTextA(page, IDC_DIRECTORY, refusal.typed.c_str());
        answeredText.clear();
        UINT_PTR answering = SetTimer(nullptr, 0, 20, answerWarning);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        KillTimer(nullptr, answering);
        EXPECT_EQ(answeredText, refusal.warning) << refusal.typed;
        EXPECT_EQ(std::string(setup.browsePath) + "\\" + setup.folderName, proposed) << refusal.typed;
        EXPECT_TRUE(IsWindowVisible(page)) << refusal.typed;
    }
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, owner, WM_TIMER, WM_TIMER, PM_REMOVE));

    // Taken: split as if browsed to, the missing parents made and counted, a closing "\" dropped.
    const std::string typed = base + "\\typed\\deep\\Quelt";
    SetDlgItemTextA(page, IDC_DIRECTORY, (typed + "\\").c_str());
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(std::string(setup.installDir), typed);
    EXPECT_STREQ(setup.folderName, "Quelt");
    EXPECT_EQ(setup.madeParents, 2);
    EXPECT_EQ(setup.madeFolders & MADE_INSTALL_DIR, MADE_INSTALL_DIR);
    const DWORD attributes = GetFileAttributesA(typed.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    bool armed = false;
    for (int wait = 0; wait < 50 && !armed; ++wait) {
        Sleep(20);
        armed = PeekMessageA(&message, owner, WM_TIMER, WM_TIMER, PM_REMOVE) && message.wParam == STEP_COPY;
    }
    EXPECT_TRUE(armed);
    KillTimer(owner, STEP_COPY);
    for (const char *folder : {"\\typed\\deep\\Quelt", "\\typed\\deep", "\\typed"})
        RemoveDirectoryA((base + folder).c_str());
    DestroyWindow(page);
    DestroyWindow(owner);
    ReleaseMutex(turn);
    CloseHandle(turn);
}
