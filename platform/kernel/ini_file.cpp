/*
 * Reads an INI text held in memory, answers lookups in Shift-JIS and applies edits so that
 * untouched lines come back byte for byte. The constructor's parse settles the encoding first,
 * because how a line is read depends on it, then cuts the text into a chain of lines with sections
 * and keys that refer to them by position. Lookups go through indexes of case-folded names. Edits
 * add lines or mark them removed, keep the indexes in step and raise revision_; bytes() walks the
 * chain to give the file again.
 */
#include "platform/kernel/ini_file.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/text.h"

namespace layer {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// The explicit length 3 keeps the NUL in the set; as a plain literal the set would end before it.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// A lone lead byte at the end of a section name would swallow the ']'
// after it.
bool EndsInLoneLeadByte(std::string_view s) {
    // Needs a non-empty text, or size() - 1 would wrap round; IsStorableSection tests for that
    // first.
    size_t fit = text::FitText(s, s.size() - 1);
    return fit == s.size() - 1 && cp932::IsLeadByte(static_cast<unsigned char>(s.back()));
}

bool IsAscii(std::string_view s) {
    // The bytes are ORed together, so one byte of 0x80 or more is enough to set the top bit. An
    // empty text counts as ASCII.
    unsigned char high = 0;
    for (char c : s) high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

// UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool IsUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t trail = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the first trail byte
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms of characters
        // below 0x80.
        if (c >= 0xC2 && c <= 0xDF) {
            trail = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            trail = 2;
            // The first trail byte carries the limits: E0 80 80 would be an overlong U+0000, and
            // ED A0 80 would be the surrogate U+D800.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            trail = 3;
            // Likewise F0 80 80 80 would be overlong, and F4 90 80 80 would be U+110000, one past
            // the last character.
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A character cut off by the end of the text is refused: with trail 2 and two bytes left,
        // 2 <= 2 fails it before s[i + k] could pass the end.
        if (s.size() - i <= trail) return false;
        for (size_t k = 1; k <= trail; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if (t < (k == 1 ? low : 0x80) || t > (k == 1 ? high : 0xBF)) return false;
        }
        i += trail + 1;
    }
    return true;
}

// Single bytes and lead and trail bytes as code page 932 pairs them; the
// single bytes it leaves undefined (0x80, 0xA0, 0xFD to 0xFF) are not
// Shift-JIS.
bool IsShiftJis(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // 0xA1 to 0xDF are the half-width katakana, one byte each.
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        if (!cp932::IsLeadByte(c) || i + 1 == s.size()) return false;
        // Steps over the trail byte here, so that the loop does not judge it as a character of its
        // own.
        unsigned char t = static_cast<unsigned char>(s[++i]);
        if (!cp932::IsTrailByte(t)) return false;
    }
    return true;
}

// The UTF-8 form of a Shift-JIS text, when it reads back as the same bytes.
std::optional<std::string> AsUtf8(std::string_view sjis) {
    if (IsAscii(sjis)) return std::string(sjis);
    std::string utf8 = cp932::ToUtf8(sjis);
    // Bytes that are not Shift-JIS turn into U+FFFD and do not come back as they were. Giving
    // nothing lets set() refuse the text rather than store another one.
    if (cp932::FromUtf8(utf8) != sjis) return std::nullopt;
    return utf8;
}

// Which encoding a file's text is in. A text that is valid UTF-8 and holds a
// character beyond ASCII is taken for UTF-8 first: Shift-JIS text is hardly
// ever valid UTF-8 (its usual lead bytes, 0x81 to 0x9F, cannot start a UTF-8
// character), while UTF-8 Japanese is often valid Shift-JIS by chance.
// ASCII alone is both, and stays as it is.
IniFile::Encoding EncodingOf(std::string_view text, bool byteOrderMark) {
    if (IsAscii(text) && !byteOrderMark) return IniFile::Encoding::ShiftJis;
    if (IsUtf8(text)) return IniFile::Encoding::Utf8;
    if (!byteOrderMark && IsShiftJis(text)) return IniFile::Encoding::ShiftJis;
    // No single encoding fits the whole text, so readsAsUtf8 decides line by line. A text with a
    // byte order mark that is not valid UTF-8 ends here too, even if it would pass as Shift-JIS.
    return IniFile::Encoding::Mixed;
}

