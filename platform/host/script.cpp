/*
 * Turns the text of a scenario script into a list of timed lines, or into an error that names the
 * bad line. ParseScript goes through the text line by line, takes the time and verb off each and
 * hands the rest of the word stream to a LineParser made for that line, which picks a method by
 * the verb and collects the ScriptLines it makes. These gather in one Script and are sorted by
 * time only at the end. The first bad line ends the parse, and nothing gathered before it is
 * returned.
 */
#include "platform/host/script.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/accounting.h"

namespace layer {

namespace {

// Changes only a to z and leaves other bytes alone, whatever the locale. Verbs, buttons and key
// names are compared in this form, so "click" and "CLICK" are the same.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool ParseButton(const std::string& name, MouseButton* button) {
    std::string n = UpperAscii(name);
    if (n == "LEFT")
        *button = MouseButton::Left;
    else if (n == "RIGHT")
        *button = MouseButton::Right;
    else if (n == "MIDDLE")
        *button = MouseButton::Middle;
    else
        return false;
    return true;
}

// Takes decimal digits with an optional minus before them: no plus sign, no spaces, no empty
// string. *out is written only on success.
bool ParseInt(const std::string& s, long* out) {
    if (s.empty()) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    long v = 0;
    for (; i < s.size(); ++i) {
        // The limit is tested before the multiplication, so v reaches at most 100000000 * 10 + 9 =
        // 1000000009, which fits a 32-bit long and the int that move() casts to.
        if (s[i] < '0' || s[i] > '9' || v > 100000000) return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = s[0] == '-' ? -v : v;
    return true;
}

constexpr long kMinScreen = 16;
constexpr long kMaxScreen = 8192;

// Walks the values of Resource up to Count, so a kind added before Count is accepted here without
// a change. Unlike verbs and keys, the name must match in case too.
bool IsFaultKind(const std::string& kind) {
    for (size_t i = 0; i < static_cast<size_t>(Resource::Count); ++i)
        if (kind == Accounting::name(static_cast<Resource>(i))) return true;
    return false;
}

HostEvent Key(WORD vk, bool down) {
    HostEvent e;
    e.type = down ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
    e.vk = vk;
    return e;
}

}  // namespace

// Splits at the first small x: "800x600" gives 800 and 600, while "800x600x2" is refused because
// "600x2" is no number. The outputs are written only when both sides pass.
bool ParseScreenSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !ParseInt(text.substr(0, x), &w) || !ParseInt(text.substr(x + 1), &h) ||
        w < kMinScreen || h < kMinScreen || w > kMaxScreen || h > kMaxScreen)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

WORD KeyFromName(const std::string& name) {
    static const std::map<std::string, WORD> keys = {
        {"BACK", VK_BACK},     {"BACKSPACE", VK_BACK}, {"TAB", VK_TAB},         {"RETURN", VK_RETURN},
        {"ENTER", VK_RETURN},  {"SHIFT", VK_SHIFT},    {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},
        {"ALT", VK_MENU},      {"MENU", VK_MENU},      {"ESCAPE", VK_ESCAPE},   {"ESC", VK_ESCAPE},
        {"SPACE", VK_SPACE},   {"PRIOR", VK_PRIOR},    {"PAGEUP", VK_PRIOR},    {"NEXT", VK_NEXT},
        {"PAGEDOWN", VK_NEXT}, {"END", VK_END},        {"HOME", VK_HOME},       {"LEFT", VK_LEFT},
        {"UP", VK_UP},         {"RIGHT", VK_RIGHT},    {"DOWN", VK_DOWN},       {"INSERT", VK_INSERT},
        {"DELETE", VK_DELETE},
    };
    std::string n = UpperAscii(name);
    auto it = keys.find(n);
    if (it != keys.end()) return it->second;
    // The virtual key of a letter or digit is its upper-case ASCII code. A lone "F" is taken here
    // as the letter, before the function keys are tried.
    if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9'))) return static_cast<WORD>(n[0]);
    if (n.size() >= 2 && n[0] == 'F') {
        long f = 0;
        // The codes of the function keys follow one another: "F10" gives VK_F1 + 9, while "F0" and
        // "F13" fall through to 0.
        if (ParseInt(n.substr(1), &f) && f >= 1 && f <= 12) return static_cast<WORD>(VK_F1 + f - 1);
    }
    return 0;
}

namespace {

// The arguments of one line after its time and verb, and the lines of the
// script they make: a line of input may make several events (a click is a
// press and a release, a key with Alt held four).
class LineParser {
public:
    // Keeps a reference to the stream, which must outlive the parser and stand just after the
    // verb. The time goes into base_, which each line made starts from as a copy.
    LineParser(std::istringstream& words, uint64_t time) : words_(words) { base_.time = time; }

    // False, saying why, when the verb is unknown or its arguments wrong.
    bool parse(const std::string& verb) {
        std::string v = UpperAscii(verb);
        if (v == "MOVE") return move();
        if (v == "DOWN" || v == "UP" || v == "CLICK") return button(v, verb);
        if (v == "KEY" || v == "KEYDOWN" || v == "KEYUP") return key(v);
        if (v == "CHAR") return typed();
        if (v == "COUNTERS") return command(ScriptLine::Kind::Counters);
        if (v == "FAIL") return fault();
        if (v == "SNAPSHOT") return snapshot();
        if (v == "DEACTIVATE") return event(HostEvent::Type::FocusLost);
        if (v == "ACTIVATE") return event(HostEvent::Type::FocusGained);
        if (v == "CLOSE") return event(HostEvent::Type::Close);
        if (v == "SCREEN") return screen();
        return wrong("unknown command " + verb);
    }

