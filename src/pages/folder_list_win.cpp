// The folder list shared by both browsers: the image list, the fill from a
// directory enumeration and the navigation by double-click and keys in both modes.
#include "pages/folder_list_win.h"

#include <commctrl.h>

#include <cstring>

#include "pages/path_box_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "state/lead_bytes.h"
#include "state/setup_state.h"
#include "state/system_dlls_win.h"
#include "state/text.h"

// The dialog manager asks the focused control which keys it wants before it
// turns Enter into the default button's command; the list view's own answer
// leaves Enter out. This procedure, put over the list view's, adds Enter and
// forwards everything else to the class's own procedure.
static void forgetShownItems();
static HWND shownList;

static LRESULT CALLBACK folderListKeysProc(HWND listView, UINT message, WPARAM first, LPARAM second) {
    LRESULT result = CallWindowProcA(setup.folderListProc, listView, message, first, second);
    if (message == WM_DESTROY && listView == shownList) forgetShownItems();
    if (message == WM_GETDLGCODE && second) {
        const MSG *key = reinterpret_cast<const MSG *>(second);
        if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) result |= DLGC_WANTALLKEYS;
    }
    return result;
}

void takeEnterInFolderList(HWND listView) {
    const WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(listView, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(folderListKeysProc)));
    // Both lists are of the one class: its procedure is the same for both, and
    // a list that already has this procedure keeps the class's as the one beneath.
    if (previous && previous != folderListKeysProc) setup.folderListProc = previous;
}

// The list has no items of its own (it is a list of owner data): it asks for
// each one's text and image whenever it draws one or is asked for one, and
// they are answered from the items of its last fill, kept until the next fill
// or until the list is destroyed. listed is how many the list has; order maps
// its indexes to the gathered items, with as many places after them for the sort.
static GatheredItems shown;
static uint32_t *order;
static size_t orderCapacity;
static size_t listed;

static void setListed(HWND listView, size_t count) {
    listed = count;
    SendMessageA(listView, LVM_SETITEMCOUNT, count, 0);
}

// The list view of this platform measures its column width at its first
// paint, over the label of every item and each through a device context of
// its own: over thousands of items that is a third of opening a browser. A
// list about to be filled for the first time has its widest item alone and
// draws itself once into a context, where it measures that item; it keeps the
// width, as it would have found it over all of them, and does not measure again.
static HWND unmeasuredList;

// A label's width in the font selected into dc: the sum of its characters'
// widths, or measured whole where a character may take two bytes.
static LONG labelWidth(HDC dc, const INT *widths, const char *text) {
    SIZE size = {};
    if (isDoubleByteCodePage()) return GetTextExtentPoint32A(dc, text, int(textLength(text)), &size) ? size.cx : 0;
    LONG width = 0;
    for (const unsigned char *at = reinterpret_cast<const unsigned char *>(text); *at; ++at) width += widths[*at];
    return width;
}

static void measureWidestItem(HWND listView, const GatheredItems &gathered) {
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(listView, WM_GETFONT, 0, 0));
    HDC dc = GetDC(listView);
    if (!dc) return;
    HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
    INT widths[256];
    if (before && gathered.count && (isDoubleByteCodePage() || GetCharWidthA(dc, 0, 255, widths))) {
        size_t widest = 0;
        LONG widestWidth = -1;
        for (size_t index = 0; index < gathered.count; ++index) {
            const LONG width = labelWidth(dc, widths, gatheredText(gathered, index));
            if (width > widestWidth) {
                widestWidth = width;
                widest = index;
            }
        }
        order[0] = static_cast<uint32_t>(widest);
        setListed(listView, 1);
        SendMessageA(listView, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        setListed(listView, 0);
    }
    if (before) SelectObject(dc, before);
    ReleaseDC(listView, dc);
}