// The bytes of a value as they read back: blanks around it dropped, then
// enclosing double quotes.
std::string_view AsRead(std::string_view value) {
    value = text::TrimBlanks(value);
    // The size test keeps a lone quote from serving as both ends. One pair is dropped, and blanks
    // inside it stay: "\" a \"" without its escapes reads as a with a blank on either side.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

// Lookup names must be folded just as the indexed names are, or a name that differs in case or
// outer blanks would not be found.
std::string Folded(std::string_view name) { return text::FoldCase(text::TrimBlanks(name)); }

}  // namespace

// bytes_ must be in place before the parse and stay unchanged after it, since the lines are views
// into it.
IniFile::IniFile(std::string bytes) : bytes_(std::move(bytes)) { parse(); }

void IniFile::parse() {
    std::string_view all(bytes_);
    bool byteOrderMark = all.starts_with(kByteOrderMark);
    bomBytes_ = byteOrderMark ? kByteOrderMark.size() : 0;
    encoding_ = EncodingOf(all.substr(bomBytes_), byteOrderMark);
    // Settles the encoding of lines added later. A mixed file with a byte order mark gets UTF-8
    // lines, one without it Shift-JIS lines.
    writeUtf8_ = encoding_ == Encoding::Utf8 || byteOrderMark;
    for (size_t begin = bomBytes_; begin < all.size();) {
        size_t lf = all.find('\n', begin);
        size_t end = lf == std::string_view::npos ? all.size() : lf;
        size_t next = lf == std::string_view::npos ? all.size() : lf + 1;
        // For "a=1\r\n" the text is "a=1" and the ending "\r\n". Without a line feed the ending
        // stays empty, and a final '\r' belongs to the text.
        if (lf != std::string_view::npos && end > begin && all[end - 1] == '\r') --end;
        std::string_view text = all.substr(begin, end - begin);
        bool utf8 = encoding_ == Encoding::Utf8 || readsAsUtf8(text);
        auto index = static_cast<uint32_t>(lines_.size());
        lines_.push_back({text, all.substr(end, next - end), kEnd, utf8, false, false});
        if (last_ != kEnd) lines_[last_].next = index;
        if (first_ == kEnd) first_ = index;
        last_ = index;
        begin = next;

        std::string_view trimmed = text::TrimBlanks(text);
        if (!trimmed.empty() && trimmed[0] == '[') {
            std::string_view name = trimmed.substr(1);
            // In Shift-JIS the byte of ']' can be the trail byte of a character, which calls for
            // FindChar; in UTF-8 a plain search cannot hit inside one. Without a ']' the rest of
            // the line is the name.
            name = text::TrimBlanks(name.substr(0, utf8 ? name.find(']') : text::FindChar(name, ']')));
            size_t nameBegin = static_cast<size_t>(name.data() - text.data());
            lines_.back().header = true;
            // Sections of the same name share one entry, in file order: lookups take the first,
            // removeSection takes them all.
            sectionIndex_[text::FoldCase(shiftJis(lines_.back(), nameBegin, nameBegin + name.size()))].push_back(
                static_cast<uint32_t>(sections_.size()));
            sections_.emplace_back(index);
            continue;
        }
        // Lines before the first header belong to no section: they are written back but cannot be
        // looked up.
        if (!sections_.empty()) addKey(sections_.back(), index);
    }
}

bool IniFile::readsAsUtf8(std::string_view line) const {
    // An ASCII line reads the same either way, so it is not counted as UTF-8.
    return encoding_ == Encoding::Mixed && !IsAscii(line) && IsUtf8(line);
}

std::string IniFile::shiftJis(const Line& line, size_t begin, size_t end) const {
    std::string_view part = line.text.substr(begin, end - begin);
    return line.utf8 && !IsAscii(part) ? cp932::FromUtf8(part) : std::string(part);
}

