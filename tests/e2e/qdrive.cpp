// qdrive: acts as the user on the setup program's real windows from a second
// process in the same Wine prefix. One command per invocation, or per stdin line in "serve" mode.
//
// Output: one record per line, fields separated by tabs, window handles as 0x%08lX, texts escaped
// (\\ \t \r \n \xHH). Exit code (or the "@end" line in serve mode): 0 done, 1 not found or
// failed, 2 usage.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int OK = 0;
const int FAILED = 1;
const int USAGE = 2;

// The target: the process the driver started, or every process whose executable
// has this name (SETUP.EXE unless QDRIVE_EXE says otherwise).
DWORD targetPid = 0;
HANDLE targetProcess = nullptr;
std::string targetExe = "SETUP.EXE";
bool anyProcess = false;  // --any: windows of every process count

const UINT READ_TIMEOUT_MS = 5000;

void out(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stdout, format, args);
    va_end(args);
}

std::string escape(const std::string &text) {
    std::string result;
    for (unsigned char c : text) {
        if (c == '\\') result += "\\\\";
        else if (c == '\t') result += "\\t";
        else if (c == '\r') result += "\\r";
        else if (c == '\n') result += "\\n";
        else if (c < 32 || c == 127) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            result += hex;
        } else result += static_cast<char>(c);
    }
    return result;
}

// Arguments given to a command, with "--name value" options taken out.
struct Args {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    bool has(const char *name) const {
        for (auto &o : options)
            if (o.first == name) return true;
        return false;
    }
    const char *get(const char *name, const char *fallback = nullptr) const {
        for (auto &o : options)
            if (o.first == name) return o.second.c_str();
        return fallback;
    }
};

// Options that take no value.
bool isFlag(const std::string &name) {
    static const char *const flags[] = {"--gone", "--all", "--mouse", "--post", "--any", "--hidden", "--double", "--blank", "--release"};
    for (const char *f : flags)
        if (name == f) return true;
    return false;
}

Args parseArgs(const std::vector<std::string> &words, size_t first) {
    Args args;
    for (size_t i = first; i < words.size(); ++i) {
        const std::string &w = words[i];
        if (w.size() > 2 && w[0] == '-' && w[1] == '-') {
            if (isFlag(w)) args.options.push_back({w, ""});
            else if (i + 1 < words.size()) args.options.push_back({w, words[++i]});
            else args.options.push_back({w, ""});
        } else {
            args.positional.push_back(w);
        }
    }
    return args;
}

bool parseNumber(const std::string &text, long long &value) {
    if (text.empty()) return false;
    char *end = nullptr;
    value = strtoll(text.c_str(), &end, 0);
    return end && *end == 0;
}

HWND parseHwnd(const std::string &text) {
    long long value = 0;
    if (!parseNumber(text, value)) return nullptr;
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(value));
}

std::string hwndText(HWND window) {
    char buffer[24];
    snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    return buffer;
}

DWORD timeoutMs(const Args &args, double fallbackSeconds) {
    const char *value = args.get("--timeout");
    double seconds = value ? atof(value) : fallbackSeconds;
    if (seconds < 0) seconds = 0;
    return static_cast<DWORD>(seconds * 1000);
}

// Polls in short steps until the condition holds or the time is up.
template <typename Condition>
bool pollUntil(DWORD limitMs, Condition condition) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start >= limitMs) return false;
        Sleep(20);
    }
}

// ---- the target process ----

std::vector<DWORD> processesNamed(const std::string &name) {
    std::vector<DWORD> pids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return pids;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (lstrcmpiA(entry.szExeFile, name.c_str()) == 0) pids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return pids;
}

bool isTargetPid(DWORD pid) {
    if (anyProcess) return pid != GetCurrentProcessId();
    if (targetPid) return pid == targetPid;
    for (DWORD p : processesNamed(targetExe))
        if (p == pid) return true;
    return false;
}

// ---- windows ----

std::string className(HWND window) {
    char buffer[256] = "";
    GetClassNameA(window, buffer, sizeof buffer);
    return buffer;
}

std::string narrow(const wchar_t *text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "";
    std::vector<char> buffer(size, 0);
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(), size, nullptr, nullptr);
    return std::string(buffer.data());
}

// WM_GETTEXT is marshalled across processes; the timeout keeps a busy target from hanging us.
// The wide form is converted right for ANSI and Unicode windows alike; ANSI texts come back
// unchanged through the ANSI code page.
// False when the window did not answer (a busy or loaded target), which an
// empty text is not.
bool readWindowText(HWND window, std::string &text) {
    text.clear();
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, READ_TIMEOUT_MS, &length))
        return false;
    // The text may grow between the two messages (a page replacing its line):
    // a copy that fills the buffer may be cut, so it is read again with more room.
    std::vector<wchar_t> buffer;
    size_t room = length + 64;
    for (int attempt = 0; attempt < 6; ++attempt, room *= 2) {
        buffer.assign(room, 0);
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                                 SMTO_ABORTIFHUNG, READ_TIMEOUT_MS, &copied))
            return false;
        if (copied + 1 < buffer.size()) break;
    }
    buffer.back() = 0;
    text = narrow(buffer.data());
    return true;
}

std::string windowText(HWND window) {
    std::string text;
    readWindowText(window, text);
    return text;
}

// A loaded target may not answer for seconds: a text that a test compares is
// waited for until the window answers or is gone, never taken as empty.
// False when it never answered (text stays empty); gone is set for a window
// that went away meanwhile.
const DWORD ANSWER_WAIT_MS = 120000;

bool answeredText(HWND window, std::string &text, bool &gone) {
    gone = false;
    const DWORD start = GetTickCount();
    for (;;) {
        if (readWindowText(window, text)) return true;
        if (!IsWindow(window)) {
            gone = true;
            return false;
        }
        if (GetTickCount() - start >= ANSWER_WAIT_MS) return false;
        Sleep(20);
    }
}

