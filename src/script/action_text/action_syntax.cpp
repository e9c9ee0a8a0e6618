/*
 * Holds the opcode table and the binary form of action records. encodeRecord() writes the code, a
 * two-byte operand length and the operands laid out by encodeOperands() according to the opcode's
 * shape. parseOperands() reads the same layout back through Reader, which fails on any short read
 * and requires every operand byte to be used. The two work as inverses, which the disassembler
 * checks record by record. Multi-byte numbers are little-endian. quoteString(), formatDouble() and
 * formatFloat() print literals in a form that holds their exact bytes or bits.
 */
#include "script/action_text/action_syntax.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/case_compare.h"
#include "script/interpreter/action_opcodes.h"

namespace vexa {
namespace {

using S = OperandShape;

// Each entry gives a code's text name and its operand shape. The shape drives both encoding and
// parsing. Lookups scan the table in order and return the first match, and name lookup ignores
// ASCII case, so a duplicate code or name would hide the later entry.
const OpcodeInfo kOpcodes[] = {
    {opEnd, "end", S::None},
    {opNextFrame, "nextFrame", S::None},
    {opPrevFrame, "prevFrame", S::None},
    {opPlay, "play", S::None},
    {opStop, "stop", S::None},
    {opToggleQuality, "toggleQuality", S::None},
    {opStopSounds, "stopSounds", S::None},
    {opAdd, "add", S::None},
    {opSubtract, "subtract", S::None},
    {opMultiply, "multiply", S::None},
    {opDivide, "divide", S::None},
    {opEquals, "equals", S::None},
    {opLess, "less", S::None},
    {opAnd, "and", S::None},
    {opOr, "or", S::None},
    {opNot, "not", S::None},
    {opStringEquals, "stringEquals", S::None},
    {opStringLength, "stringLength", S::None},
    {opStringExtract, "stringExtract", S::None},
    {opPop, "pop", S::None},
    {opToInteger, "toInteger", S::None},
    {opGetVariable, "getVariable", S::None},
    {opSetVariable, "setVariable", S::None},
    {opSetTarget2, "setTarget2", S::None},
    {opStringAdd, "stringAdd", S::None},
    {opGetProperty, "getProperty", S::None},
    {opSetProperty, "setProperty", S::None},
    {opCloneSprite, "cloneSprite", S::None},
    {opRemoveSprite, "removeSprite", S::None},
    {opTrace, "trace", S::None},
    {opStartDrag, "startDrag", S::None},
    {opEndDrag, "endDrag", S::None},
    {opStringLess, "stringLess", S::None},
    {opThrow, "throw", S::None},
    {opCastOp, "castOp", S::None},
    {opImplementsOp, "implementsOp", S::None},
    {opRandomNumber, "randomNumber", S::None},
    {opMBStringLength, "mbStringLength", S::None},
    {opCharToAscii, "charToAscii", S::None},
    {opAsciiToChar, "asciiToChar", S::None},
    {opGetTime, "getTime", S::None},
    {opMBStringExtract, "mbStringExtract", S::None},
    {opMBCharToAscii, "mbCharToAscii", S::None},
    {opMBAsciiToChar, "mbAsciiToChar", S::None},
    {opDelete, "delete", S::None},
    {opDelete2, "delete2", S::None},
    {opDefineLocal, "defineLocal", S::None},
    {opCallFunction, "callFunction", S::None},
    {opReturn, "return", S::None},
    {opModulo, "modulo", S::None},
    {opNewObject, "newObject", S::None},
    {opDefineLocal2, "defineLocal2", S::None},
    {opInitArray, "initArray", S::None},
    {opInitObject, "initObject", S::None},
    {opTypeOf, "typeOf", S::None},
    {opTargetPath, "targetPath", S::None},
    {opEnumerate, "enumerate", S::None},
    {opAdd2, "add2", S::None},
    {opLess2, "less2", S::None},
    {opEquals2, "equals2", S::None},
    {opToNumber, "toNumber", S::None},
    {opToString, "toString", S::None},
    {opPushDuplicate, "pushDuplicate", S::None},
    {opStackSwap, "stackSwap", S::None},
    {opGetMember, "getMember", S::None},
    {opSetMember, "setMember", S::None},
    {opIncrement, "increment", S::None},
    {opDecrement, "decrement", S::None},
    {opCallMethod, "callMethod", S::None},
    {opNewMethod, "newMethod", S::None},
    {opInstanceOf, "instanceOf", S::None},
    {opEnumerate2, "enumerate2", S::None},
    {opBitAnd, "bitAnd", S::None},
    {opBitOr, "bitOr", S::None},
    {opBitXor, "bitXor", S::None},
    {opBitLShift, "bitLShift", S::None},
    {opBitRShift, "bitRShift", S::None},
    {opBitURShift, "bitURShift", S::None},
    {opStrictEquals, "strictEquals", S::None},
    {opGreater, "greater", S::None},
    {opStringGreater, "stringGreater", S::None},
    {opExtends, "extends", S::None},
    {opGotoFrame, "gotoFrame", S::Frame},
    {opGetURL, "getURL", S::UrlAndTarget},
    {opStoreRegister, "storeRegister", S::Byte},
    {opConstantPool, "constantPool", S::Pool},
    {opStrictMode, "strictMode", S::Byte},
    {opWaitForFrame, "waitForFrame", S::WaitFrame},
    {opSetTarget, "setTarget", S::Text},
    {opGoToLabel, "goToLabel", S::Text},
    {opWaitForFrame2, "waitForFrame2", S::Byte},
    {opDefineFunction2, "defineFunction2", S::Function2},
    {opTry, "try", S::Try},
    {opWith, "with", S::With},
    {opPush, "push", S::Push},
    {opJump, "jump", S::Branch},
    {opGetURL2, "getURL2", S::Byte},
    {opDefineFunction, "defineFunction", S::Function},
    {opIf, "if", S::Branch},
    {opCall, "call", S::None},
    {opGotoFrame2, "gotoFrame2", S::GotoFrame2},
};

void put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
// The low byte is written first; put32 likewise writes the low half first.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
// The string's bytes are followed by a zero. Reader stops at the first zero, so a string that
// holds a zero byte reads back shorter.
void putString(std::vector<uint8_t>& out, std::string_view s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// Writes only the operands; encodeRecord adds the code and the length. Missing strings are written
// as empty strings.
void encodeOperands(const ActionRecord& r, OperandShape shape, std::vector<uint8_t>& out) {
    switch (shape) {
        case S::None: break;
        // Only the low 16 bits of number are kept.
        case S::Frame: put16(out, static_cast<uint32_t>(r.number)); break;
        case S::UrlAndTarget:
            for (size_t i = 0; i < 2; ++i) putString(out, i < r.strings.size() ? r.strings[i] : std::string());
            break;
        case S::Byte: put8(out, static_cast<uint32_t>(r.number)); break;
        case S::WaitFrame:
            put16(out, static_cast<uint32_t>(r.number));
            put8(out, static_cast<uint32_t>(r.second));
            break;
        case S::Text: putString(out, r.strings.empty() ? std::string() : r.strings[0]); break;
        case S::Pool:
            put16(out, static_cast<uint32_t>(r.strings.size()));
            for (const std::string& s : r.strings) putString(out, s);
            break;
        case S::Push:
            for (const PushItem& item : r.items) {
                put8(out, item.type);
                switch (item.type) {
                    case kPushString: putString(out, item.text); break;
                    case kPushFloat: put32(out, static_cast<uint32_t>(item.value)); break;
                    case kPushRegister:
                    case kPushBoolean:
                    case kPushConstant8: put8(out, static_cast<uint32_t>(item.value)); break;
                    // The high half comes first, each half low byte first: 0x1122334455667788
                    // gives 44 33 22 11 88 77 66 55.
                    case kPushDouble:
                        put32(out, static_cast<uint32_t>(item.value >> 32));
                        put32(out, static_cast<uint32_t>(item.value));
                        break;
                    case kPushInteger: put32(out, static_cast<uint32_t>(item.value)); break;
                    case kPushConstant16: put16(out, static_cast<uint32_t>(item.value)); break;
                    default: break;  // null, undefined
                }
            }
            break;
        // The offset is stored as 16-bit two's complement, so -5 becomes FB FF.
        case S::Branch: put16(out, static_cast<uint32_t>(r.number) & 0xFFFF); break;
        case S::With: put16(out, r.sizes[0]); break;
        case S::GotoFrame2:
            put8(out, static_cast<uint32_t>(r.number));
            // The second operand is written only when hasSecond is set, matching parseOperands,
            // which reads it only when bytes remain.
            if (r.hasSecond) put16(out, static_cast<uint32_t>(r.second));
            break;
        case S::Function:
            putString(out, r.name);
            put16(out, static_cast<uint32_t>(r.parameters.size()));
            for (const FunctionParameter& p : r.parameters) putString(out, p.name);
            put16(out, r.sizes[0]);
            break;
        case S::Function2:
            putString(out, r.name);
            put16(out, static_cast<uint32_t>(r.parameters.size()));
            put8(out, r.registerCount);
            put16(out, r.functionFlags);
            for (const FunctionParameter& p : r.parameters) {
                put8(out, p.reg);
                putString(out, p.name);
            }
            put16(out, r.sizes[0]);
            break;
        case S::Try:
            put8(out, static_cast<uint32_t>(r.number));
            for (uint16_t size : r.sizes) put16(out, size);
            // The catch target is either a register byte or a zero-terminated name, depending on
            // the flag bit.
            if (r.number & kTryCatchInRegister) put8(out, r.catchRegister);
            else putString(out, r.name);
            break;
    }
}

// A strict reader of operand bytes.
struct Reader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool ok = true;

    uint32_t u8() {
        if (at + 1 > n) return fail();
        return p[at++];
    }
    uint32_t u16() {
        if (at + 2 > n) return fail();
        uint32_t v = p[at] | (p[at + 1] << 8);
        at += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    std::string string() {
        // The string must end with a zero inside the remaining bytes; without one the read fails.
        const void* zero = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
        if (!zero) {
            fail();
            return std::string();
        }
        size_t end = static_cast<const uint8_t*>(zero) - p;
        std::string s(reinterpret_cast<const char*>(p + at), end - at);
        at = end + 1;
        return s;
    }
    uint32_t fail() {
        ok = false;
        at = n;
        return 0;
    }
    // Operand bytes left over after a clean read also make the record invalid.
    bool done() const { return ok && at == n; }
};

// The shortest text of the given precisions that reads back to the same value.
template <typename Parse, typename T>
std::string shortestText(T value, Parse parse) {
    char text[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (parse(text) == value) break;
    }
    return text;
}

}  // namespace

const OpcodeInfo* opcodeByCode(uint8_t code) {
    for (const OpcodeInfo& info : kOpcodes) {
        if (info.code == code) return &info;
    }
    return nullptr;
}

const OpcodeInfo* opcodeByName(std::string_view name) {
    for (const OpcodeInfo& info : kOpcodes) {
        if (asciiEqualNoCase(name, info.name)) return &info;
    }
    return nullptr;
}

// A code below 0x80 is a single byte. Any other code gets a two-byte operand length and then its
// operands. An unknown long code gets a length of 0 and no operands.
void encodeRecord(const ActionRecord& record, std::vector<uint8_t>& out) {
    out.push_back(record.code);
    if (record.code < 0x80) return;
    const OpcodeInfo* info = opcodeByCode(record.code);
    std::vector<uint8_t> operands;
    if (info) encodeOperands(record, info->shape, operands);
    put16(out, static_cast<uint32_t>(operands.size()));
    out.insert(out.end(), operands.begin(), operands.end());
}

// out is reset first, so fields from an earlier record never leak into this one. The result is
// false for an unknown code or for operands that do not fill the range exactly.
bool parseOperands(uint8_t code, const uint8_t* operands, size_t length, ActionRecord& out) {
    const OpcodeInfo* info = opcodeByCode(code);
    if (!info) return false;
    out = ActionRecord();
    out.code = code;
    Reader in{operands, length};
    switch (info->shape) {
        case S::None: break;
        case S::Frame: out.number = static_cast<int32_t>(in.u16()); break;
        case S::UrlAndTarget:
            out.strings.push_back(in.string());
            out.strings.push_back(in.string());
            break;
        case S::Byte: out.number = static_cast<int32_t>(in.u8()); break;
        case S::WaitFrame:
            out.number = static_cast<int32_t>(in.u16());
            out.second = static_cast<int32_t>(in.u8());
            break;
        case S::Text: out.strings.push_back(in.string()); break;
        case S::Pool: {
            uint32_t count = in.u16();
            for (uint32_t i = 0; i < count && in.ok; ++i) out.strings.push_back(in.string());
            break;
        }
        case S::Push:
            // Items are read until the operands run out, so empty operands give an empty item
            // list.
            while (in.ok && in.at < in.n) {
                PushItem item;
                item.type = static_cast<uint8_t>(in.u8());
                switch (item.type) {
                    case kPushString: item.text = in.string(); break;
                    case kPushFloat: item.value = in.u32(); break;
                    case kPushNull:
                    case kPushUndefined: break;
                    case kPushRegister:
                    case kPushBoolean:
                    case kPushConstant8: item.value = in.u8(); break;
                    case kPushDouble: {
                        uint64_t high = in.u32();
                        item.value = (high << 32) | in.u32();
                        break;
                    }
                    case kPushInteger: item.value = in.u32(); break;
                    case kPushConstant16: item.value = in.u16(); break;
                    // An unknown type stops the read. The item is still appended, but the call
                    // returns false.
                    default: in.fail(); break;
                }
                out.items.push_back(item);
            }
            break;
        // The value is sign-extended, so FB FF reads as -5.
        case S::Branch: out.number = static_cast<int16_t>(in.u16()); break;
        case S::With: out.sizes[0] = static_cast<uint16_t>(in.u16()); break;
        case S::GotoFrame2:
            out.number = static_cast<int32_t>(in.u8());
            // The second operand is read only when bytes remain after the first.
            if (in.at < in.n) {
                out.second = static_cast<int32_t>(in.u16());
                out.hasSecond = true;
            }
            break;
        case S::Function: {
            out.name = in.string();
            uint32_t count = in.u16();
            for (uint32_t i = 0; i < count && in.ok; ++i) out.parameters.push_back({0, in.string()});
            out.sizes[0] = static_cast<uint16_t>(in.u16());
            break;
        }
        case S::Function2: {
            out.name = in.string();
            uint32_t count = in.u16();
            out.registerCount = static_cast<uint8_t>(in.u8());
            out.functionFlags = static_cast<uint16_t>(in.u16());
            for (uint32_t i = 0; i < count && in.ok; ++i) {
                FunctionParameter p;
                p.reg = static_cast<uint8_t>(in.u8());
                p.name = in.string();
                out.parameters.push_back(p);
            }
            out.sizes[0] = static_cast<uint16_t>(in.u16());
            break;
        }
        case S::Try:
            out.number = static_cast<int32_t>(in.u8());
            for (uint16_t& size : out.sizes) size = static_cast<uint16_t>(in.u16());
            if (out.number & kTryCatchInRegister) out.catchRegister = static_cast<uint8_t>(in.u8());
            else out.name = in.string();
            break;
    }
    return in.done();
}

// Printable ASCII stays as it is, except for the quote and the backslash. Every other byte becomes
// \x and two hex digits, so 0xE9 becomes \xe9.
std::string quoteString(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u >= 0x20 && u < 0x7F) {
                    out += c;
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", u);
                    out += hex;
                }
        }
    }
    out += '"';
    return out;
}