    // Not const, so that ParseScript can move the lines out.
    std::vector<ScriptLine>& made() { return made_; }
    const std::string& why() const { return why_; }

private:
    bool wrong(std::string why) {
        why_ = std::move(why);
        return false;
    }

    void add(HostEvent e) {
        ScriptLine l = base_;
        l.event = std::move(e);
        made_.push_back(std::move(l));
    }

    bool event(HostEvent::Type type) {
        HostEvent e;
        e.type = type;
        add(e);
        return true;
    }

    bool move() {
        std::string xs, ys;
        words_ >> xs >> ys;
        long x = 0, y = 0;
        if (!ParseInt(xs, &x) || !ParseInt(ys, &y)) return wrong("move X Y");
        HostEvent e;
        e.type = HostEvent::Type::MouseMove;
        e.x = static_cast<int>(x);
        e.y = static_cast<int>(y);
        add(e);
        return true;
    }

    // v, in upper case, decides what is made; verb is the script's own spelling, for the message.
    bool button(const std::string& v, const std::string& verb) {
        std::string b;
        words_ >> b;
        HostEvent e;
        if (!ParseButton(b, &e.button)) return wrong(verb + " left|right|middle");
        // The button acts where the cursor is; the host fills in the place.
        e.x = -1;
        e.y = -1;
        // A click passes both this test and the next, giving a press and then a release at the
        // same time.
        if (v != "UP") {
            e.type = HostEvent::Type::ButtonDown;
            add(e);
        }
        if (v != "DOWN") {
            e.type = HostEvent::Type::ButtonUp;
            add(e);
        }
        return true;
    }

    // NAME, or NAME+NAME...: the first keys held down around the last.
    bool key(const std::string& v) {
        std::string combo;
        words_ >> combo;
        std::vector<WORD> vks;
        std::istringstream parts(combo);
        std::string part;
        while (std::getline(parts, part, '+')) {
            WORD vk = KeyFromName(part);
            // An empty part, as in "+A" or "CTRL++A", names no key and is refused here as well.
            if (vk == 0) return wrong("unknown key " + part);
            vks.push_back(vk);
        }
        if (vks.empty()) return wrong("key NAME");
        if (v != "KEYUP")
            for (WORD vk : vks) add(Key(vk, true));
        // Released in reverse order, so the held keys outlast the last one: "key ALT+F4" gives Alt
        // down, F4 down, F4 up, Alt up.
        if (v != "KEYDOWN")
            for (auto it = vks.rbegin(); it != vks.rend(); ++it) add(Key(*it, false));
        return true;
    }

    bool screen() {
        std::string size;
        words_ >> size;
        HostEvent e;
        e.type = HostEvent::Type::DisplayChanged;
        if (!ParseScreenSize(size, &e.x, &e.y)) return wrong("screen WxH, each from 16 to 8192");
        add(e);
        return true;
    }

    bool typed() {
        std::string rest;
        // Takes the rest of the line instead of a word, so the text may hold spaces. Only the one
        // space after the verb is dropped: with two, the text begins with a space.
        std::getline(words_, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (rest.empty()) return wrong("char TEXT");
        HostEvent e;
        e.type = HostEvent::Type::Text;
        e.text = rest;
        add(e);
        return true;
    }

    bool command(ScriptLine::Kind kind) {
        ScriptLine l = base_;
        l.kind = kind;
        made_.push_back(std::move(l));
        return true;
    }

    bool fault() {
        ScriptLine l = base_;
        l.kind = ScriptLine::Kind::Fail;
        std::string n;
        words_ >> l.fault >> n;
        // The count starts at 1, the very next allocation of that kind, so 0 and negative numbers
        // are refused.
        if (!IsFaultKind(l.fault) || !ParseInt(n, &l.count) || l.count < 1) return wrong("fail KIND N");
        made_.push_back(std::move(l));
        return true;
    }

    bool snapshot() {
        ScriptLine l = base_;
        l.kind = ScriptLine::Kind::Snapshot;
        // Read up to the next white space, so the file's name cannot contain any.
        words_ >> l.file;
        if (l.file.empty()) return wrong("snapshot FILE.bmp");
        made_.push_back(std::move(l));
        return true;
    }

    std::istringstream& words_;
    ScriptLine base_;
    std::vector<ScriptLine> made_;
    std::string why_;
};

}  // namespace

std::optional<Script> ParseScript(const std::string& text, std::string* error) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures number by reference, so the message has the line being read at the time of the
    // call. Blank lines and comments are counted too, which keeps it equal to an editor's line
    // number.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        // Without this, a script with CRLF line ends would give "char" a carriage return at the
        // end of its text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream words(line.substr(start));
        std::string timeText, verb;
        words >> timeText >> verb;
        long t = 0;
        // ParseInt lets a minus through, so the sign is checked here, before the cast to unsigned
        // would make a huge time of it.
        if (!ParseInt(timeText, &t) || t < 0) return fail("a line starts with its time in milliseconds");
        LineParser parser(words, static_cast<uint64_t>(t));
        if (!parser.parse(verb)) return fail(parser.why());
        for (ScriptLine& l : parser.made()) script.lines.push_back(std::move(l));
        // Lines may be written in any order of time, so the last one read need not be the latest.
        script.lastTime = std::max(script.lastTime, static_cast<uint64_t>(t));
    }
    // In time order; at the same time input first, snapshots and faults after it.
    std::stable_sort(script.lines.begin(), script.lines.end(), [](const ScriptLine& a, const ScriptLine& b) {
        if (a.time != b.time) return a.time < b.time;
        // Two inputs of one time compare equal, as do two lines of other kinds, and the stable
        // sort leaves them as written. A click's press and release depend on that.
        return a.kind == ScriptLine::Kind::Input && b.kind != ScriptLine::Kind::Input;
    });
    return script;
}

}  // namespace layer