void createFolderImageList(HWND listView) {
    unmeasuredList = listView;
    HIMAGELIST images = systemDll::ImageList_Create(16, 16, ILC_MASK, 3, 0);
    // The three icons in the order of their numbers.
    static_assert(IDI_UP == IDI_FOLDER + 1 && IDI_NEW_FOLDER == IDI_FOLDER + 2, "the icons are numbered in a row");
    static int32_t *const icons[] = {&setup.folderIcon, &setup.upIcon, &setup.newFolderIcon};
    for (int icon = 0; icon < 3; ++icon)
        *icons[icon] =
            systemDll::ImageList_ReplaceIcon(images, -1, LoadIconA(setup.instance, MAKEINTRESOURCEA(IDI_FOLDER + icon)));
    // The list view has no shared-image-list style: it destroys the list with itself.
    SendMessageA(listView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

LRESULT insertFolderItem(HWND listView, const char *text, int index, int image) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.iSubItem = 0;
    item.pszText = const_cast<char *>(text);
    item.cchTextMax = ITEM_TEXT_SIZE - 1;
    item.iImage = image;
    return SendMessageA(listView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

static void freeBlock(void *block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

// Grows a gathered block of elements of unit bytes, by doubling, to hold at
// least need of them.
static bool makeRoom(void **block, size_t *capacity, size_t need, size_t unit) {
    if (need <= *capacity) return true;
    size_t grown = *capacity ? *capacity : 4096 / unit;
    while (grown < need) {
        if (grown > (static_cast<size_t>(-1) / 2) / unit) return false;
        grown *= 2;
    }
    void *moved = *block ? HeapReAlloc(GetProcessHeap(), 0, *block, grown * unit)
                         : HeapAlloc(GetProcessHeap(), 0, grown * unit);
    if (!moved) return false;
    *block = moved;
    *capacity = grown;
    return true;
}

// A sort key of the list's text order for a name of up to 259 characters,
// double-byte ones included: keys compared byte by byte order as lstrcmpA
// orders their texts (the user's locale, the texts read in the ANSI code
// page; the 95 family has no thread locale, and the setup never sets one).
static unsigned char sortKey[4096];

// Into the gathered blocks with its sort key, made once: the list is then
// filled in order. A platform that makes no key for a text (none is known)
// orders it by its bytes. False when there is no room left for it.
static bool gatherFolderItem(GatheredItems &gathered, const char *text, int image) {
    int keyLength = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | LOCALE_USE_CP_ACP, text, -1,
                                 reinterpret_cast<char *>(sortKey), sizeof sortKey);
    const unsigned char *key = sortKey;
    if (keyLength <= 0) {
        key = reinterpret_cast<const unsigned char *>(text);
        keyLength = static_cast<int>(textLength(text));
    }
    const size_t bytes = gathered.byteCount + textLength(text) + 1 + static_cast<size_t>(keyLength);
    return makeRoom(reinterpret_cast<void **>(&gathered.bytes), &gathered.byteCapacity, bytes, 1) &&
           makeRoom(reinterpret_cast<void **>(&gathered.items), &gathered.capacity, gathered.count + 1,
                    sizeof *gathered.items) &&
           gatherItem(gathered, text, key, static_cast<size_t>(keyLength), image);
}

// The fill's items in the order they are listed in: the parent item where
// the path shows one, every listed sub-folder as the folder walk finds it,
// the new-folder item. Without the memory for all of them, the walk ends
// early with a beep, as where the folder cannot be read.
static void gatherFolderItems(GatheredItems &gathered, char *path, size_t pathSize, const FolderRules &rules) {
    if (showsParentItem(rules, path)) gatherFolderItem(gathered, PARENT_ITEM_TEXT, setup.upIcon);
    size_t appended = 0;
    bool whole = appendSearchPattern(path, pathSize, rules, &appended);
    if (whole) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(path, &found);
        removeSearchPattern(path, appended);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (listsEntry(found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
                    whole = gatherFolderItem(gathered, found.cFileName, setup.folderIcon);
            } while (whole && FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    // No room for the pattern: the folder cannot be read.
    if (!whole) MessageBeep(SIMPLE_BEEP);
    gatherFolderItem(gathered, setup.folderName, setup.newFolderIcon);
}

static void forgetShownItems() {
    freeBlock(shown.bytes);
    freeBlock(shown.items);
    freeBlock(order);
    shown = GatheredItems{};
    order = nullptr;
    orderCapacity = 0;
    listed = 0;
    shownList = nullptr;
}

// What the list asks of an item: its text, cut where the asker's buffer
// ends (never inside a character), and its image.
static void describeShownItem(NMLVDISPINFOA *asked) {
    LVITEMA &item = asked->item;
    // A negative index is as far out as any.
    if (static_cast<size_t>(item.iItem) >= listed) return;
    const uint32_t at = order[item.iItem];
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
        formatTextTo(item.pszText, static_cast<size_t>(item.cchTextMax), "%s", gatheredText(shown, at));
    if (item.mask & LVIF_IMAGE) item.iImage = shown.items[at].image;
}

// Typing a name's first letters, and LVM_FINDITEM: the first item from the
// start on (round to the top where asked) whose text is the one sought, or
// begins with it, in any case; -1 when there is none. The text sought comes
// in the ANSI code page, or in UTF-16 where the platform's list asks so.
static LRESULT findShownItem(const NMLVFINDITEMA *find) {
    const LVFINDINFOA &info = find->lvfi;
    char converted[ITEM_TEXT_SIZE];
    const char *sought = info.psz;
    if (!(info.flags & (LVFI_STRING | LVFI_PARTIAL)) || !sought) return -1;
    if (find->hdr.code == static_cast<UINT>(LVN_ODFINDITEMW)) {
        sought = converted;
        if (!WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(info.psz), -1, converted, sizeof converted,
                                 nullptr, nullptr))
            return -1;
    }
    const int soughtLength = int(textLength(sought));
    const size_t start = static_cast<size_t>(find->iStart) < listed ? static_cast<size_t>(find->iStart) : 0;
    for (size_t step = 0; step < listed; ++step) {
        size_t index = start + step;
        if (index >= listed) {
            if (!(info.flags & LVFI_WRAP)) break;
            index -= listed;
        }
        const char *text = gatheredText(shown, order[index]);
        int length = int(textLength(text));
        if ((info.flags & LVFI_PARTIAL) && length > soughtLength) length = soughtLength;
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, length, sought, soughtLength) == CSTR_EQUAL)
            return static_cast<LRESULT>(index);
    }
    return -1;
}

void fillFolderList(HWND dialog, HWND listView, char *path, size_t pathSize, int mode) {
    FolderRules rules = folderRulesFor(mode, setup.startMenuLimit);
    // A list view that draws itself while it changes takes seconds over a
    // folder of thousands: it draws once, after the fill. The list shows
    // its items in their text order: they are gathered with a sort key each
    // (one that sorted itself would compare each new item with a dozen
    // others), sorted by the keys, and the list is told how many there are.
    // Inserting them, one by one, and deleting them again at the next fill
    // would cost more than the folder walk itself.
    SendMessageA(listView, WM_SETREDRAW, FALSE, 0);
    SendMessageA(listView, LVM_DELETEALLITEMS, 0, 0);
    listed = 0;
    shownList = listView;
    shown.count = shown.byteCount = 0;
    gatherFolderItems(shown, path, pathSize, rules);
    if (makeRoom(reinterpret_cast<void **>(&order), &orderCapacity, 2 * shown.count, sizeof *order)) {
        if (listView == unmeasuredList) {
            unmeasuredList = nullptr;
            measureWidestItem(listView, shown);
        }
        orderGatheredItems(shown, order, order + shown.count);
        setListed(listView, shown.count);
        // The list view of the first releases of the 95 family knows no owner
        // data: it keeps items of its own, which go in in their order, each
        // at the top, the last first (the list then finds each item's record
        // at once when it deletes them from the end at the next fill).
        if (static_cast<size_t>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0)) != listed) {
            for (size_t index = listed; index-- > 0;)
                insertFolderItem(listView, gatheredText(shown, order[index]), 0, shown.items[order[index]].image);
        }
    }
    // The arrow keys move from the first item; Enter opens it.
    LVITEMA first = {};
    first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    first.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(listView, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageA(listView, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(listView, nullptr, TRUE);

    int lineId = mode == START_MENU_MODE ? IDC_START_MENU_PATH : IDC_PATH_LINE;
    if (formatPathLine(setup.messageText, sizeof setup.messageText, rules, path, setup.folderName)) {
        showPathAtEnd(dialog, lineId, setup.messageText);
    } else {
        // The line would not fit: it keeps what it showed.
        MessageBeep(SIMPLE_BEEP);
    }
}

// A double-click on the list: up through the parent item, down into any other
// item, then the list is filled again whatever happened.
static void navigateFolderList(HWND dialog, HWND listView, char *path, size_t pathSize, int mode) {
    FolderRules rules = folderRulesFor(mode, setup.startMenuLimit);
    int selected = static_cast<int>(SendMessageA(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected >= 0) {
        char text[ITEM_TEXT_SIZE] = "";
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = selected;
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = ITEM_TEXT_SIZE - 1;
        if (SendMessageA(listView, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) {
            text[ITEM_TEXT_SIZE - 1] = 0;
            // The sorted list puts the parent item anywhere; it is known by its
            // icon and text, and only exists above the mode's threshold.
            bool parentItem = item.iImage == setup.upIcon && strcmp(text, PARENT_ITEM_TEXT) == 0 &&
                              showsParentItem(rules, path);
            if (parentItem) {
                goUp(path, rules);
            } else if (!descendInto(path, pathSize, sizeof setup.messageText, rules, text, setup.folderName)) {
                MessageBeep(SIMPLE_BEEP);
            }
        }
    }
    fillFolderList(dialog, listView, path, pathSize, mode);
}

// Backspace: up one level, as the parent item leads, where the list shows one.
static void goUpFolderList(HWND dialog, HWND listView, char *path, size_t pathSize, int mode) {
    FolderRules rules = folderRulesFor(mode, setup.startMenuLimit);
    if (!showsParentItem(rules, path)) {
        MessageBeep(SIMPLE_BEEP);
        return;
    }
    goUp(path, rules);
    fillFolderList(dialog, listView, path, pathSize, mode);
}

// What a notification of the list asks for: a double-click and Enter open
// the selected item; Backspace goes up; the list asks for an item's text and
// image, or for the item that has a text.
enum ListAction { LIST_NOTHING, LIST_OPEN, LIST_UP, LIST_DESCRIBE, LIST_FIND };

static ListAction listActionOf(LPARAM second, HWND listView) {
    const NMHDR *header = reinterpret_cast<const NMHDR *>(second);
    if (!header || !listView || header->hwndFrom != listView) return LIST_NOTHING;
    if (header->code == static_cast<UINT>(NM_DBLCLK)) return LIST_OPEN;
    if (header->code == static_cast<UINT>(LVN_GETDISPINFOA)) return LIST_DESCRIBE;
    if (header->code == static_cast<UINT>(LVN_ODFINDITEMA) || header->code == static_cast<UINT>(LVN_ODFINDITEMW))
        return LIST_FIND;
    // Every key the list takes comes here first; Enter reaches the list only
    // because takeEnterInFolderList asks for it.
    if (header->code == static_cast<UINT>(LVN_KEYDOWN)) {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN *>(second)->wVKey;
        if (key == VK_RETURN) return LIST_OPEN;
        if (key == VK_BACK) return LIST_UP;
    }
    return LIST_NOTHING;
}

static LRESULT actOnFolderList(HWND dialog, LPARAM second, HWND listView, char *path, size_t pathSize, int mode) {
    switch (listActionOf(second, listView)) {
    case LIST_OPEN: navigateFolderList(dialog, listView, path, pathSize, mode); break;
    case LIST_UP: goUpFolderList(dialog, listView, path, pathSize, mode); break;
    // The shown items are those of the last list filled.
    case LIST_DESCRIBE:
        if (listView == shownList) describeShownItem(reinterpret_cast<NMLVDISPINFOA *>(second));
        break;
    case LIST_FIND:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT,
                          listView == shownList ? findShownItem(reinterpret_cast<const NMLVFINDITEMA *>(second)) : -1);
        return TRUE;
    case LIST_NOTHING: break;
    }
    return 0;
}

LRESULT onFolderListNotify(HWND dialog, UINT, WPARAM, LPARAM second) {
    return actOnFolderList(dialog, second, setup.folderBrowserList, setup.browsePath, sizeof setup.browsePath,
                           FOLDER_MODE);
}

LRESULT onStartMenuListNotify(HWND dialog, UINT, WPARAM, LPARAM second) {
    return actOnFolderList(dialog, second, setup.startMenuList, setup.programsDir, sizeof setup.programsDir,
                           START_MENU_MODE);
}