struct WindowQuery {
    const char *cls = nullptr;
    const char *title = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> excluded;
    bool hidden = false;  // also windows that are not visible
};

bool matches(HWND window, const WindowQuery &query) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!isTargetPid(pid)) return false;
    if (!query.hidden && !IsWindowVisible(window)) return false;
    for (HWND e : query.excluded)
        if (e == window) return false;
    if (query.cls && className(window) != query.cls) return false;
    if (query.title && windowText(window) != query.title) return false;
    if (query.owner && GetWindow(window, GW_OWNER) != query.owner) return false;
    return true;
}

BOOL CALLBACK collectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> topWindows() {
    std::vector<HWND> windows;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> findWindows(const WindowQuery &query) {
    std::vector<HWND> found;
    for (HWND w : topWindows())
        if (matches(w, query)) found.push_back(w);
    return found;
}

WindowQuery queryFrom(const Args &args) {
    WindowQuery query;
    query.cls = args.get("--class");
    query.title = args.get("--title");
    if (const char *owner = args.get("--owner")) query.owner = parseHwnd(owner);
    if (const char *not_ = args.get("--not")) {
        std::string list = not_;
        size_t start = 0;
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            if (HWND w = parseHwnd(list.substr(start, comma - start))) query.excluded.push_back(w);
            start = comma + 1;
        }
    }
    query.hidden = args.has("--hidden");
    return query;
}

void printWindow(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    RECT r = {};
    GetWindowRect(window, &r);
    out("window\t%s\t%s\t%s\t%d\t%s\t%lu\t%ld\t%ld\t%ld\t%ld\n", hwndText(window).c_str(),
        escape(className(window)).c_str(), escape(windowText(window)).c_str(), IsWindowVisible(window) ? 1 : 0,
        hwndText(GetWindow(window, GW_OWNER)).c_str(), static_cast<unsigned long>(pid), r.left, r.top, r.right,
        r.bottom);
}

// The control a command acts on: "HWND" or "DIALOG ID".
HWND controlFrom(const Args &args, size_t index = 0) {
    if (args.positional.size() <= index) return nullptr;
    HWND window = parseHwnd(args.positional[index]);
    if (args.positional.size() > index + 1) {
        long long id = 0;
        if (!parseNumber(args.positional[index + 1], id)) return nullptr;
        return GetDlgItem(window, static_cast<int>(id));
    }
    return window;
}

bool isMessageBox(HWND window) {
    return className(window) == "#32770" && GetDlgItem(window, 0xFFFF) != nullptr;
}

// ---- input ----

struct KeyName {
    const char *name;
    WORD vk;
};

const KeyName KEY_NAMES[] = {
    {"Enter", VK_RETURN},  {"Return", VK_RETURN}, {"Escape", VK_ESCAPE},  {"Esc", VK_ESCAPE},
    {"Tab", VK_TAB},       {"Space", VK_SPACE},   {"Backspace", VK_BACK}, {"Delete", VK_DELETE},
    {"Up", VK_UP},         {"Down", VK_DOWN},     {"Left", VK_LEFT},      {"Right", VK_RIGHT},
    {"Home", VK_HOME},     {"End", VK_END},       {"PageUp", VK_PRIOR},   {"PageDown", VK_NEXT},
    {"Insert", VK_INSERT}, {"F1", VK_F1},         {"F2", VK_F2},          {"F3", VK_F3},
    {"F4", VK_F4},         {"F5", VK_F5},         {"F6", VK_F6},          {"F10", VK_F10},
};

void keyEvent(std::vector<INPUT> &inputs, WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END ||
        vk == VK_PRIOR || vk == VK_NEXT || vk == VK_INSERT || vk == VK_DELETE)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    inputs.push_back(input);
}

// "Ctrl+Shift+Tab", "Enter", "a": the modifiers go down, the key is pressed, the modifiers come up.
bool keyChord(const std::string &chord, std::vector<INPUT> &inputs) {
    std::vector<WORD> modifiers;
    std::string rest = chord;
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size()) break;
        std::string m = rest.substr(0, plus);
        if (m == "Ctrl") modifiers.push_back(VK_CONTROL);
        else if (m == "Shift") modifiers.push_back(VK_SHIFT);
        else if (m == "Alt") modifiers.push_back(VK_MENU);
        else return false;
        rest = rest.substr(plus + 1);
    }
    WORD vk = 0;
    for (const KeyName &k : KEY_NAMES)
        if (rest == k.name) vk = k.vk;
    if (!vk && rest.size() == 1) {
        SHORT scan = VkKeyScanA(rest[0]);
        if (scan == -1) return false;
        vk = LOBYTE(scan);
        if (HIBYTE(scan) & 1) modifiers.push_back(VK_SHIFT);
        if (HIBYTE(scan) & 2) modifiers.push_back(VK_CONTROL);
        if (HIBYTE(scan) & 4) modifiers.push_back(VK_MENU);
    }
    if (!vk) return false;
    for (WORD m : modifiers) keyEvent(inputs, m, false);
    keyEvent(inputs, vk, false);
    keyEvent(inputs, vk, true);
    for (size_t i = modifiers.size(); i-- > 0;) keyEvent(inputs, modifiers[i], true);
    return true;
}

bool bringToFront(HWND window) {
    if (!IsWindow(window)) return false;
    return pollUntil(2000, [&] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return GetForegroundWindow() == window;
    });
}

bool sendInputs(std::vector<INPUT> &inputs) {
    // One event at a time with a short gap: the target's queue sees the keys in order.
    for (INPUT &input : inputs) {
        if (SendInput(1, &input, sizeof input) != 1) return false;
        Sleep(5);
    }
    return true;
}

