// The drive table, the folder browser's real "IDD_BROWSE" template with its
// folder list, the list in Start Menu mode and the destination page's "Next",
// on the platform, over a folder tree in a temporary directory.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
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
#include "pages/shortcut_page.h"
#include "pages/typed_directory.h"
#include "state/folder_name.h"
#include "state/lead_bytes.h"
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

// A list view of the browser's look that keeps its own items and sorts them
// itself, as the folder list's template once had it: what the folder list
// must look and answer like.
HWND selfSortingList(HWND like, HWND parent, int width, int height) {
    const LONG style = (GetWindowLongA(like, GWL_STYLE) & ~LVS_OWNERDATA) | LVS_SORTASCENDING;
    return CreateWindowExA(0, WC_LISTVIEWA, "", style, 0, 0, width, height, parent, nullptr, setup.instance, nullptr);
}

// A key pressed in the list: the list tells its dialog (LVN_KEYDOWN) before it acts.
void pressKey(HWND list, WPARAM key) {
    SendMessageA(list, WM_KEYDOWN, key, 0);
    SendMessageA(list, WM_KEYUP, key, 0);
}

void makeFolder(const std::string &path) { ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path; }

// Whether the destination page armed the copy step, found by killing it.
bool copyStepArmed(HWND owner) { return KillTimer(owner, STEP_COPY) != 0; }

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
        makeFolder(base + "\\" DESCRIBED_NAME);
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
                                 "\\" DESCRIBED_NAME, "\\Hidden", "\\.cache", "\\!first", "\\alpha\\New",
                                 "\\alpha", ""};
        DeleteFileA((base + "\\notes.txt").c_str());
        SetFileAttributesA((base + "\\Hidden").c_str(), FILE_ATTRIBUTE_NORMAL);
        for (const char *folder : folders) RemoveDirectoryA((base + folder).c_str());
    }
    HWND openBrowser() {
        buildDriveTable();
        copyText(setup.browsePath, base.c_str());
        copyText(setup.folderName, DESCRIBED_NAME);
        HWND dialog = CreateDialogParamA(setup.instance, "IDD_BROWSE", nullptr, folderBrowserDialogProc, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // The Start Menu browser on the tree's Start Menu folder, as the shortcut
    // page leaves it: programsDir its programs folder, the limit measured from it.
    std::string startMenu() const { return base + "\\Start Menu"; }
    HWND openStartMenuBrowser() {
        copyText(setup.folderName, DESCRIBED_NAME);
        copyText(setup.programsDir, (startMenu() + "\\Programs").c_str());
        setup.startMenuLimit = startMenuFolderLength(setup.programsDir);
        HWND dialog =
            CreateDialogParamA(setup.instance, "IDD_BROWSE_SHORTCUT", nullptr, startMenuBrowserDialogProc, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // The destination page, owned by a stand-in main window. The page proposes
    // the directory of an uninstall entry: the tests that write the product's
    // entries take turns with these.
    HANDLE turn = nullptr;
    HWND owner = nullptr;
    HWND openDestinationPage() {
        turn = CreateMutexA(nullptr, FALSE, "quelt-tests-product-entries");
        WaitForSingleObject(turn, INFINITE);
        owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, setup.instance, nullptr);
        EXPECT_NE(owner, nullptr);
        setup.mainWindow = owner;
        HWND page = CreateDialogParamA(setup.instance, "IDD_DIR", owner, destinationDialogProc, 0);
        EXPECT_NE(page, nullptr);
        return page;
    }
    void closeDestinationPage(HWND page) {
        DestroyWindow(page);
        DestroyWindow(owner);
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    // "Next" with the warning it may raise answered; the warning's text, or "".
    static std::string pressNext(HWND page) {
        answeredText.clear();
        UINT_PTR answering = SetTimer(nullptr, 0, 20, answerWarning);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        KillTimer(nullptr, answering);
        return answeredText;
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
    // Dot-folders and files are left out, a hidden folder is shown, and a
    // folder named like the product is there twice.
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"!first", "........", "alpha", "Hidden", DESCRIBED_NAME,
                                                        DESCRIBED_NAME, "Start Menu"}));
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

    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), base + "\\" DESCRIBED_NAME);
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_FOLDER_NAME)), DESCRIBED_NAME);
    EXPECT_STREQ(setup.folderName, DESCRIBED_NAME);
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
    // A list view that does not redraw marks nothing for painting when an item changes.
    auto drawsChanges = [list] {
        UpdateWindow(list);
        ValidateRect(list, nullptr);
        SendMessageA(list, LVM_REDRAWITEMS, 0, 0);
        return GetUpdateRect(list, nullptr, FALSE) != 0;
    };
    EXPECT_TRUE(drawsChanges()) << "after opening";
    doubleClick(dialog, list, "alpha", -1);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", DESCRIBED_NAME}));
    EXPECT_TRUE(drawsChanges()) << "after going down";
    DestroyWindow(dialog);
}

