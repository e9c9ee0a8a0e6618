// A growable byte string for built-up texts, with a small formatter:
//   %s string   %d decimal integer   %2 integer of at least two digits, zero-padded
//   %3 the first three characters of a string   %c one character   %b "t" or "f"
// An unknown directive is dropped and consumes no argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vexa {

// One formatter argument: an integer, a text, a character or a truth value.
struct FormatArg {
    enum class Kind { Integer, Text, Character, Truth };
    Kind kind;
    int64_t integer = 0;
    std::string_view text;

    FormatArg(int v) : kind(Kind::Integer), integer(v) {}
    FormatArg(long v) : kind(Kind::Integer), integer(v) {}
    FormatArg(long long v) : kind(Kind::Integer), integer(v) {}
    FormatArg(unsigned v) : kind(Kind::Integer), integer(v) {}
    FormatArg(char c) : kind(Kind::Character), integer(static_cast<unsigned char>(c)) {}
    FormatArg(bool b) : kind(Kind::Truth), integer(b ? 1 : 0) {}
    FormatArg(const char* s) : kind(Kind::Text), text(s ? s : "") {}
    FormatArg(std::string_view s) : kind(Kind::Text), text(s) {}
    FormatArg(const std::string& s) : kind(Kind::Text), text(s) {}
};

class ByteString {
public:
    ByteString() = default;
    explicit ByteString(std::string_view text) : bytes_(text) {}

    void append(std::string_view text) { bytes_.append(text); }
    void append(char c) { bytes_.push_back(c); }
    void appendInteger(int64_t value, int minimumDigits = 1);
    // Appends the format with its directives replaced by the arguments in order.
    void appendFormat(std::string_view format, std::initializer_list<FormatArg> args);

    template <typename... Args>
    void format(std::string_view pattern, const Args&... args) {
        appendFormat(pattern, {FormatArg(args)...});
    }

    void clear() { bytes_.clear(); }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const char* data() const { return bytes_.data(); }
    const char* c_str() const { return bytes_.c_str(); }
    std::string_view view() const { return bytes_; }
    const std::string& str() const { return bytes_; }

private:
    std::string bytes_;
};

// One formatted text.
template <typename... Args>
std::string formatText(std::string_view pattern, const Args&... args) {
    ByteString out;
    out.format(pattern, args...);
    return out.str();
}

}  // namespace vexa