void mouseEvent(std::vector<INPUT> &inputs, DWORD flags, LONG x, LONG y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    int cx = GetSystemMetrics(SM_CXSCREEN);
    int cy = GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = (x * 65536 + cx - 1) / cx;
    input.mi.dy = (y * 65536 + cy - 1) / cy;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(input);
}

// Real clicks at a screen point. The first move after start is sometimes dropped, so the
// move is repeated until the cursor is there.
bool clickAt(LONG x, LONG y, bool twice) {
    bool there = pollUntil(2000, [&] {
        std::vector<INPUT> move;
        mouseEvent(move, MOUSEEVENTF_MOVE, x, y);
        sendInputs(move);
        POINT p = {};
        GetCursorPos(&p);
        return p.x == x && p.y == y;
    });
    if (!there) return false;
    std::vector<INPUT> clicks;
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        mouseEvent(clicks, MOUSEEVENTF_LEFTDOWN, x, y);
        mouseEvent(clicks, MOUSEEVENTF_LEFTUP, x, y);
    }
    return sendInputs(clicks);
}

// ---- list views: their messages carry pointers, so the structures live in the target ----

struct RemoteBlock {
    HANDLE process = nullptr;
    char *base = nullptr;
    bool open(HWND window, SIZE_T size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                              FALSE, pid);
        if (!process) return false;
        base = static_cast<char *>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
        return base != nullptr;
    }
    bool write(SIZE_T offset, const void *data, SIZE_T size) {
        SIZE_T done = 0;
        return WriteProcessMemory(process, base + offset, data, size, &done) && done == size;
    }
    bool read(SIZE_T offset, void *data, SIZE_T size) {
        SIZE_T done = 0;
        return ReadProcessMemory(process, base + offset, data, size, &done) && done == size;
    }
    ~RemoteBlock() {
        if (base) VirtualFreeEx(process, base, 0, MEM_RELEASE);
        if (process) CloseHandle(process);
    }
};

const SIZE_T TEXT_OFFSET = 512;
const int ITEM_TEXT_SIZE = 1024;

LRESULT sendRead(HWND window, UINT message, WPARAM w, LPARAM l) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, w, l, SMTO_ABORTIFHUNG, READ_TIMEOUT_MS, &result)) return -1;
    return static_cast<LRESULT>(result);
}

bool listItem(HWND list, RemoteBlock &remote, int index, LVITEMA &item, std::string &text) {
    LVITEMA request = {};
    request.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    request.iItem = index;
    request.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    request.pszText = remote.base + TEXT_OFFSET;
    request.cchTextMax = ITEM_TEXT_SIZE - 1;
    char empty[ITEM_TEXT_SIZE] = {};
    if (!remote.write(0, &request, sizeof request) || !remote.write(TEXT_OFFSET, empty, sizeof empty)) return false;
    if (!sendRead(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.base))) return false;
    char buffer[ITEM_TEXT_SIZE] = {};
    if (!remote.read(0, &item, sizeof item) || !remote.read(TEXT_OFFSET, buffer, sizeof buffer - 1)) return false;
    text = buffer;
    return true;
}

bool selectListItem(HWND list, int index) {
    RemoteBlock remote;
    if (!remote.open(list, 4096)) return false;
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!remote.write(0, &item, sizeof item)) return false;
    if (!sendRead(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(remote.base))) return false;
    sendRead(list, LVM_ENSUREVISIBLE, index, FALSE);
    return true;
}

bool listItemRect(HWND list, int index, RECT &rect) {
    RemoteBlock remote;
    if (!remote.open(list, 4096)) return false;
    RECT request = {};
    request.left = LVIR_LABEL;
    if (!remote.write(0, &request, sizeof request)) return false;
    if (!sendRead(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote.base))) return false;
    return remote.read(0, &rect, sizeof rect);
}

// ---- commands ----

int cmdWindows(const Args &args) {
    for (HWND w : findWindows(queryFrom(args))) printWindow(w);
    return OK;
}

int cmdWait(const Args &args) {
    WindowQuery query = queryFrom(args);
    DWORD limit = timeoutMs(args, 10);
    if (args.has("--gone")) {
        bool gone = pollUntil(limit, [&] { return findWindows(query).empty(); });
        if (!gone) out("error\tstill there\n");
        return gone ? OK : FAILED;
    }
    std::vector<HWND> found;
    if (!pollUntil(limit, [&] { return !(found = findWindows(query)).empty(); })) {
        out("error\tno such window\n");
        return FAILED;
    }
    for (HWND w : found) printWindow(w);
    return OK;
}

int cmdWaitGone(const Args &args) {
    if (args.positional.empty()) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    bool gone = pollUntil(timeoutMs(args, 10), [&] { return !IsWindow(window) || !IsWindowVisible(window); });
    if (!gone) out("error\tstill there\n");
    return gone ? OK : FAILED;
}

int cmdControls(const Args &args) {
    HWND parent = controlFrom(args);
    if (!IsWindow(parent)) return FAILED;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string text;
        bool gone = false;
        if (!answeredText(c, text, gone)) {
            if (gone) continue;
            out("error\tcontrol %s does not answer\n", hwndText(c).c_str());
            return FAILED;
        }
        RECT r = {};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
        out("control\t%s\t%d\t%s\t%s\t0x%08lX\t%d\t%d\t%ld\t%ld\t%ld\t%ld\n", hwndText(c).c_str(),
            GetDlgCtrlID(c), escape(className(c)).c_str(), escape(text).c_str(),
            static_cast<unsigned long>(GetWindowLongA(c, GWL_STYLE)), IsWindowVisible(c) ? 1 : 0,
            IsWindowEnabled(c) ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return OK;
}

int cmdText(const Args &args) {
    HWND window = controlFrom(args);
    if (!IsWindow(window)) return FAILED;
    std::string text;
    bool gone = false;
    if (!answeredText(window, text, gone)) {
        out("error\t%s\n", gone ? "gone" : "does not answer");
        return FAILED;
    }
    out("text\t%s\n", escape(text).c_str());
    return OK;
}

int cmdFocus(const Args &args) {
    HWND window = args.positional.empty() ? nullptr : parseHwnd(args.positional[0]);
    DWORD thread = 0;
    if (window) {
        thread = GetWindowThreadProcessId(window, nullptr);
    } else {
        for (HWND w : topWindows()) {
            DWORD pid = 0;
            DWORD t = GetWindowThreadProcessId(w, &pid);
            if (isTargetPid(pid)) {
                thread = t;
                break;
            }
        }
    }
    if (!thread) return FAILED;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info)) return FAILED;
    out("focus\t%s\t%d\t%s\t%s\t%s\n", hwndText(info.hwndFocus).c_str(),
        info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0, escape(className(info.hwndFocus)).c_str(),
        hwndText(info.hwndActive).c_str(), hwndText(GetForegroundWindow()).c_str());
    return OK;
}

