// An INI file as its lines plus an index of its sections and keys. Edits
// touch only the lines they change, each in time independent of the file's
// size; everything else (comments, blank lines, unknown keys, odd bytes,
// line ends) stays as it was, byte for byte.
//
// Names and values cross this interface in Shift-JIS, as the program knows
// them. A file written in UTF-8 (with or without a byte order mark) is read
// as UTF-8 and changed lines are written in UTF-8; a file in Shift-JIS stays
// Shift-JIS. A file that is neither as a whole is read line by line: a line
// that is UTF-8 (and not plain ASCII) as UTF-8, any other as Shift-JIS, and
// new lines go in Shift-JIS.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace layer {

class IniFile {
public:
    enum class Encoding { ShiftJis, Utf8, Mixed };

    explicit IniFile(std::string bytes = {});
    // The lines point into the bytes: a copy is made from the bytes.
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    Encoding encoding() const { return encoding_; }
    // The file as it is now.
    std::string bytes() const;
    // Goes up with every edit that changed the file.
    uint64_t revision() const { return revision_; }

    // The value of the first key line of that name in the first section of
    // that name: blanks around it dropped, enclosing double quotes removed.
    // A character that Shift-JIS has no form for reads as "?".
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The key names of the first section of that name, each once, in file
    // order; nothing when there is no such section.
    std::optional<std::vector<std::string>> keys(std::string_view section) const;

    // Whether a name or value can be stored so that it reads back the same
    // (after dropping blanks at its ends).
    static bool IsStorableSection(std::string_view section);
    static bool IsStorableKey(std::string_view key);
    static bool IsStorableValue(std::string_view value);

    // Replaces the value in the key's line, or adds the key after the last
    // key of its section, or adds the section at the end. A value that reads
    // back as the key reads already leaves the line as it is (so a UTF-8
    // value that Shift-JIS cannot spell survives being written back as
    // read). False, with nothing changed, for a name or value that cannot be
    // stored, or that is not Shift-JIS where the line is to be UTF-8 (or, in
    // a file of neither encoding, whose Shift-JIS would read as UTF-8). New
    // lines end in CR LF.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Every line of that key in the first section of that name, so that the
    // key reads as missing afterwards.
    void removeKey(std::string_view section, std::string_view key);
    // Every section of that name, from its header to the next header.
    void removeSection(std::string_view section);

private:
    static constexpr uint32_t kEnd = UINT32_MAX;

    struct Line {
        std::string_view text;    // without its line end, in bytes_ or in written_
        std::string_view ending;  // "\r\n", "\n" or "" (the last line)
        uint32_t next;            // the line after it in the file, or kEnd
        bool utf8;                // the text is UTF-8 rather than Shift-JIS
        bool header;
        bool removed;
    };
    // A key line; offsets into the line's text.
    struct Key {
        uint32_t line;
        uint32_t nameBegin, nameEnd;
        uint32_t valueBegin, valueEnd;  // without the blanks around it
        bool removed;
    };
    // Names are found by their folded Shift-JIS form (text::FoldCase).
    using Index = std::unordered_map<std::string, std::vector<uint32_t>>;
    struct Section {
        explicit Section(uint32_t headerLine) : header(headerLine) {}

        uint32_t header;        // its line
        std::vector<Key> keys;  // in file order
        mutable Index index;    // key names to their keys, made at the first look
        mutable bool indexed = false;
    };

    void parse();
    // Whether a line of that text would be read as UTF-8, whatever it was
    // written as: in a file of neither encoding, a line reads as UTF-8 when
    // it is valid UTF-8 beyond ASCII. Such a text cannot be stored in
    // Shift-JIS so that it reads back the same.
    bool readsAsUtf8(std::string_view line) const;
    // A line's text with the name or value at [begin, end) as Shift-JIS.
    std::string shiftJis(const Line& line, size_t begin, size_t end) const;
    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    const Index& keyIndex(const Section& section) const;
    // The first live key of that name, or null.
    const Key* findKey(const Section& section, std::string_view name) const;
    // The key's value as it reads, in Shift-JIS.
    std::string valueOf(const Key& key) const;
    std::string_view keep(std::string text);
    // A new line after line `after` (kEnd: at the end of the file).
    uint32_t insertLine(uint32_t after, std::string text, bool utf8);
    void addKey(Section& section, uint32_t line);

    std::string bytes_;
    Encoding encoding_ = Encoding::ShiftJis;
    size_t bomBytes_ = 0;
    bool writeUtf8_ = false;           // new lines go in UTF-8
    std::deque<std::string> written_;  // the texts of lines written here; a deque keeps them in place
    std::vector<Line> lines_;          // in the order they were made; `next` gives the file's order
    uint32_t first_ = kEnd;
    uint32_t last_ = kEnd;
    std::vector<Section> sections_;
    Index sectionIndex_;  // section names to their sections, in file order
    uint64_t revision_ = 0;
};

}  // namespace layer