// A line of key = value in the section, if the line is one.
void IniFile::addKey(Section& section, uint32_t line) {
    std::string_view text = lines_[line].text;
    std::string_view trimmed = text::TrimBlanks(text);
    if (trimmed.empty() || trimmed[0] == ';') return;
    // '=' is below the trail byte range, so a plain search is safe.
    size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view name = text::TrimBlanks(trimmed.substr(0, eq));
    if (name.empty()) return;
    std::string_view value = text::TrimBlanks(trimmed.substr(eq + 1));
    auto offset = [&](std::string_view part) { return static_cast<uint32_t>(part.data() - text.data()); };
    // Offsets count from the start of the untrimmed line, so that set() can splice a value in
    // place. "Key = 5" gives 0 and 3 for the name, 6 and 7 for the value.
    Key key{line,
            offset(name),
            offset(name) + static_cast<uint32_t>(name.size()),
            offset(value),
            offset(value) + static_cast<uint32_t>(value.size()),
            false};
    // Must come before the push_back below, as the size of keys is still the new key's position. A
    // section not yet indexed gets this entry when keyIndex runs.
    if (section.indexed) {
        section.index[text::FoldCase(shiftJis(lines_[line], key.nameBegin, key.nameEnd))].push_back(
            static_cast<uint32_t>(section.keys.size()));
    }
    section.keys.push_back(key);
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    auto it = sectionIndex_.find(Folded(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second.front()];
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

const IniFile::Index& IniFile::keyIndex(const Section& section) const {
    // Built on the first lookup in the section, even a const one; from then on addKey and
    // removeKey keep it up to date.
    if (!section.indexed) {
        for (uint32_t k = 0; k < section.keys.size(); ++k) {
            const Key& key = section.keys[k];
            if (!key.removed)
                section.index[text::FoldCase(shiftJis(lines_[key.line], key.nameBegin, key.nameEnd))].push_back(k);
        }
        section.indexed = true;
    }
    return section.index;
}

const IniFile::Key* IniFile::findKey(const Section& section, std::string_view name) const {
    const Index& index = keyIndex(section);
    auto it = index.find(Folded(name));
    // The first of several keys with one name gives the value. The pointer goes into section.keys
    // and does not outlast an added key.
    return it == index.end() ? nullptr : &section.keys[it->second.front()];
}

std::string IniFile::valueOf(const Key& key) const {
    const Line& line = lines_[key.line];
    std::string_view v = AsRead(line.text.substr(key.valueBegin, key.valueEnd - key.valueBegin));
    // AsRead returns a part of the line's own text, so the difference of the pointers is an offset
    // into it.
    size_t begin = static_cast<size_t>(v.data() - line.text.data());
    return shiftJis(line, begin, begin + v.size());
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    const Key* k = s ? findKey(*s, key) : nullptr;
    if (!k) return std::nullopt;
    return valueOf(*k);
}

std::optional<std::vector<std::string>> IniFile::keys(std::string_view section) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    std::vector<std::string> names;
    const Index& index = keyIndex(*s);
    for (uint32_t k = 0; k < s->keys.size(); ++k) {
        const Key& key = s->keys[k];
        if (key.removed) continue;
        std::string name = shiftJis(lines_[key.line], key.nameBegin, key.nameEnd);
        // Lists a repeated name once, at its first place: with A, B, a the index holds 0 and 2 for
        // the folded name, so position 2 is passed over.
        if (index.at(text::FoldCase(name)).front() == k) names.push_back(std::move(name));
    }
    return names;
}

bool IniFile::IsStorableSection(std::string_view section) {
    std::string_view name = text::TrimBlanks(section);
    return !name.empty() && !HasLineBreakOrNul(name) && text::FindChar(name, ']') == std::string_view::npos &&
           !EndsInLoneLeadByte(name);
}

bool IniFile::IsStorableKey(std::string_view key) {
    std::string_view name = text::TrimBlanks(key);
    // Each refused form would read back as something else: '=' would end the name early, a leading
    // '[' would make a header and a leading ';' a comment.
    return !name.empty() && !HasLineBreakOrNul(name) && name.find('=') == std::string_view::npos && name[0] != '[' &&
           name[0] != ';';
}

bool IniFile::IsStorableValue(std::string_view value) { return !HasLineBreakOrNul(value); }

// Lines hold views of these texts, so written_ must not move or drop its elements while the lines
// are in use.
std::string_view IniFile::keep(std::string text) { return written_.emplace_back(std::move(text)); }

uint32_t IniFile::insertLine(uint32_t after, std::string text, bool utf8) {
    auto index = static_cast<uint32_t>(lines_.size());
    lines_.push_back({keep(std::move(text)), kLineEnd, kEnd, utf8, false, false});
    // kEnd asks for the end of the file; if it is still kEnd after this, there are no lines yet
    // and the new one becomes the first.
    if (after == kEnd) after = last_;
    if (after == kEnd) {
        first_ = index;
    } else {
        // The last line of a file may lack its line end.
        if (lines_[after].ending.empty()) lines_[after].ending = kLineEnd;
        // Positions in lines_ follow the order of insertion and next alone gives the file's order.
        // The old successor must be copied before it is overwritten, or the rest of the chain is
        // lost.
        lines_[index].next = lines_[after].next;
        lines_[after].next = index;
    }
    if (after == last_) last_ = index;
    return index;
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsStorableSection(section) || !IsStorableKey(key) || !IsStorableValue(value)) return false;
    std::string_view sectionName = text::TrimBlanks(section);
    std::string_view keyName = text::TrimBlanks(key);
    Section* s = findSection(sectionName);
    if (const Key* found = s ? findKey(*s, keyName) : nullptr) {
        Key& k = s->keys[static_cast<size_t>(found - s->keys.data())];
        Line& line = lines_[k.line];
        // An equal value leaves the line and revision_ alone: setting 5 over "5" in quotes keeps
        // the quotes.
        if (valueOf(k) == AsRead(value)) return true;
        std::optional<std::string> written = line.utf8 ? AsUtf8(value) : std::string(value);
        if (!written) return false;
        std::string text =
            std::string(line.text.substr(0, k.valueBegin)) + *written + std::string(line.text.substr(k.valueEnd));
        // In a mixed file this Shift-JIS line would be taken for UTF-8 at the next read, so the
        // change is refused.
        if (!line.utf8 && readsAsUtf8(text)) return false;
        line.text = keep(std::move(text));
        // The value's offsets as a fresh read would take them: without its blanks.
        std::string_view stored = text::TrimBlanks(line.text.substr(k.valueBegin, written->size()));
        // Setting " 7 " in "Key = 5" gives "Key =  7 ", and the value's offsets go from 6 and 7 to
        // 7 and 8.
        k.valueBegin = static_cast<uint32_t>(stored.data() - line.text.data());
        k.valueEnd = k.valueBegin + static_cast<uint32_t>(stored.size());
        ++revision_;
        return true;
    }
    bool utf8 = writeUtf8_;
    auto written = [utf8](std::string_view text) { return utf8 ? AsUtf8(text) : std::string(text); };
    std::optional<std::string> keyText = written(keyName);
    std::optional<std::string> valueText = written(value);
    // An existing section needs no header; the empty string merely passes the test below.
    std::optional<std::string> sectionText = s ? std::string() : written(sectionName);
    if (!keyText || !valueText || !sectionText) return false;
    std::string keyLine = *keyText + '=' + *valueText;
    std::string headerLine = "[" + *sectionText + "]";
    // The last refusal comes before the first insertLine, so a set() that fails leaves the file as
    // it was.
    if (!utf8 && (readsAsUtf8(keyLine) || (!s && readsAsUtf8(headerLine)))) return false;
    if (!s) {
        uint32_t header = insertLine(kEnd, std::move(headerLine), utf8);
        lines_[header].header = true;
        sectionIndex_[text::FoldCase(sectionName)].push_back(static_cast<uint32_t>(sections_.size()));
        s = &sections_.emplace_back(header);
    }
    // Keys removed at the end of the section are gone from its index already.
    while (!s->keys.empty() && s->keys.back().removed) s->keys.pop_back();
    // A new key follows the section's last remaining key, or its header, so blank lines and
    // comments after that stay below it.
    uint32_t after = s->keys.empty() ? s->header : s->keys.back().line;
    addKey(*s, insertLine(after, std::move(keyLine), utf8));
    ++revision_;
    return true;
}

