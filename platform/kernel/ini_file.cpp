/*
 * Splits the text into lines, then indexes each section header and the key lines below it, with
 * names held as views and values as offsets into that same text. Lookups scan the index in file
 * order, so the first match wins. Edits splice bytes_ through replace() or removeLines(), and both
 * parse again at once because the old views and offsets no longer fit the changed bytes. Views
 * handed out by value() and keys() point into bytes_ too, so they hold only until the next edit.
 */
#include "platform/kernel/ini_file.h"

#include <algorithm>

#include "platform/kernel/codepage.h"
#include "platform/kernel/text.h"

namespace layer {

namespace {

// The explicit length 3 keeps the NUL in the set; taken as a C string the literal would end before
// it.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// A lone lead byte at the end of a section name would swallow the ']'
// after it.
bool EndsInLoneLeadByte(std::string_view s) {
    // s must not be empty, or size() - 1 wraps; IsStorableSection tests that first. A cut that
    // fits just before the last byte means this byte starts a character instead of trailing one.
    size_t fit = text::FitText(s, s.size() - 1);
    return fit == s.size() - 1 && cp932::IsLeadByte(static_cast<unsigned char>(s.back()));
}

}  // namespace

bool IniFile::Name::is(std::string_view other, size_t otherHash) const {
    return hash == otherHash && text::CompareNoCase(text, other) == 0;
}

IniFile::IniFile(std::string bytes) : bytes_(std::move(bytes)) { parse(); }

void IniFile::parse() {
    lines_.clear();
    sections_.clear();
    for (size_t begin = 0; begin < bytes_.size();) {
        size_t lf = bytes_.find('\n', begin);
        Line line{begin, lf == std::string::npos ? bytes_.size() : lf, lf == std::string::npos ? bytes_.size() : lf + 1};
        // For "a=1\r\n" at offset 0, lf is 4, end becomes 3 and next is 5. The test against begin
        // keeps an empty line from looking at the byte before it.
        if (lf != std::string::npos && line.end > begin && bytes_[line.end - 1] == '\r') --line.end;
        lines_.push_back(line);
        begin = line.next;
    }
    std::string_view all(bytes_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view text = text::TrimBlanks(all.substr(lines_[i].begin, lines_[i].end - lines_[i].begin));
        if (!text.empty() && text[0] == '[') {
            if (!sections_.empty()) sections_.back().end = i;
            std::string_view name = text.substr(1);
            // Without a ']' the whole rest of the line is the name; text after a ']' is ignored.
            name = text::TrimBlanks(name.substr(0, text::FindChar(name, ']')));
            sections_.push_back({{name, text::HashNoCase(name)}, i, lines_.size(), {}});
            continue;
        }
        // Key lines above the first header are not indexed, yet their bytes stay in the file.
        if (sections_.empty() || text.empty() || text[0] == ';') continue;
        // '=' is below the trail byte range, so a plain search is safe.
        size_t eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view name = text::TrimBlanks(text.substr(0, eq));
        if (name.empty()) continue;
        std::string_view value = text::TrimBlanks(text.substr(eq + 1));
        // Needs value to still point into bytes_. In "[a]\r\nk = 5" the value spans offsets 9 to
        // 10.
        size_t valueBegin = static_cast<size_t>(value.data() - all.data());
        Section& section = sections_.back();
        section.keys.push_back({i, {name, text::HashNoCase(name)}, valueBegin, valueBegin + value.size()});
    }
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    name = text::TrimBlanks(name);
    size_t hash = text::HashNoCase(name);
    for (const Section& s : sections_) {
        if (s.name.is(name, hash)) return &s;
    }
    return nullptr;
}

const IniFile::KeyLine* IniFile::findKey(const Section& section, std::string_view name) const {
    name = text::TrimBlanks(name);
    size_t hash = text::HashNoCase(name);
    for (const KeyLine& k : section.keys) {
        if (k.name.is(name, hash)) return &k;
    }
    return nullptr;
}

std::optional<std::string_view> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    const KeyLine* k = s ? findKey(*s, key) : nullptr;
    if (!k) return std::nullopt;
    std::string_view v = std::string_view(bytes_).substr(k->valueBegin, k->valueEnd - k->valueBegin);
    // The size test leaves a lone quote as it is. Only one pair goes, and blanks inside it stay.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

std::optional<std::vector<std::string_view>> IniFile::keys(std::string_view section) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    std::vector<std::string_view> names;
    for (const KeyLine& k : s->keys) {
        // Keeps a key only where it is the first of its name: a, B, A gives a, B.
        if (findKey(*s, k.name.text) == &k) names.push_back(k.name.text);
    }
    return names;
}

