/*
 * Turns integers and formatter arguments into text appended to the byte string. appendInteger
 * writes decimal digits, and appendFormat walks the pattern, taking the next argument for each
 * known directive.
 */
#include "base/byte_string.h"

namespace vexa {

void ByteString::appendInteger(int64_t value, int minimumDigits) {
    char digits[24];
    int count = 0;
    // Negating in unsigned arithmetic keeps the most negative int64 in range.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count < minimumDigits && count < 20) digits[count++] = '0';
    if (value < 0) bytes_.push_back('-');
    while (count > 0) bytes_.push_back(digits[--count]);
}

void ByteString::appendFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    const FormatArg* next = args.begin();
    // Once the arguments run out, take yields null and the directive writes nothing.
    auto take = [&]() -> const FormatArg* { return next != args.end() ? next++ : nullptr; };
    auto textOf = [](const FormatArg& a) -> std::string_view { return a.kind == FormatArg::Kind::Text ? a.text : std::string_view(); };

    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            bytes_.push_back(c);
            continue;
        }
        // A lone % at the end of the pattern is dropped. So is %%, because the second % falls to
        // the default case.
        if (++i >= format.size()) break;
        const FormatArg* arg = nullptr;
        switch (format[i]) {
        case 's':
            if ((arg = take())) {
                if (arg->kind == FormatArg::Kind::Text) append(arg->text);
                else appendInteger(arg->integer);
            }
            break;
        case 'd':
            if ((arg = take())) appendInteger(arg->integer);
            break;
        case '2':
            if ((arg = take())) appendInteger(arg->integer, 2);
            break;
        case '3':
            if ((arg = take())) append(textOf(*arg).substr(0, 3));
            break;
        case 'c':
            if ((arg = take())) {
                if (arg->kind == FormatArg::Kind::Text) append(arg->text.substr(0, 1));
                else bytes_.push_back(static_cast<char>(arg->integer));
            }
            break;
        case 'b':
            // Either field counts, so a nonzero integer or a nonempty text gives 't'.
            if ((arg = take())) bytes_.push_back(arg->integer != 0 || !arg->text.empty() ? 't' : 'f');
            break;
        default:
            break;  // unknown directive: dropped, no argument consumed
        }
    }
}

}  // namespace vexa