TEST_F(FolderTree, TheFillKeepsTheOrderTheListViewSortsItsItemsIn) {
    if (const char *expected = std::getenv("QUELT_EXPECTED_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
    }
    // Case, digits and punctuation; letters of the upper half of a
    // single-byte code page; under code page 932 (ctest runs this once more
    // under it) double-byte names instead, one with a trail byte that is a
    // "\", and half-width katakana, which are single bytes there.
    std::vector<std::string> names = {"b", "B2", "a b", "a-b", "a_b", "ab", "Ab1", "!x", "~tilde", "10", "9", "Quelt",
                                      "quelt2", "QUELT3", "#hash", "zz", "Zy", "(paren)", "[bracket]", "a.b", "a'b",
                                      "co-op", "coop", "eta", "strasse"};
    const std::vector<std::string> upperHalf =
        GetACP() == 932
            ? std::vector<std::string>{"\x83\x5C\x83\x74\x83\x67", "\x93\xFA\x96\x7B", "\x82\xA0", "\x82\xA2\x82\xA0",
                                       "\xB1", "\xB1\xB2", "\x83\x41", "A\x83\x41"}
            : std::vector<std::string>{"\xC9t\xE9", "\xE8re", "\xC5ngstr\xF6m", "stra\xDF" "e", "\xE6on", "\xD8l"};
    names.insert(names.end(), upperHalf.begin(), upperHalf.end());
    std::string folder = base + "\\order";
    makeFolder(folder);
    for (const std::string &name : names) makeFolder(folder + "\\" + name);
    HWND dialog = openBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
    copyText(setup.browsePath, folder.c_str());
    fillFolderList(dialog, list, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);

    // The same items given one by one, in the order of the enumeration, to a
    // list view that sorts them itself.
    HWND sorted = selfSortingList(list, dialog, 100, 100);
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
    insertFolderItem(sorted, DESCRIBED_NAME, index++, setup.newFolderIcon);

    std::vector<Item> filled = listItems(list), expected = listItems(sorted);
    ASSERT_EQ(filled.size(), expected.size());
    ASSERT_EQ(filled.size(), names.size() + 2);
    for (size_t i = 0; i < filled.size(); ++i) {
        EXPECT_EQ(filled[i].text, expected[i].text) << i;
        EXPECT_EQ(filled[i].image, expected[i].image) << i << " " << filled[i].text;
        // And in lstrcmpA's order, the comparison the fill's keys stand for.
        if (i > 0) {
            EXPECT_LE(lstrcmpA(filled[i - 1].text.c_str(), filled[i].text.c_str()), 0) << filled[i].text;
        }
    }
    // Read into a buffer of 4 bytes: each text cut where the buffer ends,
    // never inside a double-byte character.
    loadLeadBytes();
    for (size_t i = 0; i < filled.size(); ++i) {
        char text[4] = "---";
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::string(item.pszText), filled[i].text.substr(0, characterBoundary(filled[i].text.c_str(), 3)))
            << i;
    }

    // A list view that knows no owner data, as on the first releases of the
    // 95 family, and does not sort: the fill gives it the same items itself.
    HWND keeping = CreateWindowExA(0, WC_LISTVIEWA, "", GetWindowLongA(list, GWL_STYLE) & ~LVS_OWNERDATA, 0, 0, 100,
                                   100, dialog, nullptr, setup.instance, nullptr);
    ASSERT_NE(keeping, nullptr);
    fillFolderList(dialog, keeping, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    std::vector<Item> kept = listItems(keeping);
    ASSERT_EQ(kept.size(), filled.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].text, filled[i].text) << i;
        EXPECT_EQ(kept[i].image, filled[i].image) << i;
    }
    DestroyWindow(dialog);
    for (const std::string &name : names) RemoveDirectoryA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(FolderTree, TypedLettersAndFindingAnItemGoAsInAListThatKeepsItsItems) {
    // A letter typed into each browser's list as it opens, and into a list
    // that keeps the same items itself, puts the selection on the same item:
    // the next that begins with the letter, in any case, or nowhere new.
    struct Case {
        char typed;
        const char *selected;
    };
    const Case cases[] = {{'a', "alpha"}, {'h', "Hidden"}, {'S', "Start Menu"}, {'Q', DESCRIBED_NAME},
                          {'z', "!first"}, {'.', nullptr}, {'1', nullptr}};
    auto selectedText = [](HWND list) {
        const int at = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        std::vector<Item> items = listItems(list);
        return at >= 0 && at < static_cast<int>(items.size()) ? items[at].text : std::string("(none)");
    };
    auto type = [](HWND list, char letter) {
        SetFocus(list);
        SendMessageA(list, WM_CHAR, static_cast<unsigned char>(letter), 1);
    };
    for (const Case &c : cases) {
        HWND dialog = openBrowser();
        ASSERT_NE(dialog, nullptr);
        HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
        HWND keeping = selfSortingList(list, dialog, 100, 100);
        for (const Item &item : listItems(list)) insertFolderItem(keeping, item.text.c_str(), 0, item.image);
        LVITEMA first = {};
        first.stateMask = first.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(keeping, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
        type(list, c.typed);
        type(keeping, c.typed);
        EXPECT_EQ(selectedText(list), selectedText(keeping)) << c.typed;
        if (c.selected) {
            EXPECT_EQ(selectedText(list), c.selected) << c.typed;
        }
        DestroyWindow(dialog);
    }

    // LVM_FINDITEMA from the top: a whole text in any case, or its start.
    HWND dialog = openStartMenuBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_START_MENU_LIST);
    const std::vector<Item> items = listItems(list);
    auto indexOf = [&items](const std::string &text) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text == text) return static_cast<int>(i);
        return -1;
    };
    struct Find {
        const char *text;
        UINT flags;
        int found;
    };
    const Find finds[] = {{"Tools", LVFI_STRING, indexOf("Tools")},
                          {"tOOLS", LVFI_STRING, indexOf("Tools")},
                          {"Too", LVFI_STRING, -1},
                          {"Too", LVFI_PARTIAL, indexOf("Tools")},
                          {"........", LVFI_STRING, indexOf("........")},
                          {"Toolsx", LVFI_PARTIAL, -1},
                          {"nothing", LVFI_STRING | LVFI_WRAP, -1}};
    ASSERT_GE(indexOf("Tools"), 0);
    for (const Find &find : finds) {
        LVFINDINFOA info = {};
        info.flags = find.flags;
        info.psz = find.text;
        EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info)),
                  find.found)
            << find.text;
    }
    DestroyWindow(dialog);
}