int cmdClick(const Args &args) {
    HWND button = controlFrom(args);
    if (!IsWindow(button)) return FAILED;
    // Posted, never sent: the click may open a modal box, which would block a sender.
    return PostMessageA(button, BM_CLICK, 0, 0) ? OK : FAILED;
}

int cmdPost(const Args &args, UINT fixedMessage) {
    size_t first = fixedMessage ? 1 : 2;
    if (args.positional.size() < first) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    long long message = fixedMessage, w = 0, l = 0;
    if (!fixedMessage && !parseNumber(args.positional[1], message)) return USAGE;
    if (args.positional.size() > first && !parseNumber(args.positional[first], w)) return USAGE;
    if (args.positional.size() > first + 1 && !parseNumber(args.positional[first + 1], l)) return USAGE;
    if (!IsWindow(window)) return FAILED;
    return PostMessageA(window, static_cast<UINT>(message), static_cast<WPARAM>(w), static_cast<LPARAM>(l)) ? OK
                                                                                                          : FAILED;
}

// WM_COMMAND from a control: HWND ID [CODE]; the control's handle goes into the second parameter.
int cmdCommand(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    long long id = 0, code = 0;
    if (!parseNumber(args.positional[1], id)) return USAGE;
    if (args.positional.size() > 2 && !parseNumber(args.positional[2], code)) return USAGE;
    if (!IsWindow(window)) return FAILED;
    HWND control = GetDlgItem(window, static_cast<int>(id));
    WPARAM w = MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code));
    return PostMessageA(window, WM_COMMAND, w, reinterpret_cast<LPARAM>(control)) ? OK : FAILED;
}

int cmdSend(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    long long message = 0, w = 0, l = 0;
    if (!parseNumber(args.positional[1], message)) return USAGE;
    if (args.positional.size() > 2 && !parseNumber(args.positional[2], w)) return USAGE;
    if (args.positional.size() > 3 && !parseNumber(args.positional[3], l)) return USAGE;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, static_cast<UINT>(message), static_cast<WPARAM>(w), static_cast<LPARAM>(l),
                             SMTO_ABORTIFHUNG, READ_TIMEOUT_MS, &result))
        return FAILED;
    out("result\t%ld\n", static_cast<long>(result));
    return OK;
}

// watch H [--period MS]: sends WM_NULL to H every period until H is gone, each
// send waiting as long as the window takes. Prints "watching" as it starts,
// then a "long" line (ms from the start, ms waited) for every wait over
// 100 ms, and last the number of sends, the longest wait in ms and how many
// waits passed 100 ms.
int cmdWatch(const Args &args) {
    if (args.positional.empty()) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    const DWORD period = static_cast<DWORD>(atoi(args.get("--period", "50")));
    LARGE_INTEGER frequency, start, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    out("watching\n");
    fflush(stdout);
    unsigned sends = 0, over = 0;
    double longest = 0;
    while (IsWindow(window)) {
        DWORD_PTR result = 0;
        QueryPerformanceCounter(&before);
        const LRESULT answered = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
        QueryPerformanceCounter(&after);
        if (!answered && !IsWindow(window)) break;  // it went while the send waited
        const double ms = double(after.QuadPart - before.QuadPart) * 1000.0 / double(frequency.QuadPart);
        ++sends;
        if (ms > longest) longest = ms;
        if (ms > 100) {
            ++over;
            out("long\t%.0f\t%.1f\n", double(before.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart), ms);
        }
        Sleep(period);
    }
    out("watch\t%u\t%.1f\t%u\n", sends, longest, over);
    return sends ? OK : FAILED;
}

// Gives the foreground to a window once, as a window of another program does
// when it opens, and reports which window holds it right after.
int cmdActivate(const Args &args) {
    if (args.positional.empty()) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    if (!IsWindow(window)) return FAILED;
    SetForegroundWindow(window);
    out("foreground\t%s\n", hwndText(GetForegroundWindow()).c_str());
    return OK;
}

int cmdKey(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    std::vector<INPUT> inputs;
    for (size_t i = 1; i < args.positional.size(); ++i)
        if (!keyChord(args.positional[i], inputs)) {
            out("error\tunknown key %s\n", escape(args.positional[i]).c_str());
            return USAGE;
        }
    if (!bringToFront(window)) {
        out("error\tcannot bring the window to the front\n");
        return FAILED;
    }
    return sendInputs(inputs) ? OK : FAILED;
}

int cmdType(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    std::vector<INPUT> inputs;
    for (char c : args.positional[1]) {
        if (!keyChord(std::string(1, c), inputs)) {
            // Characters without a key of their own go as Unicode input.
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<unsigned char>(c);
            input.ki.dwFlags = KEYEVENTF_UNICODE;
            inputs.push_back(input);
            input.ki.dwFlags |= KEYEVENTF_KEYUP;
            inputs.push_back(input);
        }
    }
    if (!bringToFront(window)) return FAILED;
    return sendInputs(inputs) ? OK : FAILED;
}

