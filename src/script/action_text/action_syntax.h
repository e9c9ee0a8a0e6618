// The readable form of action records shared by the assembler and the disassembler:
// the opcode names, the operand layout of each opcode, and a record model that both
// sides encode with the same code, so that disassembled text assembles to the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// How the operands of an opcode are laid out.
enum class OperandShape {
    None,          // code below 0x80
    Frame,         // 16-bit frame (gotoFrame)
    UrlAndTarget,  // two strings (getURL)
    Byte,          // 8-bit value (storeRegister, strictMode, waitForFrame2, getURL2)
    WaitFrame,     // 16-bit frame, 8-bit skip count
    Text,          // one string (setTarget, goToLabel)
    Pool,          // 16-bit count and strings (constantPool)
    Push,          // push items
    Branch,        // signed 16-bit offset (jump, if)
    With,          // 16-bit block size
    GotoFrame2,    // 8-bit flags, optional 16-bit scene bias
    Function,      // defineFunction
    Function2,     // defineFunction2
    Try,           // try record
};

struct OpcodeInfo {
    uint8_t code;
    const char* name;
    OperandShape shape;
};

// Null for a code without a name.
const OpcodeInfo* opcodeByCode(uint8_t code);
// Name lookup ignores ASCII case. Null for an unknown name.
const OpcodeInfo* opcodeByName(std::string_view name);

// The names of the flag bits of a defineFunction2 record, in the order they are written.
struct FunctionFlagName {
    const char* name;
    uint16_t bit;
};
extern const FunctionFlagName kFunctionFlagNames[9];

struct PushItem {
    uint8_t type = 0;
    std::string text;     // string items
    uint64_t value = 0;   // float and double bits, register, boolean byte, integer bits, pool index
};

struct FunctionParameter {
    uint8_t reg = 0;  // opDefineFunction2 only; 0 = none
    std::string name;
};

// One record's operands. Which fields count depends on the opcode's shape.
struct ActionRecord {
    uint8_t code = 0;
    std::vector<PushItem> items;             // Push
    std::vector<std::string> strings;        // Pool, UrlAndTarget, Text
    int32_t number = 0;                      // Frame, Byte, Branch offset, flags of GotoFrame2 and Try
    int32_t second = 0;                      // WaitFrame skip, GotoFrame2 bias
    bool hasSecond = false;                  // GotoFrame2 carries its bias
    std::string name;                        // function name, catch variable
    std::vector<FunctionParameter> parameters;
    uint8_t registerCount = 0;               // Function2
    uint16_t functionFlags = 0;              // Function2
    uint8_t catchRegister = 0;               // Try with kTryCatchInRegister
    uint16_t sizes[3] = {0, 0, 0};           // body size; with size; try, catch and finally sizes
};

// Appends the record: code, length and operands.
void encodeRecord(const ActionRecord& record, std::vector<uint8_t>& out);

// Reads the operands of a record of a named opcode strictly (every string terminated,
// nothing missing). False when they do not parse; the disassembler then writes the
// record raw.
bool parseOperands(uint8_t code, const uint8_t* operands, size_t length, ActionRecord& out);

// Text helpers: a quoted string with escapes, and number items that read back exactly.
std::string quoteString(std::string_view bytes);
std::string formatDouble(uint64_t bits);  // "1.5", "2.0", "nan", "-inf" or "dbits:0x..."
std::string formatFloat(uint32_t bits);   // "float:1.5" or "fbits:0x..."

}  // namespace vexa