// The column width a list view of the browser's style and font finds itself
// when it first draws these items: shown on a window of its own and painted.
static int measuredColumnWidth(HWND like, const std::vector<std::string> &names) {
    HWND frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 setup.instance, nullptr);
    HWND list = selfSortingList(like, frame, 300, 200);
    SendMessageA(list, WM_SETFONT, SendMessageA(like, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(ImageList_Create(16, 16, ILC_MASK, 3, 0)));
    for (const std::string &name : names) insertFolderItem(list, name.c_str(), 0, 0);
    RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
    DestroyWindow(frame);
    return width;
}

TEST_F(FolderTree, TheFirstFillGivesTheColumnTheWidthTheListFindsOverAllItsItems) {
    if (const char *expected = std::getenv("QUELT_EXPECTED_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
    }
    // The widest label is neither the longest nor the first or last in any
    // order; under code page 932, as the setup starts, double-byte names are
    // measured too.
    loadLeadBytes();
    std::vector<std::string> names = {"a", std::string(60, 'i'), "mWWWWWWWWWWWWWWWWWWWWWWWm", "Mid name",
                                      std::string(40, 'l') + "x"};
    if (GetACP() == 932) names.insert(names.end(), {"\x93\xFA\x96\x7B\x8C\xEA", "\x83\x5C\x83\x74\x83\x67"});
    std::string folder = base + "\\widths";
    makeFolder(folder);
    for (const std::string &name : names) makeFolder(folder + "\\" + name);
    buildDriveTable();
    copyText(setup.browsePath, folder.c_str());
    copyText(setup.folderName, DESCRIBED_NAME);
    HWND dialog = CreateDialogParamA(setup.instance, "IDD_BROWSE", nullptr, folderBrowserDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);

    std::vector<std::string> all = names;
    all.insert(all.end(), {"........", DESCRIBED_NAME});
    const int width = measuredColumnWidth(list, all);
    // The widest name sets the width, which taking the longest would miss.
    EXPECT_GT(width, measuredColumnWidth(list, {std::string(60, 'i')}));
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), width);
    EXPECT_EQ(listItems(list).size(), all.size());
    DestroyWindow(dialog);
    for (const std::string &name : names) RemoveDirectoryA((folder + "\\" + name).c_str());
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
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", DESCRIBED_NAME}));
    doubleClick(dialog, list, "........", setup.upIcon);
    EXPECT_EQ(std::string(setup.browsePath), base);

    doubleClick(dialog, list, "alpha", -1);
    EXPECT_EQ(std::string(setup.browsePath), base + "\\alpha");
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", DESCRIBED_NAME}));
    EXPECT_EQ(windowText(line), base + "\\alpha\\" DESCRIBED_NAME);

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
    doubleClick(dialog, list, DESCRIBED_NAME, setup.newFolderIcon);
    EXPECT_EQ(std::string(setup.browsePath), base + "\\alpha\\" DESCRIBED_NAME);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", DESCRIBED_NAME}));
    EXPECT_EQ(windowText(line), base + "\\alpha\\" DESCRIBED_NAME "\\" DESCRIBED_NAME);

    // Going up to a drive root keeps its backslash and shows no parent item.
    copyText(setup.browsePath, "C:\\windows");
    fillFolderList(dialog, list, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    doubleClick(dialog, list, "........", setup.upIcon);
    EXPECT_STREQ(setup.browsePath, "C:\\");
    EXPECT_EQ(windowText(line), "C:\\" DESCRIBED_NAME);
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
    // leave no room for the search pattern (the path line, one character
    // shorter, still holds it joined with the name).
    std::string longPath = "C:\\" + std::string(PATH_SIZE - 5 - std::strlen(DESCRIBED_NAME), 'p');
    copyText(setup.browsePath, longPath.c_str());
    fillFolderList(dialog, list, setup.browsePath, sizeof setup.browsePath, FOLDER_MODE);
    EXPECT_EQ(std::string(setup.browsePath), longPath);
    doubleClick(dialog, list, DESCRIBED_NAME, setup.newFolderIcon);
    EXPECT_EQ(std::string(setup.browsePath), longPath);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", DESCRIBED_NAME}));
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), longPath + "\\" DESCRIBED_NAME);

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
    SetWindowTextA(edit, "Tools");
    EXPECT_STREQ(setup.folderName, "Tools");
    // The path line shows the new name only at the next fill.
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), base + "\\" DESCRIBED_NAME);
    SetWindowTextA(edit, "");
    EXPECT_STREQ(setup.folderName, "");
    SetWindowTextA(edit, DESCRIBED_NAME);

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
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_PATH_LINE)), "C:\\" DESCRIBED_NAME);
    char label[100];
    formatFreeSpaceLabel(label, sizeof label, setup.freeKb);
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_FREE_SPACE)), label);
    EXPECT_EQ(texts(GetDlgItem(dialog, IDC_FOLDER_LIST)).count("........"), 0u);
    DestroyWindow(dialog);
}