// Posts WM_KEYDOWN and WM_KEYUP to the focused control of the window's thread: the modal
// loop's dialog manager sees them as typed keys, without the foreground.
int cmdPostKey(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    HWND window = parseHwnd(args.positional[0]);
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return FAILED;
    HWND target = info.hwndFocus ? info.hwndFocus : window;
    for (size_t i = 1; i < args.positional.size(); ++i) {
        std::vector<INPUT> inputs;
        if (!keyChord(args.positional[i], inputs)) return USAGE;
        for (INPUT &in : inputs) {
            UINT message = (in.ki.dwFlags & KEYEVENTF_KEYUP) ? WM_KEYUP : WM_KEYDOWN;
            LPARAM l = 1 | (static_cast<LPARAM>(in.ki.wScan) << 16);
            if (message == WM_KEYUP) l |= 0xC0000000;
            PostMessageA(target, message, in.ki.wVk, l);
        }
    }
    return OK;
}

int cmdSetText(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    Args control = args;
    std::string text = control.positional.back();
    control.positional.pop_back();
    HWND window = controlFrom(control);
    if (!IsWindow(window)) return FAILED;
    DWORD_PTR result = 0;
    // The edit tells its parent at once (EN_UPDATE, EN_CHANGE); a parent that opens a box
    // there would hold a plain send, so the send gives up after a while.
    if (!SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 2000,
                             &result)) {
        out("error\tno answer to WM_SETTEXT\n");
        return FAILED;
    }
    return OK;
}

int cmdRect(const Args &args) {
    HWND window = controlFrom(args);
    if (!IsWindow(window)) return FAILED;
    RECT w = {}, c = {};
    GetWindowRect(window, &w);
    GetClientRect(window, &c);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&c), 2);
    out("rect\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\n", w.left, w.top, w.right, w.bottom, c.left, c.top, c.right,
        c.bottom);
    return OK;
}

// A box's caption and text, or false while the box does not answer.
bool readMessageBox(HWND box, std::string &caption, std::string &text) {
    return readWindowText(box, caption) && readWindowText(GetDlgItem(box, 0xFFFF), text);
}

void printMessageBox(HWND box, const std::string &caption, const std::string &text) {
    std::string buttons;
    static const int ids[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO};
    for (int id : ids) {
        HWND b = GetDlgItem(box, id);
        if (b && IsWindowVisible(b)) {
            if (!buttons.empty()) buttons += ",";
            buttons += std::to_string(id);
        }
    }
    out("msgbox\t%s\t%s\t%s\t%s\t%s\n", hwndText(box).c_str(), escape(caption).c_str(), escape(text).c_str(),
        buttons.c_str(),
        hwndText(GetWindow(box, GW_OWNER)).c_str());
}

int cmdMsgBox(const Args &args) {
    WindowQuery query = queryFrom(args);
    query.cls = "#32770";
    struct Box {
        HWND window;
        std::string caption, text;
    };
    std::vector<Box> boxes;
    bool answered = true;
    // A box counts once its texts can be read: a loaded target may not answer
    // at once, and its silence is not an empty text.
    bool found = pollUntil(timeoutMs(args, 10), [&] {
        boxes.clear();
        answered = true;
        for (HWND w : findWindows(query)) {
            if (!isMessageBox(w)) continue;
            Box box{w, "", ""};
            if (!readMessageBox(w, box.caption, box.text)) answered = false;
            boxes.push_back(box);
        }
        return !boxes.empty() && answered;
    });
    if (boxes.empty()) {
        out("error\tno message box\n");
        return FAILED;
    }
    // A box that is there but never answered is still reported: it is on screen.
    if (!found) out("unanswered\tthe message box did not answer WM_GETTEXT\n");
    for (const Box &b : boxes) printMessageBox(b.window, b.caption, b.text);
    return OK;
}

int cmdAnswer(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    HWND box = parseHwnd(args.positional[0]);
    long long id = 0;
    if (!parseNumber(args.positional[1], id)) return USAGE;
    HWND button = IsWindow(box) ? GetDlgItem(box, static_cast<int>(id)) : nullptr;
    if (!button) {
        out("error\tno button %lld\n", id);
        return FAILED;
    }
    return PostMessageA(button, BM_CLICK, 0, 0) ? OK : FAILED;
}

int cmdCombo(const Args &args) {
    HWND combo = controlFrom(args);
    if (!IsWindow(combo)) return FAILED;
    LRESULT count = sendRead(combo, CB_GETCOUNT, 0, 0);
    LRESULT current = sendRead(combo, CB_GETCURSEL, 0, 0);
    if (count < 0) return FAILED;
    out("combo\t%ld\t%ld\n", static_cast<long>(count), static_cast<long>(current));
    for (LRESULT i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, READ_TIMEOUT_MS, &length) ||
            static_cast<LRESULT>(length) < 0)
            return FAILED;
        // Room to spare: the length may be counted in the other character width.
        std::vector<wchar_t> buffer(2 * length + 16, 0);
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                            READ_TIMEOUT_MS, &copied);
        buffer.back() = 0;
        out("item\t%ld\t%s\t%d\n", static_cast<long>(i), escape(narrow(buffer.data())).c_str(), i == current ? 1 : 0);
    }
    return OK;
}

// Picks an item as a user's mouse would: the selection moves, then the box tells its parent
// CBN_SELCHANGE and CBN_SELENDOK (posted, since the parent may open a box).
int cmdComboPick(const Args &args) {
    if (args.positional.size() < 3) return USAGE;
    HWND dialog = parseHwnd(args.positional[0]);
    long long id = 0, index = 0;
    if (!parseNumber(args.positional[1], id) || !parseNumber(args.positional[2], index)) return USAGE;
    HWND combo = GetDlgItem(dialog, static_cast<int>(id));
    if (!combo) return FAILED;
    if (sendRead(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index) return FAILED;
    LPARAM from = reinterpret_cast<LPARAM>(combo);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), from);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), from);
    return OK;
}