// Only one NaN bit pattern prints as "nan"; any other NaN keeps its exact bits through "dbits:". A
// finite result always contains "." or "e", so 3 prints as "3.0".
std::string formatDouble(uint64_t bits) {
    double d = std::bit_cast<double>(bits);
    char text[40];
    if (std::isnan(d)) {
        if (bits == 0x7FF8000000000000ull) return "nan";
        std::snprintf(text, sizeof text, "dbits:0x%016llx", static_cast<unsigned long long>(bits));
        return text;
    }
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    std::string s = shortestText(d, [](const char* t) { return std::strtod(t, nullptr); });
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Float values carry a "float:" prefix, which sets them apart from doubles; NaN is handled in the
// same way as in formatDouble.
std::string formatFloat(uint32_t bits) {
    float f = std::bit_cast<float>(bits);
    char text[40];
    if (std::isnan(f)) {
        if (bits == 0x7FC00000u) return "float:nan";
        std::snprintf(text, sizeof text, "fbits:0x%08x", bits);
        return text;
    }
    if (std::isinf(f)) return f > 0 ? "float:inf" : "float:-inf";
    return "float:" + shortestText(f, [](const char* t) { return std::strtof(t, nullptr); });
}

// The order here sets the order in which functionFlagsText prints the names.
const FunctionFlagName kFunctionFlagNames[9] = {{"preloadThis", kFunctionPreloadThis},
                                                {"suppressThis", kFunctionSuppressThis},
                                                {"preloadArguments", kFunctionPreloadArguments},
                                                {"suppressArguments", kFunctionSuppressArguments},
                                                {"preloadSuper", kFunctionPreloadSuper},
                                                {"suppressSuper", kFunctionSuppressSuper},
                                                {"preloadRoot", kFunctionPreloadRoot},
                                                {"preloadParent", kFunctionPreloadParent},
                                                {"preloadGlobal", kFunctionPreloadGlobal}};

}  // namespace vexa
