// WinHelp and its viewer: a topic of a help file, found by context number,
// in a window of the layer's own; one viewer at a time.
//
// A help file is UTF-8 text. A line "@topic <context> <title>" starts a
// topic; the lines after it, up to the next topic, are its text, shown as
// they are and wrapped to the viewer's width. Lines before the first topic
// are notes for the file's editor. The first topic of a context counts.
//
// A bare file name is looked for, without regard to ASCII case, in the
// Windows directory, then next to the running program (where the build puts
// the program's help), then in the program's data directory of an
// installation (PETAL_DATA_FROM_BIN: the way from the program's directory to
// it, "../share/petal"). A name with a drive or a backslash is a DOS path.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/monitor.h"

namespace layer::user {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxHelpFile = 1 << 20;
constexpr int kCloseId = IDCANCEL;
constexpr int kPad = 8;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kLineHeight = 16;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr std::string_view kTopicMark = "@topic";

struct Topic {
    std::string title;  // Shift-JIS
    std::string text;   // Shift-JIS
};

struct ViewerData : ControlData {
    Topic topic;
    int scroll = 0;  // pixels of the text above the visible part
    int textHeight = 0;
};

std::optional<fs::path> FindIn(const fs::path& dir, const std::string& utf8Name) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (text::SameHostNameNoCase(e.path().filename().string(), utf8Name) && e.is_regular_file(ec)) return e.path();
    return std::nullopt;
}

fs::path ExecutableDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::optional<fs::path> LocateHelpFile(LPCSTR name) {
    if (!name || !*name) return std::nullopt;
    if (!dos::IsBareName(name)) {
        std::optional<std::string> host = dos::HostPath(name);
        if (host) return fs::path(*host);
        return std::nullopt;
    }
    std::string utf8 = cp932::ToUtf8(name);
    fs::path program = ExecutableDirectory();
    fs::path installed = program.empty() ? fs::path() : program / PETAL_DATA_FROM_BIN;
    for (const fs::path& dir : {fs::path(dos::WindowsDirectory()), program, installed}) {
        if (dir.empty()) continue;
        if (std::optional<fs::path> found = FindIn(dir, utf8)) return found;
    }
    return std::nullopt;
}

std::optional<std::string> ReadHelpFile(const fs::path& file) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxHelpFile) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "@topic 9000 Title": the context and the title, or nothing for any other line.
std::optional<std::pair<DWORD, std::string>> TopicHeader(const std::string& line) {
    if (line.compare(0, kTopicMark.size(), kTopicMark) != 0) return std::nullopt;
    std::istringstream words(line.substr(kTopicMark.size()));
    std::string number;
    words >> number;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (number.empty() || number.size() > 10 || !std::all_of(number.begin(), number.end(), digit)) return std::nullopt;
    unsigned long long context = std::stoull(number);
    if (context > 0xFFFFFFFFull) return std::nullopt;
    std::string title;
    std::getline(words >> std::ws, title);
    return std::make_pair(static_cast<DWORD>(context), title);
}

std::optional<Topic> FindTopic(const std::string& file, DWORD context) {
    std::istringstream in(file);
    std::string line;
    std::optional<Topic> topic;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto header = TopicHeader(line)) {
            if (topic) break;
            if (header->first == context) topic = Topic{header->second, {}};
            continue;
        }
        if (topic) lines.push_back(line);
    }
    if (!topic) return std::nullopt;
    // Blank lines around the text are the file's layout, not the topic's.
    auto blank = [](const std::string& l) { return l.find_first_not_of(" \t") == std::string::npos; };
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    auto first = std::find_if_not(lines.begin(), lines.end(), blank);
    std::string text;
    for (auto it = first; it != lines.end(); ++it) text += (it == first ? "" : "\n") + *it;
    return Topic{cp932::FromUtf8(topic->title), cp932::FromUtf8(text)};
}

HWND FindViewer() {
    WindowManager& wm = WindowManager::current();
    for (HWND h : wm.topLevels()) {
        Window* w = wm.find(h);
        if (w && w->cls && w->cls->proc == HelpViewerProc && !w->destroying) return h;
    }
    return 0;
}

ViewerData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<ViewerData>();
    return static_cast<ViewerData&>(*w.control);
}

int ViewerWidth(const Rect& monitor) { return std::min(560, monitor.width() - 2 * kPad); }