int cmdListItems(const Args &args) {
    HWND list = controlFrom(args);
    if (!IsWindow(list)) return FAILED;
    LRESULT count = sendRead(list, LVM_GETITEMCOUNT, 0, 0);
    if (count < 0) return FAILED;
    RemoteBlock remote;
    if (!remote.open(list, TEXT_OFFSET + ITEM_TEXT_SIZE)) return FAILED;
    out("list\t%ld\n", static_cast<long>(count));
    for (int i = 0; i < count; ++i) {
        LVITEMA item = {};
        std::string text;
        if (!listItem(list, remote, i, item, text)) {
            out("error\titem %d unreadable\n", i);
            return FAILED;
        }
        out("lvitem\t%d\t%d\t%d\t%d\t%s\n", i, item.iImage, (item.state & LVIS_SELECTED) ? 1 : 0,
            (item.state & LVIS_FOCUSED) ? 1 : 0, escape(text).c_str());
    }
    return OK;
}

int listIndexFrom(const Args &args, HWND &list) {
    // "LIST INDEX" or "DIALOG ID INDEX"
    if (args.positional.size() < 2) return -1;
    long long index = 0;
    if (!parseNumber(args.positional.back(), index)) return -1;
    Args control = args;
    control.positional.pop_back();
    list = controlFrom(control);
    return static_cast<int>(index);
}

int cmdListSelect(const Args &args) {
    HWND list = nullptr;
    int index = listIndexFrom(args, list);
    if (index < 0) return USAGE;
    if (!IsWindow(list)) return FAILED;
    return selectListItem(list, index) ? OK : FAILED;
}

int cmdListDoubleClick(const Args &args) {
    HWND list = nullptr;
    int index = listIndexFrom(args, list);
    if (index < 0) return USAGE;
    if (!IsWindow(list) || !selectListItem(list, index)) return FAILED;
    RECT r = {};
    if (!listItemRect(list, index, r)) return FAILED;
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (args.has("--mouse")) {
        HWND top = GetAncestor(list, GA_ROOT);
        bringToFront(top);
        ClientToScreen(list, &p);
        return clickAt(p.x, p.y, true) ? OK : FAILED;
    }
    // The list view answers a double-click message with NM_DBLCLK to its parent.
    return PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y)) ? OK : FAILED;
}

int cmdMouse(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    long long x = 0, y = 0;
    if (!parseNumber(args.positional[0], x) || !parseNumber(args.positional[1], y)) return USAGE;
    return clickAt(static_cast<LONG>(x), static_cast<LONG>(y), args.has("--double")) ? OK : FAILED;
}

// Starts the program with exactly this argument string: the platform hands everything after
// the program name and its blanks to WinMain, quotes and all.
// Wine's desktop takes windows once its explorer has put the display's device on the
// desktop window: a program that makes its first window before that gets no display
// driver, and every window it makes fails. Slow to come on a loaded machine, so waited for.
bool desktopReady(DWORD limitMs) {
    return pollUntil(limitMs, [] {
        HWND desktop = GetDesktopWindow();
        return desktop && GetPropA(desktop, "__wine_display_device_guid");
    });
}

int cmdStart(const Args &args) {
    if (args.positional.empty()) return USAGE;
    if (!desktopReady(120000)) {
        out("error\tthe desktop has no display within 120 s\n");
        return FAILED;
    }
    std::string exe = args.positional[0];
    std::string arguments = args.positional.size() > 1 ? args.positional[1] : "";
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty() || args.has("--blank")) commandLine += " " + arguments;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    const char *directory = args.get("--cwd");
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup, &info)) {
        out("error\tCreateProcess failed %lu\n", GetLastError());
        return FAILED;
    }
    CloseHandle(info.hThread);
    if (targetProcess) CloseHandle(targetProcess);
    targetProcess = info.hProcess;
    targetPid = info.dwProcessId;
    out("started\t%lu\n", static_cast<unsigned long>(targetPid));
    return OK;
}

HANDLE targetHandle() {
    if (targetProcess) return targetProcess;
    std::vector<DWORD> pids = processesNamed(targetExe);
    if (pids.empty()) return nullptr;
    targetPid = pids[0];
    targetProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, targetPid);
    return targetProcess;
}

int cmdWaitExit(const Args &args) {
    HANDLE process = targetHandle();
    if (!process) {
        out("error\tno process\n");
        return FAILED;
    }
    if (WaitForSingleObject(process, timeoutMs(args, 10)) != WAIT_OBJECT_0) {
        out("running\n");
        return FAILED;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    out("exit\t%lu\n", static_cast<unsigned long>(code));
    return OK;
}

int cmdKill() {
    HANDLE process = targetHandle();
    if (!process) return FAILED;
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return OK;
    TerminateProcess(process, 255);
    return WaitForSingleObject(process, 5000) == WAIT_OBJECT_0 ? OK : FAILED;
}

// Ends the target from outside the moment a key below HKEY_LOCAL_MACHINE is
// there (and, with --value and --equals, holds that text), or with --gone the
// moment the file at the path is gone: a look a thousand times a second,
// quicker than the target's next step.
int cmdRelease();

int cmdKillWhen(const Args &args) {
    if (args.positional.empty()) return USAGE;
    HANDLE process = targetHandle();
    if (!process) return FAILED;
    const std::string path = args.positional[0];
    const bool fileGone = args.has("--gone");
    const char *value = args.get("--value");
    const char *equals = args.get("--equals", "");
    const DWORD limit = timeoutMs(args, 60);
    // Armed first, then the files held are let go and the box is answered
    // (--answer BOX ID): the watch begins before the target goes on, so a
    // loaded machine cannot let the target run far past the state watched for.
    if (args.has("--release")) cmdRelease();
    if (const char *box = args.get("--answer")) {
        long long id = 0;
        HWND button = nullptr;
        if (parseNumber(args.get("--button", ""), id)) button = GetDlgItem(parseHwnd(box), static_cast<int>(id));
        if (!button || !PostMessageA(button, BM_CLICK, 0, 0)) {
            out("error\tno button to answer\n");
            return FAILED;
        }
    }
    const DWORD start = GetTickCount();
    for (;;) {
        HKEY key = nullptr;
        bool there = fileGone ? GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES
                              : RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
        if (there && !fileGone && value) {
            char text[512] = "";
            DWORD type = 0, size = sizeof text - 1;
            there = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE *>(text), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_SZ && lstrcmpA(text, equals) == 0;
        }
        if (key) RegCloseKey(key);
        if (there) {
            TerminateProcess(process, 255);
            if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) return FAILED;
            out("killed\n");
            return OK;
        }
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            out("error\tthe target ended first\n");
            return FAILED;
        }
        if (GetTickCount() - start >= limit) return FAILED;
        // Yields without sleeping: the driver stays ready to run.
        Sleep(0);
    }
}