bool IniFile::IsStorableSection(std::string_view section) {
    std::string_view name = text::TrimBlanks(section);
    // ']' can be a Shift-JIS trail byte, so a plain byte search could reject a valid name.
    return !name.empty() && !HasLineBreakOrNul(name) && text::FindChar(name, ']') == std::string_view::npos &&
           !EndsInLoneLeadByte(name);
}

bool IniFile::IsStorableKey(std::string_view key) {
    std::string_view name = text::TrimBlanks(key);
    // A leading '[' would be parsed back as a header, and a leading ';' as a comment.
    return !name.empty() && !HasLineBreakOrNul(name) && name.find('=') == std::string_view::npos &&
           name[0] != '[' && name[0] != ';';
}

bool IniFile::IsStorableValue(std::string_view value) { return !HasLineBreakOrNul(value); }

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsStorableSection(section) || !IsStorableKey(key) || !IsStorableValue(value)) return false;
    std::string_view sectionName = text::TrimBlanks(section);
    std::string_view keyName = text::TrimBlanks(key);
    std::string keyLine = std::string(keyName) + '=' + std::string(value) + "\r\n";
    // s and k point into sections_, which replace() rebuilds, so neither may be used after it.
    const Section* s = findSection(sectionName);
    if (!s) {
        std::string added = !bytes_.empty() && bytes_.back() != '\n' ? "\r\n" : "";
        added += '[' + std::string(sectionName) + "]\r\n" + keyLine;
        replace(bytes_.size(), bytes_.size(), added);
    } else if (const KeyLine* k = findKey(*s, keyName)) {
        // Blanks around the value survive but its quotes are replaced: k = "5" set to 7 becomes k
        // = 7.
        replace(k->valueBegin, k->valueEnd, value);
    } else {
        // Blank lines and comments after the last key stay below the new one.
        const Line& after = lines_[s->keys.empty() ? s->header : s->keys.back().line];
        // The last line of a file may lack its line end.
        bool ended = after.next > after.end && bytes_[after.next - 1] == '\n';
        replace(after.next, after.next, (ended ? "" : "\r\n") + keyLine);
    }
    return true;
}

void IniFile::removeKey(std::string_view section, std::string_view key) {
    const Section* s = findSection(section);
    if (!s) return;
    std::string_view name = text::TrimBlanks(key);
    size_t hash = text::HashNoCase(name);
    std::vector<size_t> doomed;
    for (const KeyLine& k : s->keys) {
        // Collects duplicates as well, since a later one would otherwise become the key's value.
        if (k.name.is(name, hash)) doomed.push_back(k.line);
    }
    removeLines(doomed);
}

void IniFile::removeSection(std::string_view section) {
    std::string_view name = text::TrimBlanks(section);
    size_t hash = text::HashNoCase(name);
    std::vector<size_t> doomed;
    for (const Section& s : sections_) {
        if (!s.name.is(name, hash)) continue;
        for (size_t i = s.header; i < s.end; ++i) doomed.push_back(i);
    }
    removeLines(doomed);
}

void IniFile::replace(size_t begin, size_t end, std::string_view with) {
    bytes_.replace(begin, end - begin, with);
    parse();
}

// The indices must ascend without repeats, because from only moves forward and begin - from would
// wrap. With three 5-byte lines, removing index 1 keeps bytes 0 to 5, then everything from 10.
void IniFile::removeLines(const std::vector<size_t>& lines) {
    if (lines.empty()) return;
    std::string kept;
    kept.reserve(bytes_.size());
    size_t from = 0;
    for (size_t i : lines) {  // in file order
        kept.append(bytes_, from, lines_[i].begin - from);
        from = lines_[i].next;
    }
    kept.append(bytes_, from);
    bytes_ = std::move(kept);
    parse();
}

}  // namespace layer