// The text's area in the client: below the title and its rule, above the close button.
RECT TextArea(HWND viewer) {
    RECT r;
    GetClientRect(viewer, &r);
    return RECT{static_cast<int16_t>(kPad), static_cast<int16_t>(kPad + kLineHeight + kPad),
                static_cast<int16_t>(r.right - kPad), static_cast<int16_t>(r.bottom - kButtonHeight - 2 * kPad)};
}

int MeasureText(const std::string& text, int width) {
    RECT r{0, 0, static_cast<int16_t>(width), 0};
    HDC hdc = GetDC(0);
    if (!hdc) return 0;
    DrawText(hdc, text.c_str(), -1, &r, kTextFormat | DT_CALCRECT);
    ReleaseDC(0, hdc);
    return r.bottom - r.top;
}

int MostScroll(HWND viewer, const ViewerData& d) {
    RECT area = TextArea(viewer);
    return std::max(0, d.textHeight - (area.bottom - area.top));
}

// The bar's position is in lines; the last may be a part of one.
void UpdateScrollBar(HWND viewer, const ViewerData& d) {
    int lines = (MostScroll(viewer, d) + kLineHeight - 1) / kLineHeight;
    SetScrollRange(viewer, SB_VERT, 0, lines, FALSE);
    SetScrollPos(viewer, SB_VERT, (d.scroll + kLineHeight - 1) / kLineHeight, TRUE);
}

// Sizes the viewer to its topic, as far as the monitor allows, centred on
// it. A text taller than that scrolls, with the viewer's scroll bar beside it.
void Layout(HWND viewer, const Rect& monitor) {
    Window* w = FindWindow(viewer);
    if (!w) return;
    ViewerData& d = DataOf(*w);
    SetScrollRange(viewer, SB_VERT, 0, 0, FALSE);
    Rect in = WindowManager::current().insets(*w);
    int width = ViewerWidth(monitor);
    d.textHeight = MeasureText(d.topic.text, width - in.left - in.right - 2 * kPad);
    int fixed = in.top + in.bottom + kPad + kLineHeight + kPad + kPad + kButtonHeight + kPad;
    // A text taller than the monitor allows shows whole lines.
    int room = std::max(kLineHeight, (monitor.height() - 2 * kPad - fixed) / kLineHeight * kLineHeight);
    if (d.textHeight > room) {
        SetScrollRange(viewer, SB_VERT, 0, 1, FALSE);
        in = WindowManager::current().insets(*w);
        d.textHeight = MeasureText(d.topic.text, width - in.left - in.right - 2 * kPad);
    }
    int height = fixed + std::min(d.textHeight, room);
    d.scroll = 0;
    MoveWindow(viewer, monitor.left + (monitor.width() - width) / 2, monitor.top + (monitor.height() - height) / 2,
               width, height, TRUE);
    RECT client;
    GetClientRect(viewer, &client);
    HWND close = GetDlgItem(viewer, kCloseId);
    MoveWindow(close, client.right - kPad - kButtonWidth, client.bottom - kPad - kButtonHeight, kButtonWidth,
               kButtonHeight, TRUE);
    if ((w = FindWindow(viewer))) UpdateScrollBar(viewer, DataOf(*w));
    InvalidateRect(viewer, nullptr, TRUE);
}

void Scroll(HWND viewer, int to) {
    Window* w = FindWindow(viewer);
    if (!w) return;
    ViewerData& d = DataOf(*w);
    to = std::clamp(to, 0, MostScroll(viewer, d));
    if (to == d.scroll) return;
    d.scroll = to;
    SetScrollPos(viewer, SB_VERT, (d.scroll + kLineHeight - 1) / kLineHeight, TRUE);
    InvalidateRect(viewer, nullptr, TRUE);
    InvalidateRect(GetDlgItem(viewer, kCloseId), nullptr, TRUE);
}

void Paint(HWND viewer) {
    Window* w = FindWindow(viewer);
    if (!w) return;
    ViewerData& d = DataOf(*w);
    PaintScope paint(viewer);
    if (!paint) return;
    HDC hdc = paint.dc();
    const RECT& client = paint.client();
    RECT area = TextArea(viewer);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, kText);
    // The text first, shifted by the scroll; then the title band over what
    // scrolled above the text's area.
    RECT text{area.left, static_cast<int16_t>(area.top - d.scroll), area.right, area.bottom};
    DrawText(hdc, d.topic.text.c_str(), -1, &text, kTextFormat);
    FillSolid(hdc, RECT{0, 0, client.right, area.top}, kFace);
    RECT title{area.left, static_cast<int16_t>(kPad), area.right, static_cast<int16_t>(kPad + kLineHeight)};
    DrawText(hdc, d.topic.title.c_str(), -1, &title, DT_SINGLELINE | DT_NOPREFIX);
    FillSolid(hdc,
              RECT{area.left, static_cast<int16_t>(area.top - kPad / 2), area.right,
                   static_cast<int16_t>(area.top - kPad / 2 + 1)},
              kText);
}