int cmdAttach(const Args &args) {
    if (!args.positional.empty()) targetExe = args.positional[0];
    if (targetProcess) CloseHandle(targetProcess);
    targetProcess = nullptr;
    targetPid = 0;
    bool found = pollUntil(timeoutMs(args, 10), [] { return targetHandle() != nullptr; });
    if (!found) return FAILED;
    out("attached\t%lu\n", static_cast<unsigned long>(targetPid));
    return OK;
}

// Starting the desktop and Wine's services here, with the caller's output on /dev/null,
// keeps those long-lived processes off the pipes of later driver runs.
int cmdWarmup() {
    if (!desktopReady(120000)) {
        out("error\tthe desktop has no display within 120 s\n");
        return FAILED;
    }
    HWND w = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (w) DestroyWindow(w);
    out("screen\t%d\t%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return OK;
}

int cmdDrives() {
    char roots[256] = {};
    DWORD length = GetLogicalDriveStringsA(sizeof roots - 1, roots);
    if (length == 0 || length >= sizeof roots) return FAILED;
    for (const char *r = roots; *r; r += strlen(r) + 1) out("drive\t%s\t%u\n", r, GetDriveTypeA(r));
    return OK;
}

// ---- files held open: a running program of an earlier installation ----

std::vector<HANDLE> heldFiles;

// hold PATH: opens an existing file without sharing and keeps it open until
// release (or the driver ends), as a running program holds its own file.
int cmdHold(const Args &args) {
    if (args.positional.size() != 1) return USAGE;
    HANDLE file = CreateFileA(args.positional[0].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        out("error\tcannot open %s: %lu\n", escape(args.positional[0]).c_str(), GetLastError());
        return FAILED;
    }
    heldFiles.push_back(file);
    out("held\t%s\n", escape(args.positional[0]).c_str());
    return OK;
}

int cmdRelease() {
    for (HANDLE file : heldFiles) CloseHandle(file);
    heldFiles.clear();
    return OK;
}

// The code pages the driver's process runs in (and so SETUP.EXE, started from the same locale).
int cmdCodePage() {
    out("codepage\t%u\t%u\n", GetACP(), GetOEMCP());
    return OK;
}

// ---- clicks that arrive together ----

// clicks H ID [ID...]: BM_CLICK posted to each button of dialog H, all queued before the
// program handles the first (a bouncing mouse button, an impatient user). The dialog's thread
// is held while they are posted, so the program cannot take one of them in between.
int cmdClicks(const Args &args) {
    if (args.positional.size() < 2) return USAGE;
    HWND dialog = parseHwnd(args.positional[0]);
    std::vector<HWND> buttons;
    for (size_t i = 1; i < args.positional.size(); ++i) {
        long long id = 0;
        if (!parseNumber(args.positional[i], id)) return USAGE;
        HWND button = GetDlgItem(dialog, static_cast<int>(id));
        if (!button) return FAILED;
        buttons.push_back(button);
    }
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(dialog, nullptr));
    if (!thread) return FAILED;
    bool held = SuspendThread(thread) != static_cast<DWORD>(-1);
    bool posted = held;
    for (HWND button : buttons) posted = posted && PostMessageA(button, BM_CLICK, 0, 0);
    if (held) ResumeThread(thread);
    CloseHandle(thread);
    return posted ? OK : FAILED;
}

// ---- random walks: the whole scene in one answer ----

// Texts longer than this are cut in a scene: the agreement text would fill every answer.
const size_t SCENE_TEXT_LIMIT = 600;

std::string sceneText(HWND window) {
    std::string text = windowText(window);
    if (text.size() > SCENE_TEXT_LIMIT) text.resize(SCENE_TEXT_LIMIT);
    return escape(text);
}

// Every visible top-level window of the target, topmost first, each followed by its controls:
//   scene HWND CLASS TITLE OWNER ENABLED MSGBOX
//   ctl PARENT HWND ID CLASS TEXT STYLE VISIBLE ENABLED
int cmdScene(const Args &) {
    WindowQuery query;
    for (HWND w : findWindows(query)) {
        out("scene\t%s\t%s\t%s\t%s\t%d\t%d\n", hwndText(w).c_str(), escape(className(w)).c_str(),
            sceneText(w).c_str(), hwndText(GetWindow(w, GW_OWNER)).c_str(), IsWindowEnabled(w) ? 1 : 0,
            isMessageBox(w) ? 1 : 0);
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            out("ctl\t%s\t%s\t%d\t%s\t%s\t0x%08lX\t%d\t%d\n", hwndText(w).c_str(), hwndText(c).c_str(),
                GetDlgCtrlID(c), escape(className(c)).c_str(), sceneText(c).c_str(),
                static_cast<unsigned long>(GetWindowLongA(c, GWL_STYLE)), IsWindowVisible(c) ? 1 : 0,
                IsWindowEnabled(c) ? 1 : 0);
    }
    return OK;
}

