// wsprintf's formatter: the platform's small printf, with its 1024-byte
// output limit.
#include <cstring>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"

namespace layer {

namespace {

// Expands a format string and its arguments into a caller's buffer as Shift-JIS text. FormatText
// parses the format byte by byte, sending plain bytes to a Formatter as they are and each %
// sequence as a filled Directive. The Formatter takes arguments strictly in order and collects the
// output in a growing string. Only at the end is that string cut to the limit and copied out.
constexpr size_t kOutputLimit = 1024;  // with the terminator

struct Directive {
    bool left = false;
    bool zero = false;
    size_t width = 0;
    bool isLong = false;
    char conversion = '\0';
};

class Formatter {
public:
    explicit Formatter(std::span<const FormatArg> args) : args_(args) {}

    void literal(char c) { out_ += c; }

    void convert(const Directive& directive) {
        switch (directive.conversion) {
            case 'd':
            case 'i': {
                // Without the l prefix only the low 16 bits count, so 40000 under %d prints as
                // -25536.
                int64_t v =
                    directive.isLong ? static_cast<int32_t>(nextInteger()) : static_cast<int16_t>(nextInteger());
                // Negating in 64 bits keeps the lowest 32-bit value from overflowing.
                std::string digits = Digits(static_cast<uint64_t>(v < 0 ? -v : v), 10, false);
                pad(directive, v < 0 ? "-" : "", digits);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                int64_t raw = nextInteger();
                uint64_t v = directive.isLong ? static_cast<uint32_t>(raw) : static_cast<uint16_t>(raw);
                pad(directive, "", Digits(v, directive.conversion == 'u' ? 10 : 16, directive.conversion == 'X'));
                break;
            }
            case 'c': pad(directive, "", std::string(1, static_cast<char>(nextInteger()))); break;
            case 's': pad(directive, "", nextText()); break;
            // Takes no argument and ignores width and flags.
            default:  // "%%" and anything unknown stand for themselves
                out_ += directive.conversion;
                break;
        }
    }

    const std::string& text() const { return out_; }

private:
    static std::string Digits(uint64_t v, unsigned base, bool upper) {
        const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string s;
        // Runs at least once, so that zero gives "0" and not an empty string.
        do {
            s.insert(s.begin(), symbols[v % base]);
            v /= base;
        } while (v != 0);
        return s;
    }

    void pad(const Directive& directive, std::string_view sign, std::string_view body) {
        size_t length = sign.size() + body.size();
        size_t fill = directive.width > length ? directive.width - length : 0;
        bool numeric = directive.conversion != 's' && directive.conversion != 'c';
        if (directive.left) {
            out_.append(sign).append(body).append(fill, ' ');
        } else if (directive.zero && numeric) {
            // The sign goes before the zeros: -42 under %05d has length 3 and fill 2, giving
            // -0042.
            out_.append(sign).append(fill, '0').append(body);
        } else {
            out_.append(fill, ' ').append(sign).append(body);
        }
    }

    const FormatArg* next() { return used_ < args_.size() ? &args_[used_++] : nullptr; }

    // An argument of the wrong kind is still used up and reads as 0, so later directives keep
    // their places.
    int64_t nextInteger() {
        const FormatArg* arg = next();
        return arg && !arg->isText ? arg->integer : 0;
    }

    std::string_view nextText() {
        const FormatArg* arg = next();
        return arg && arg->isText && arg->text ? std::string_view(arg->text) : std::string_view("(null)");
    }

    std::span<const FormatArg> args_;
    size_t used_ = 0;
    std::string out_;
};

}  // namespace

// Returns the bytes written without the terminator; out must have room for up to 1024 bytes.
int FormatText(LPSTR out, LPCSTR format, std::span<const FormatArg> args) {
    if (!out) return 0;
    Formatter f(args);
    for (const char* p = format ? format : ""; *p && f.text().size() < kOutputLimit;) {
        // A Shift-JIS trail byte is 0x40 or higher, so it can't be mistaken for a percent sign.
        if (*p != '%') {
            f.literal(*p++);
            continue;
        }
        ++p;
        Directive directive;
        for (;; ++p) {
            if (*p == '-') {
                directive.left = true;
            } else if (*p == '0') {
                directive.zero = true;
            } else {
                break;
            }
        }
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Anything wider than the output limit pads past it anyway.
            directive.width = std::min(directive.width * 10 + static_cast<size_t>(*p - '0'), kOutputLimit);
        }
        if (*p == 'l') {
            directive.isLong = true;
            ++p;
        }
        // A format that ends inside a directive drops it: "ab%5" gives "ab".
        if (*p == '\0') break;
        directive.conversion = *p++;
        f.convert(directive);
    }
    std::string_view text = f.text();
    // One long argument can carry the text well past the limit. With 1022 single bytes before a
    // double-byte character, n is 1022, not 1023.
    size_t n = text::FitText(text, kOutputLimit - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace layer