void IniFile::removeKey(std::string_view section, std::string_view key) {
    Section* s = findSection(section);
    if (!s) return;
    // The index must be complete here, or a key present in the section would not be found.
    keyIndex(*s);
    auto it = s->index.find(Folded(key));
    if (it == s->index.end()) return;
    // Every key of the name goes; otherwise a later duplicate would show up as the value.
    for (uint32_t k : it->second) {
        s->keys[k].removed = true;
        lines_[s->keys[k].line].removed = true;
    }
    s->index.erase(it);
    ++revision_;
}

void IniFile::removeSection(std::string_view section) {
    auto it = sectionIndex_.find(Folded(section));
    if (it == sectionIndex_.end()) return;
    for (uint32_t index : it->second) {
        uint32_t line = sections_[index].header;
        // The header is marked before the test, which would otherwise stop on it at once. Comments
        // and blank lines up to the next header go too, while the entry in sections_ stays so that
        // other positions hold.
        do {
            lines_[line].removed = true;
            line = lines_[line].next;
        } while (line != kEnd && !lines_[line].header);
    }
    sectionIndex_.erase(it);
    ++revision_;
}

std::string IniFile::bytes() const {
    std::string out;
    out.reserve(bytes_.size());
    out.append(bytes_, 0, bomBytes_);
    for (uint32_t line = first_; line != kEnd; line = lines_[line].next) {
        // Removed lines stay in the chain and are only passed over here, which keeps the links
        // through them intact.
        if (lines_[line].removed) continue;
        out.append(lines_[line].text);
        out.append(lines_[line].ending);
    }
    return out;
}

}  // namespace layer
