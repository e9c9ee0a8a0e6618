/*
 * Implements the string opcodes: length, substring extraction, character code in both directions,
 * and ordering of two operands. Each converts its operands to text and picks a character rule from
 * the running code version and the opcode's multibyte flag. Counting steps through the bytes with
 * characterSize, so every opcode agrees on where characters begin.
 */
#include "script/interpreter/string_opcodes.h"

#include <string>
#include <vector>

#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"
#include "script/values/text_units.h"

namespace vexa {
namespace {

enum class CharRule { Utf8, Bytes, CodePage };

// From version 6 the multibyte flag is ignored and text is UTF-8; older code uses lead-byte pairs
// only for multibyte opcodes and only when the code page has lead bytes.
CharRule ruleFor(const ScriptEngine& engine, bool multibyte) {
    if (engine.running.codeVersion >= 6) return CharRule::Utf8;
    return multibyte && engine.codePage->hasLeadBytes ? CharRule::CodePage : CharRule::Bytes;
}

// Bytes in the character that starts at text[at].
size_t characterSize(const ScriptEngine& engine, CharRule rule, std::string_view text, size_t at) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t size = 1;
    if (rule == CharRule::Utf8) {
        // The size comes from the lead byte alone: 0xE3 gives 3, and a stray continuation byte
        // (0x80 to 0xBF) counts as a one-byte character.
        size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
    } else if (rule == CharRule::CodePage && engine.codePage->leadByte[lead]) {
        size = 2;
    }
    // Clamped to the bytes left, so a character cut off at the end still counts as one and the
    // loops never step past the text: lead 0xE3 with two bytes left gives 2.
    return size < text.size() - at ? size : text.size() - at;
}

int32_t integerOf(ScriptEngine& engine, const ScriptValue& value) { return toInt32(toNumber(engine, value)); }

}  // namespace

ScriptValue stringLength(ScriptEngine& engine, const ScriptValue& value, bool multibyte) {
    std::string text = convertToString(engine, value);
    CharRule rule = ruleFor(engine, multibyte);
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += characterSize(engine, rule, text, at)) ++count;
    return ScriptValue::number(static_cast<double>(count));
}

ScriptValue stringExtract(ScriptEngine& engine, const ScriptValue& value, const ScriptValue& indexValue,
                          const ScriptValue& countValue, bool multibyte) {
    std::string text = convertToString(engine, value);
    int64_t index = integerOf(engine, indexValue);
    int64_t count = integerOf(engine, countValue);
    CharRule rule = ruleFor(engine, multibyte);
    std::vector<size_t> starts;  // byte position of every character, and the end
    for (size_t at = 0; at < text.size(); at += characterSize(engine, rule, text, at)) starts.push_back(at);
    int64_t characters = static_cast<int64_t>(starts.size());
    starts.push_back(text.size());
    // The index counts from 1 and both ends are clamped into starts. For "abcde", index 2 and
    // count 3 give first 1 and last 4, so "bcd"; a negative count or one running past the end
    // takes the rest.
    int64_t first = index - 1;
    if (first < 0) first = 0;
    if (first > characters) first = characters;
    int64_t last = (count < 0 || first + count > characters) ? characters : first + count;
    return makeString(engine, std::string_view(text).substr(starts[first], starts[last] - starts[first]));
}

ScriptValue characterCode(ScriptEngine& engine, const ScriptValue& value, bool multibyte) {
    std::string text = convertToString(engine, value);
    if (text.empty()) return ScriptValue::number(0);
    CharRule rule = ruleFor(engine, multibyte);
    size_t size = characterSize(engine, rule, text, 0);
    if (rule == CharRule::Utf8) {
        uint16_t units[8];
        size_t n = decodeUtf8(std::string_view(text.data(), size), units);
        // Only the first decoded 16-bit unit is answered.
        return ScriptValue::number(n ? units[0] : 0);
    }
    unsigned code = static_cast<unsigned char>(text[0]);
    // A two-byte code-page character reads as lead times 256 plus trail.
    if (size == 2) code = code * 256 + static_cast<unsigned char>(text[1]);
    return ScriptValue::number(code);
}

ScriptValue characterOfCode(ScriptEngine& engine, const ScriptValue& codeValue, bool multibyte) {
    uint32_t code = static_cast<uint32_t>(integerOf(engine, codeValue));
    CharRule rule = ruleFor(engine, multibyte);
    char bytes[4];
    size_t n = 0;
    if (rule == CharRule::Utf8) {
        uint16_t unit = static_cast<uint16_t>(code);
        // The code is cut to 16 bits, and zero gives the empty string.
        n = unit ? encodeUtf8(&unit, 1, bytes) : 0;
    } else if (rule == CharRule::CodePage && (code & 0xFF00)) {
        bytes[n++] = static_cast<char>(code >> 8);
        bytes[n++] = static_cast<char>(code);
    } else if (code & 0xFF) {
        bytes[n++] = static_cast<char>(code);
    }
    return makeString(engine, std::string_view(bytes, n));
}

int compareStringOperands(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b) {
    std::string x = convertToString(engine, a);
    std::string y = convertToString(engine, b);
    if (engine.running.codeVersion < 6) return x.compare(y) < 0 ? -1 : x == y ? 0 : 1;  // unsigned bytes
    std::vector<uint16_t> u(x.size() + 1), v(y.size() + 1);
    size_t n = decodeUtf8(x, u.data());
    size_t m = decodeUtf8(y, v.data());
    // Units are compared in order, and where one string is a prefix of the other, the shorter one
    // orders first.
    for (size_t i = 0; i < n && i < m; ++i) {
        if (u[i] != v[i]) return u[i] < v[i] ? -1 : 1;
    }
    return n < m ? -1 : n == m ? 0 : 1;
}

}  // namespace vexa
