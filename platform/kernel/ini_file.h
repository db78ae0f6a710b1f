// An INI file as bytes plus an index of its sections and keys. Edits touch
// only the bytes of the lines they change; everything else (comments, blank
// lines, unknown keys, odd bytes, line ends) stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layer {

class IniFile {
public:
    explicit IniFile(std::string bytes = {});
    // The index points into the bytes: a copy is made from the bytes.
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& bytes() const { return bytes_; }

    // The value of the first key line of that name in the first section of
    // that name: blanks around it dropped, enclosing double quotes removed.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    // The key names of the first section of that name, each once, in file
    // order; nothing when there is no such section.
    std::optional<std::vector<std::string_view>> keys(std::string_view section) const;

    // Whether a name or value can be stored so that it reads back the same
    // (after dropping blanks at its ends).
    static bool IsStorableSection(std::string_view section);
    static bool IsStorableKey(std::string_view key);
    static bool IsStorableValue(std::string_view value);

    // Replaces the value in the key's line, or adds the key after the last
    // key of its section, or adds the section at the end. False, with nothing
    // changed, for a name or value that cannot be stored. New lines end in
    // CR LF.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Every line of that key in the first section of that name, so that the
    // key reads as missing afterwards.
    void removeKey(std::string_view section, std::string_view key);
    // Every section of that name, from its header to the next header.
    void removeSection(std::string_view section);

private:
    struct Line {
        size_t begin;  // first byte
        size_t end;    // end of the text, before CR LF
        size_t next;   // first byte of the next line
    };
    // A section or key name as a view into the bytes, with its hash
    // (text::HashNoCase): names are found by a scan that compares hashes
    // first. A scan costs less than keeping a hash table, which each edit
    // would have to build again.
    struct Name {
        std::string_view text;
        size_t hash;

        bool is(std::string_view other, size_t otherHash) const;
    };
    struct KeyLine {
        size_t line;
        Name name;
        size_t valueBegin;  // the value's bytes without the blanks around it
        size_t valueEnd;
    };
    struct Section {
        Name name;
        size_t header;    // line index
        size_t end;       // line index of the next header, or the line count
        std::vector<KeyLine> keys;
    };

    void parse();
    const Section* findSection(std::string_view name) const;
    const KeyLine* findKey(const Section& section, std::string_view name) const;
    void replace(size_t begin, size_t end, std::string_view with);
    void removeLines(const std::vector<size_t>& lines);

    std::string bytes_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
};

}  // namespace layer