TEST_F(FolderTree, StartMenuModeClimbsNoHigherThanTheStartMenuFolder) {
    HWND dialog = openStartMenuBrowser();
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_START_MENU_LIST);
    HWND line = GetDlgItem(dialog, IDC_START_MENU_PATH);
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"........", "Tools", DESCRIBED_NAME}));
    EXPECT_EQ(windowText(line), startMenu() + "\\Programs\\" DESCRIBED_NAME);

    doubleClick(dialog, list, "........", setup.upIcon);
    EXPECT_EQ(std::string(setup.programsDir), startMenu());
    EXPECT_EQ(texts(list), (std::multiset<std::string>{"Programs", DESCRIBED_NAME}));
    EXPECT_EQ(windowText(line), startMenu() + "\\" DESCRIBED_NAME);

    // The folder browser's handler ignores the Start Menu list's notifications.
    NMHDR header = {};
    header.hwndFrom = list;
    header.code = static_cast<UINT>(NM_DBLCLK);
    setup.folderBrowserList = nullptr;
    onFolderListNotify(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(std::string(setup.programsDir), startMenu());
    DestroyWindow(dialog);
}

TEST_F(FolderTree, BackspaceGoesUpWhereTheListShowsAParentItemAndNoHigher) {
    // Each press from where the browser opens, and the path after it: up while
    // the list has a parent item; at the top (the Start Menu folder, a drive
    // root) the path, the list and the line stay.
    struct Case {
        const char *browser;
        std::string start;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"Start Menu", startMenu() + "\\Programs\\Tools",
         {startMenu() + "\\Programs", startMenu(), startMenu(), startMenu()}},
        {"folder", "C:\\windows", {"C:\\", "C:\\", "C:\\"}},
    };
    for (const Case &c : cases) {
        const bool startMenuMode = c.browser[0] == 'S';
        HWND dialog = startMenuMode ? openStartMenuBrowser() : openBrowser();
        ASSERT_NE(dialog, nullptr);
        char *path = startMenuMode ? setup.programsDir : setup.browsePath;
        HWND list = GetDlgItem(dialog, startMenuMode ? IDC_START_MENU_LIST : IDC_FOLDER_LIST);
        HWND line = GetDlgItem(dialog, startMenuMode ? IDC_START_MENU_PATH : IDC_PATH_LINE);
        copyTextTo(path, PATH_SIZE, c.start.c_str());
        fillFolderList(dialog, list, path, PATH_SIZE, startMenuMode ? START_MENU_MODE : FOLDER_MODE);
        for (size_t press = 0; press < c.after.size(); ++press) {
            pressKey(list, VK_BACK);
            const std::string &expected = c.after[press];
            EXPECT_EQ(std::string(path), expected) << c.browser << " browser, press " << press + 1;
            const std::string joined =
                expected.back() == '\\' ? expected + DESCRIBED_NAME : expected + "\\" DESCRIBED_NAME;
            EXPECT_EQ(windowText(line), joined) << c.browser << " browser, press " << press + 1;
        }
        // At the top: no parent item, the folders of the top itself.
        EXPECT_EQ(texts(list).count("........"), 0u) << c.browser;
        EXPECT_EQ(texts(list).count(startMenuMode ? "Programs" : "windows"), 1u) << c.browser;
        DestroyWindow(dialog);
    }
}