HWND CreateViewer(const Rect& monitor) {
    HWND viewer = CreateWindowEx(WS_EX_DLGMODALFRAME, kHelpViewerClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                 ViewerWidth(monitor), 200, 0, 0, 0, nullptr);
    if (!viewer) return 0;
    if (!CreateWindow("button", "閉じる", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, kButtonWidth, kButtonHeight,
                      viewer, kCloseId, 0, nullptr)) {
        DestroyWindow(viewer);
        return 0;
    }
    return viewer;
}

// Scrolls the text as the scroll bar's code says: a line, a page, to the
// line the thumb is at, to the top or to the bottom.
void ScrollText(HWND hwnd, WPARAM code, int thumbLine) {
    Window* w = FindWindow(hwnd);
    int scroll = w ? DataOf(*w).scroll : 0;
    RECT area = TextArea(hwnd);
    int page = std::max(kLineHeight, area.bottom - area.top - kLineHeight);
    switch (code) {
        case SB_LINEUP: Scroll(hwnd, scroll - kLineHeight); break;
        case SB_LINEDOWN: Scroll(hwnd, scroll + kLineHeight); break;
        case SB_PAGEUP: Scroll(hwnd, scroll - page); break;
        case SB_PAGEDOWN: Scroll(hwnd, scroll + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: Scroll(hwnd, thumbLine * kLineHeight); break;
        case SB_TOP: Scroll(hwnd, 0); break;
        case SB_BOTTOM: Scroll(hwnd, 0x7FFF); break;
        default: break;
    }
}

}  // namespace

LRESULT HelpViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(hwnd); return 0;
        case WM_COMMAND:
            if (wParam == kCloseId) DestroyWindow(hwnd);
            return 0;
        case WM_VSCROLL: ScrollText(hwnd, wParam, static_cast<int16_t>(LOWORD(lParam))); return 0;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_ESCAPE:
                case VK_RETURN: DestroyWindow(hwnd); return 0;
                case VK_UP: ScrollText(hwnd, SB_LINEUP, 0); return 0;
                case VK_DOWN: ScrollText(hwnd, SB_LINEDOWN, 0); return 0;
                case VK_PRIOR: ScrollText(hwnd, SB_PAGEUP, 0); return 0;
                case VK_NEXT: ScrollText(hwnd, SB_PAGEDOWN, 0); return 0;
                case VK_HOME: ScrollText(hwnd, SB_TOP, 0); return 0;
                case VK_END: ScrollText(hwnd, SB_BOTTOM, 0); return 0;
                default: return DefWindowProc(hwnd, message, wParam, lParam);
            }
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace layer::user

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
    using namespace layer::user;
    switch (command) {
        case HELP_QUIT:
            if (HWND viewer = FindViewer()) DestroyWindow(viewer);
            return TRUE;
        case HELP_CONTEXT: {
            std::optional<fs::path> file = LocateHelpFile(helpFile);
            std::optional<std::string> bytes = file ? ReadHelpFile(*file) : std::nullopt;
            std::optional<Topic> topic = bytes ? FindTopic(*bytes, data) : std::nullopt;
            if (!topic) return FALSE;
            // On the monitor of the window that asks, or the pointer's.
            const layer::Rect monitor = MonitorArea(hwnd);
            HWND viewer = FindViewer();
            if (!viewer) viewer = CreateViewer(monitor);
            Window* w = FindWindow(viewer);
            if (!w) return FALSE;
            ViewerData& d = DataOf(*w);
            d.topic = std::move(*topic);
            std::string caption = std::string(helpFile) + " - ヘルプ";
            SetWindowText(viewer, caption.c_str());
            Layout(viewer, monitor);
            ShowWindow(viewer, SW_SHOWNORMAL);
            SetActiveWindow(viewer);
            return TRUE;
        }
        default: return FALSE;
    }
}
