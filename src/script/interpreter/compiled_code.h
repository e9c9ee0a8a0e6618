// Action bytecode decoded once for fast execution. Every record becomes one or more
// instructions of 16 bytes with its operands read in advance (push items one by one,
// strings made, branch targets resolved); the fused forms the interpreter's peephole
// rules fix are marked; and a few register-based fast paths stand in front of common
// sequences, falling back to the plain instructions when their operands are not numbers.
// Jump targets may land anywhere, even inside a record: each target position starts a
// run of its own, and runs are joined by goto instructions.
#pragma once

#include <cstdint>

#include "base/counted_ref.h"
#include "base/pool_containers.h"
#include "script/interpreter/constant_pool.h"
#include "script/values/name_atom.h"
#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;
struct CompiledCode;
struct FunctionTemplate;

void retainCode(CompiledCode* code);
void releaseCode(CompiledCode* code);
void retainTemplate(FunctionTemplate* function);
void releaseTemplate(FunctionTemplate* function);
using CodeRef = CountedRef<CompiledCode, retainCode, releaseCode>;
using TemplateRef = CountedRef<FunctionTemplate, retainTemplate, releaseTemplate>;

// Decoded operations. Opcodes keep their own codes; the values in between name the
// decoded forms.
enum DecodedOp : uint8_t {
    kOpEnd = 0x00,            // end of the code, also where bad code stops
    kOpNop = 0x01,            // a record without effect
    kOpGoto = 0x02,           // continue at the target
    kOpFastUpdateMember = 0x6e,  // o.n = o.n + k (or -, *, ++, --) with o in a register (a) and
                                 // n pooled: the pushes, getMember, the number and operation
                                 // (u.fast.op) and setMember after it
    kOpFastCallVariableMethod = 0x6f,  // a and u.fast.target as kOpFastCall; the receiver's
                                       // variable name (read by getVariable) and the method
                                       // name from the instructions after it
    kOpPushString = 0x70,     // u.index: literal string
    kOpPushNumber = 0x71,     // u.number
    kOpPushNull = 0x72,
    kOpPushUndefined = 0x73,
    kOpPushRegister = 0x74,   // a: register
    kOpPushBoolean = 0x75,    // a: 0 or 1
    kOpPushPool = 0x76,       // a: pool index
    kOpStoreRegisterPop = 0x77,  // a: register; the pop follows
    kOpFastCompare = 0x78,    // register with register or number, then the comparison after them
    kOpFastArithmetic = 0x79, // register with register or number, pushed or stored
    kOpFastIncrement = 0x7a,  // register plus or minus one, stored
    kOpFastGetMember = 0x7b,  // member of the object in a register, name from the pool or a register
    kOpFastCall = 0x7c,       // a: the argument count; function name from the instructions after
                              // it; u.fast.target: its entry in variableCaches
    kOpFastCallMethod = 0x7d, // a: the argument count; receiver register and method name likewise
    kOpFastSetMember = 0x7e,  // object, name (pool or register) and value from the pushes before
                              // a setMember; u.fast.reg: the value's register
    kOpFastConstant = 0x7f,   // a pushed number added to, subtracted from or multiplied with the top
};

// Instruction flags.
constexpr uint8_t kInsnInvert = 0x02;        // comparison: a fused opNot inverts the result
constexpr uint8_t kInsnBranch = 0x04;        // comparison: a fused opIf branches on the result
constexpr uint8_t kInsnSecondRegister = 0x08;  // fast path: the second operand is a register
constexpr uint8_t kInsnStore = 0x10;         // fast path: the result goes to a register
constexpr uint8_t kInsnThenJump = 0x20;      // fast increment: the jump after it is taken too
// Code with try or with ranges: control may arrive here from outside the running range
// (a jump target, or the first instruction past a range boundary), so it is checked.
constexpr uint8_t kInsnRegionCheck = 0x80;

struct Insn {
    uint8_t op;
    uint8_t flags;
    uint16_t a;        // small operand: register, count, pool index, fused records to skip
    uint32_t offset;   // position of the record in the code
    union {
        double number;
        int32_t target;  // branch target, relative to this instruction
        uint32_t index;  // into one of the tables of the code
        struct {
            uint8_t op;        // the arithmetic or comparison opcode
            uint8_t reg;       // the register a fast path stores into
            uint8_t length;    // instructions this fast path stands in for
            uint8_t spare;
            int32_t target;    // fast comparison: branch target, relative to this instruction
        } fast;
    } u;
};
static_assert(sizeof(Insn) == 16, "instructions are 16 bytes");

struct TryInfo {
    uint32_t tryStart, tryEnd, catchEnd, finallyEnd;  // code positions
    uint32_t catchIndex, finallyIndex, endIndex;      // instruction indexes
    uint8_t flags;
    uint8_t catchRegister;
    AtomRef catchName;  // null when the value goes to a register
};

struct WithInfo {
    uint32_t start, end;  // the code range of the block
    uint32_t endIndex;    // where execution continues when the block is skipped
};

struct ParameterInfo {
    AtomRef name;
    uint8_t reg;  // 0: a local variable
};

// What a function definition record fixes: shared by every function object it makes.
struct FunctionTemplate {
    uint32_t refCount = 1;
    int version = 7;
    bool form2 = false;
    AtomRef name;  // null for an anonymous function
    PoolVector<ParameterInfo> parameters;
    uint8_t registerCount = 0;
    uint16_t flags = 0;
    PoolVector<uint8_t> body;  // the function's own copy of its body bytes
    CodeRef code;              // decoded on the first call
    // Registers only: no `arguments`, `super` or `this` local, every parameter in a
    // register. Binding such a call runs no script, so arguments move straight into it.
    bool light = false;
};

// What a fast call last found for its function name (or its receiver's variable name)
// along a light function's scope chain;
// good while the engine's layout epoch stays the same and the call runs in a context with
// the same captured scope and target.
struct VariableCache {
    uint64_t epoch = 0;  // 0: empty
    const void* captured = nullptr;
    const ScriptValue* target = nullptr;
    AtomRef name;
    const ScriptValue* value = nullptr;  // in the slot that holds the function
    ScriptObject* foundIn = nullptr;
};

struct CompiledCode {
    uint32_t refCount = 1;
    int version = 7;
    uint32_t length = 0;
    PoolVector<Insn> insns;  // insns[0] starts the code
    PoolVector<ScriptValue> literals;
    PoolVector<PoolString> texts;  // string operands of timeline, target and URL records
    PoolVector<ConstantPoolRef> pools;
    PoolVector<TemplateRef> functions;
    PoolVector<TryInfo> tries;
    PoolVector<WithInfo> withs;
    PoolVector<VariableCache> variableCaches;  // one per fast call of a function by name
};

// The registers of block code and of functions of the first form: the four global ones.
constexpr uint32_t kGlobalRegisterCount = 4;

// Decodes a block of code of a movie of the given version, to run with registerCount
// registers. Bad code decodes to instructions that stop where the fetch loop would stop;
// only running out of memory fails (null, and nothing of the attempt is kept). Register
// numbers are checked here: reading a register the code does not have pushes undefined and
// storing into one does nothing, so every register operand left in the instructions is
// below registerCount.
CodeRef compileCode(ScriptEngine& engine, const uint8_t* bytes, uint32_t length, int version,
                    uint32_t registerCount = kGlobalRegisterCount);

// The decoded body of a function, made on first use; it runs with the function's own
// registers (second form) or the global ones. Borrowed; null when it cannot be decoded
// (the next call tries again).
CompiledCode* templateCode(ScriptEngine& engine, FunctionTemplate* function);

}  // namespace vexa