TEST_F(FolderTree, DestinationPageProposesCreatesAndArmsTheCopyStep) {
    HWND page = openDestinationPage();
    ASSERT_NE(page, nullptr);
    char shown[2100] = "";
    GetDlgItemTextA(page, IDC_DIRECTORY, shown, sizeof shown);
    EXPECT_STREQ(shown, "C:\\Program files\\" DESCRIBED_NAME);
    EXPECT_STREQ(setup.installDir, "C:\\Program files\\" DESCRIBED_NAME);

    // A join that would not fit is refused with the warning about long
    // paths: no step, the path is kept.
    setup.freeKb = REQUIRED_KB;
    std::string tooLong = "C:\\" + std::string(PATH_SIZE - 6, 'l');
    copyText(setup.browsePath, tooLong.c_str());
    EXPECT_EQ(pressNext(page), PATH_TOO_LONG_TEXT);
    EXPECT_EQ(std::string(setup.browsePath), tooLong);
    EXPECT_STREQ(setup.installDir, "C:\\Program files\\" DESCRIBED_NAME);
    EXPECT_FALSE(copyStepArmed(owner));

    // With the box as the page showed it, Next works from the two pieces.
    copyText(setup.browsePath, (base + "\\alpha").c_str());
    copyText(setup.folderName, "New");
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(std::string(setup.installDir), base + "\\alpha\\New");
    EXPECT_EQ(std::string(setup.browsePath), base + "\\alpha\\New");
    DWORD attributes = GetFileAttributesA(setup.installDir);
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(copyStepArmed(owner));
    closeDestinationPage(page);
}

TEST_F(FolderTree, ATypedDirectoryIsJudgedAndTakenWithTheParentsItNeeds) {
    HWND page = openDestinationPage();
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
        EXPECT_EQ(pressNext(page), refusal.warning) << refusal.typed;
        EXPECT_EQ(std::string(setup.browsePath) + "\\" + setup.folderName, proposed) << refusal.typed;
        EXPECT_TRUE(IsWindowVisible(page)) << refusal.typed;
    }
    EXPECT_FALSE(copyStepArmed(owner));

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
    EXPECT_TRUE(copyStepArmed(owner));
    for (const char *folder : {"\\typed\\deep\\Quelt", "\\typed\\deep", "\\typed"})
        RemoveDirectoryA((base + folder).c_str());
    closeDestinationPage(page);
}