bool randomWalkCommand(const std::string &command, const Args &args, int &rc) {
    if (command == "scene") rc = cmdScene(args);
    else return false;
    return true;
}

void usage() {
    out("usage: qdrive [--any] COMMAND ARGS...   (or: qdrive serve, one tab-separated command a line)\n"
        "  start EXE [ARGSTRING] [--cwd DIR]     waitexit [--timeout S]     kill     attach [EXE]\n"
        "  killwhen KEY [--value NAME --equals TEXT] [--timeout S]   (kill once the HKLM key is there)\n"
        "  killwhen PATH --gone [--timeout S]   (kill once the file is gone)\n"
        "    [--release] [--answer BOX --button ID]   (armed first, then held files let go, the box answered)\n"
        "  windows [--class C] [--title T] [--owner H] [--not H,H] [--hidden]\n"
        "  wait    (same filters) [--timeout S] [--gone]        waitgone H [--timeout S]\n"
        "  controls H [ID]   text H [ID]   rect H [ID]   focus [H]\n"
        "  click H [ID]   command H ID [CODE]   post H MSG [W [L]]   close H   send H MSG [W [L]]\n"
        "  key H KEY...  (Enter Escape Tab F4 Down Ctrl+V a ...)   type H TEXT   postkey H KEY...\n"
        "  activate H   (one SetForegroundWindow, as a program's opening window)\n"
        "  settext H [ID] TEXT   combo H [ID]   combopick H ID INDEX\n"
        "  lvitems H [ID]   lvselect H [ID] INDEX   lvdblclick H [ID] INDEX [--mouse]   mouse X Y [--double]\n"
        "  msgbox [--title CAPTION] [--timeout S]   answer BOX ID   warmup   drives   codepage\n"
        "  hold PATH   release   watch H [--period MS]   (WM_NULL every period until H is gone)\n"
        "  clicks H ID [ID...]   (BM_CLICKs queued together)   scene   (every window and its controls)\n");
}

int run(const std::vector<std::string> &words) {
    size_t first = 0;
    while (first < words.size() && words[first] == "--any") {
        anyProcess = true;
        ++first;
    }
    if (first >= words.size()) {
        usage();
        return USAGE;
    }
    const std::string &command = words[first];
    Args args = parseArgs(words, first + 1);
    bool savedAny = anyProcess;
    if (args.has("--any")) anyProcess = true;
    int rc = USAGE;
    if (command == "windows") rc = cmdWindows(args);
    else if (command == "wait") rc = cmdWait(args);
    else if (command == "waitgone") rc = cmdWaitGone(args);
    else if (command == "controls") rc = cmdControls(args);
    else if (command == "text") rc = cmdText(args);
    else if (command == "focus") rc = cmdFocus(args);
    else if (command == "click") rc = cmdClick(args);
    else if (command == "command") rc = cmdCommand(args);
    else if (command == "post") rc = cmdPost(args, 0);
    else if (command == "close") rc = cmdPost(args, WM_CLOSE);
    else if (command == "send") rc = cmdSend(args);
    else if (command == "key") rc = cmdKey(args);
    else if (command == "activate") rc = cmdActivate(args);
    else if (command == "type") rc = cmdType(args);
    else if (command == "postkey") rc = cmdPostKey(args);
    else if (command == "settext") rc = cmdSetText(args);
    else if (command == "rect") rc = cmdRect(args);
    else if (command == "msgbox") rc = cmdMsgBox(args);
    else if (command == "answer") rc = cmdAnswer(args);
    else if (command == "combo") rc = cmdCombo(args);
    else if (command == "combopick") rc = cmdComboPick(args);
    else if (command == "lvitems") rc = cmdListItems(args);
    else if (command == "lvselect") rc = cmdListSelect(args);
    else if (command == "lvdblclick") rc = cmdListDoubleClick(args);
    else if (command == "mouse") rc = cmdMouse(args);
    else if (command == "start") rc = cmdStart(args);
    else if (command == "waitexit") rc = cmdWaitExit(args);
    else if (command == "kill") rc = cmdKill();
    else if (command == "killwhen") rc = cmdKillWhen(args);
    else if (command == "attach") rc = cmdAttach(args);
    else if (command == "warmup") rc = cmdWarmup();
    else if (command == "drives") rc = cmdDrives();
    else if (command == "hold") rc = cmdHold(args);
    else if (command == "release") rc = cmdRelease();
    else if (command == "codepage") rc = cmdCodePage();
    else if (command == "clicks") rc = cmdClicks(args);
    else if (command == "watch") rc = cmdWatch(args);
    else if (randomWalkCommand(command, args, rc)) {
    } else if (command == "help") {
        usage();
        rc = OK;
    } else {
        out("error\tunknown command %s\n", escape(command).c_str());
    }
    anyProcess = savedAny;
    return rc;
}

// Serve mode: each line is one command, its words separated by tabs (so a word may hold
// blanks or be empty); each answer ends with the line "@end<TAB>rc".
int serve() {
    std::string line;
    int c;
    for (;;) {
        line.clear();
        while ((c = fgetc(stdin)) != EOF && c != '\n') line += static_cast<char>(c);
        if (c == EOF && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            words.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (words.size() == 1 && words[0] == "quit") break;
        int rc = run(words);
        out("@end\t%d\n", rc);
        fflush(stdout);
    }
    return OK;
}

}  // namespace

int main(int argc, char **argv) {
    if (const char *exe = getenv("QDRIVE_EXE")) targetExe = exe;
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 1 && words[0] == "serve") return serve();
    int rc = run(words);
    fflush(stdout);
    return rc;
}
