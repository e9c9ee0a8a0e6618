// Which handler runs each instruction code: in the fetch loop (execute.cpp), in the fast
// loop (fast_loop.cpp), and in the fetch loop again when the fast loop started an
// instruction but hands it back to be run whole. Both loops build their tables of handler
// addresses from this one list, and the checks at the end keep the loops in step: an
// instruction the fetch loop gives to the fast loop that the fast loop gives straight
// back would loop forever.
#pragma once

#include <array>
#include <cstdint>

#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/compiled_code.h"

namespace vexa::dispatch {

// The fetch loop's handlers, named as their labels. The first ones are in its table of
// handler addresses; the others run only what the fast loop hands back, so their
// addresses are not taken (every address-taken label is a target of every computed jump).
#define VEXA_FETCH_TABLE_HANDLERS(X)                                                      \
    X(op_general) /* generalOpcode: every code without a handler of its own */           \
    X(op_fast)    /* the fast loop, from this instruction on */                          \
    X(op_getVariable) X(op_setVariable) X(op_throw) X(op_call) X(op_compare) X(op_try) \
    X(op_with)
#define VEXA_FETCH_HAND_BACK_HANDLERS(X)                                            \
    X(op_arithmetic) X(op_add2) X(op_increment) X(op_getMember) X(op_setMember) \
    X(op_fastGetMember) X(op_fastCall) X(op_return)

// The fast loop's handlers, named as their labels: those that complete whatever they
// start, then those that may hand an instruction back, each with the fetch-loop handler
// that then runs it whole.
#define VEXA_FAST_HANDLERS(X)                                                                         \
    X(stop) /* not the fast loop's: it stops before the instruction */                               \
    X(op_nop) X(op_jump) X(op_if) X(op_pushString) X(op_pushNumber) X(op_pushNull) X(op_pushUndefined) \
    X(op_pushRegister) X(op_pushBoolean) X(op_pushPool) X(op_pushDuplicate) X(op_storeRegister)         \
    X(op_storeRegisterPop) X(op_pop) X(op_constantPool) X(op_not) X(op_fastCompare)                    \
    X(op_fastArithmetic) X(op_fastIncrement) X(op_fastConstant) X(op_fastSetMember) X(op_fastUpdateMember)
#define VEXA_FAST_HAND_BACK_HANDLERS(X)                                                           \
    X(op_return, op_return) X(op_compare, op_compare) X(op_arithmetic, op_arithmetic)             \
    X(op_add2, op_add2) X(op_increment, op_increment) X(op_getMember, op_getMember)               \
    X(op_setMember, op_setMember) X(op_fastGetMember, op_fastGetMember) X(op_fastCall, op_fastCall)

#define VEXA_DISPATCH_NAME(label, ...) label,
#define VEXA_DISPATCH_NEVER(label) Fetch::never,
#define VEXA_DISPATCH_HAND_BACK(label, back) Fetch::back,
enum class Fetch : uint8_t {
    VEXA_FETCH_TABLE_HANDLERS(VEXA_DISPATCH_NAME) VEXA_FETCH_HAND_BACK_HANDLERS(VEXA_DISPATCH_NAME) never
};
enum class Fast : uint8_t { VEXA_FAST_HANDLERS(VEXA_DISPATCH_NAME) VEXA_FAST_HAND_BACK_HANDLERS(VEXA_DISPATCH_NAME) };
// Where an instruction that each fast-loop handler hands back runs, by Fast.
inline constexpr Fetch kHandBack[] = {VEXA_FAST_HANDLERS(VEXA_DISPATCH_NEVER)
                                          VEXA_FAST_HAND_BACK_HANDLERS(VEXA_DISPATCH_HAND_BACK)};
#undef VEXA_DISPATCH_HAND_BACK
#undef VEXA_DISPATCH_NEVER
#undef VEXA_DISPATCH_NAME
// The fetch-loop handlers with an address in its table come first.
#define VEXA_DISPATCH_COUNT(label) +1
inline constexpr int kFetchTableHandlers = 0 VEXA_FETCH_TABLE_HANDLERS(VEXA_DISPATCH_COUNT);
#undef VEXA_DISPATCH_COUNT

// Label addresses in the order of a handler list, for a loop's own table of them.
#define VEXA_DISPATCH_LABEL(label, ...) &&label,

struct Route {
    uint8_t code;
    Fetch fetch;
    Fast fast;
};

// Every code this list leaves out goes to generalOpcode, and the fast loop stops before it.
inline constexpr Route kRoutes[] = {
    // Run by the fast loop: instructions that cannot run script, or that it hands back
    // when they would.
    {kOpEnd, Fetch::op_fast, Fast::op_return},
    {kOpNop, Fetch::op_fast, Fast::op_nop},
    {kOpGoto, Fetch::op_fast, Fast::op_jump},
    {opJump, Fetch::op_fast, Fast::op_jump},
    {opIf, Fetch::op_fast, Fast::op_if},
    {opReturn, Fetch::op_fast, Fast::op_return},
    {kOpPushString, Fetch::op_fast, Fast::op_pushString},
    {kOpPushNumber, Fetch::op_fast, Fast::op_pushNumber},
    {kOpPushNull, Fetch::op_fast, Fast::op_pushNull},
    {kOpPushUndefined, Fetch::op_fast, Fast::op_pushUndefined},
    {kOpPushRegister, Fetch::op_fast, Fast::op_pushRegister},
    {kOpPushBoolean, Fetch::op_fast, Fast::op_pushBoolean},
    {kOpPushPool, Fetch::op_fast, Fast::op_pushPool},
    {opPushDuplicate, Fetch::op_fast, Fast::op_pushDuplicate},
    {opStoreRegister, Fetch::op_fast, Fast::op_storeRegister},
    {kOpStoreRegisterPop, Fetch::op_fast, Fast::op_storeRegisterPop},
    {opPop, Fetch::op_fast, Fast::op_pop},
    {opConstantPool, Fetch::op_fast, Fast::op_constantPool},
    {opNot, Fetch::op_fast, Fast::op_not},
    {opEquals, Fetch::op_fast, Fast::op_compare},
    {opLess, Fetch::op_fast, Fast::op_compare},
    {opEquals2, Fetch::op_fast, Fast::op_compare},
    {opLess2, Fetch::op_fast, Fast::op_compare},
    {opStrictEquals, Fetch::op_fast, Fast::op_compare},
    {opGreater, Fetch::op_fast, Fast::op_compare},
    {opAdd, Fetch::op_fast, Fast::op_arithmetic},
    {opSubtract, Fetch::op_fast, Fast::op_arithmetic},
    {opMultiply, Fetch::op_fast, Fast::op_arithmetic},
    {opDivide, Fetch::op_fast, Fast::op_arithmetic},
    {opModulo, Fetch::op_fast, Fast::op_arithmetic},
    {opAdd2, Fetch::op_fast, Fast::op_add2},
    {opIncrement, Fetch::op_fast, Fast::op_increment},
    {opDecrement, Fetch::op_fast, Fast::op_increment},
    {opGetMember, Fetch::op_fast, Fast::op_getMember},
    {opSetMember, Fetch::op_fast, Fast::op_setMember},
    {kOpFastCompare, Fetch::op_fast, Fast::op_fastCompare},
    {kOpFastArithmetic, Fetch::op_fast, Fast::op_fastArithmetic},
    {kOpFastIncrement, Fetch::op_fast, Fast::op_fastIncrement},
    {kOpFastConstant, Fetch::op_fast, Fast::op_fastConstant},
    {kOpFastGetMember, Fetch::op_fast, Fast::op_fastGetMember},
    {kOpFastSetMember, Fetch::op_fast, Fast::op_fastSetMember},
    {kOpFastUpdateMember, Fetch::op_fast, Fast::op_fastUpdateMember},
    {kOpFastCall, Fetch::op_fast, Fast::op_fastCall},
    {kOpFastCallMethod, Fetch::op_fast, Fast::op_fastCall},
    {kOpFastCallVariableMethod, Fetch::op_fast, Fast::op_fastCall},
    // Run by the fetch loop alone.
    {opGetVariable, Fetch::op_getVariable, Fast::stop},
    {opSetVariable, Fetch::op_setVariable, Fast::stop},
    {opThrow, Fetch::op_throw, Fast::stop},
    {opCallFunction, Fetch::op_call, Fast::stop},
    {opCallMethod, Fetch::op_call, Fast::stop},
    {opNewObject, Fetch::op_call, Fast::stop},
    {opNewMethod, Fetch::op_call, Fast::stop},
    {opInstanceOf, Fetch::op_compare, Fast::stop},
    {opTry, Fetch::op_try, Fast::stop},
    {opWith, Fetch::op_with, Fast::stop},
};

struct Entry {
    Fetch fetch = Fetch::op_general;
    Fast fast = Fast::stop;
};

// The list by code.
inline constexpr std::array<Entry, 256> kTable = [] {
    std::array<Entry, 256> table{};
    for (const Route& route : kRoutes) table[route.code] = {route.fetch, route.fast};
    return table;
}();

// Where the fetch loop runs an instruction with this code that the fast loop hands back.
constexpr Fetch handedBackTo(uint8_t code) { return kHandBack[static_cast<uint8_t>(kTable[code].fast)]; }

// A loop's table of 256 handler addresses, by instruction code: labels holds the addresses
// of its handlers in list order, column is fetch or fast.
#define VEXA_DISPATCH_TABLE(l, c)                                                                                           \
    {                                                                                                                       \
        VEXA_DISPATCH_16(l, c, 0x00) VEXA_DISPATCH_16(l, c, 0x10) VEXA_DISPATCH_16(l, c, 0x20) VEXA_DISPATCH_16(l, c, 0x30) \
        VEXA_DISPATCH_16(l, c, 0x40) VEXA_DISPATCH_16(l, c, 0x50) VEXA_DISPATCH_16(l, c, 0x60) VEXA_DISPATCH_16(l, c, 0x70) \
        VEXA_DISPATCH_16(l, c, 0x80) VEXA_DISPATCH_16(l, c, 0x90) VEXA_DISPATCH_16(l, c, 0xa0) VEXA_DISPATCH_16(l, c, 0xb0) \
        VEXA_DISPATCH_16(l, c, 0xc0) VEXA_DISPATCH_16(l, c, 0xd0) VEXA_DISPATCH_16(l, c, 0xe0) VEXA_DISPATCH_16(l, c, 0xf0) \
    }
#define VEXA_DISPATCH_16(l, c, n) \
    VEXA_DISPATCH_4(l, c, n) VEXA_DISPATCH_4(l, c, n + 4) VEXA_DISPATCH_4(l, c, n + 8) VEXA_DISPATCH_4(l, c, n + 12)
#define VEXA_DISPATCH_4(l, c, n) \
    VEXA_DISPATCH_AT(l, c, n) VEXA_DISPATCH_AT(l, c, n + 1) VEXA_DISPATCH_AT(l, c, n + 2) VEXA_DISPATCH_AT(l, c, n + 3)
#define VEXA_DISPATCH_AT(labels, column, code) labels[static_cast<uint8_t>(::vexa::dispatch::kTable[code].column)],

// --- checks: each finds the first code that breaks its rule (256: none does; the
// compiler may name the code it found, in decimal) ---

template <typename Broken>
constexpr int firstCodeWhere(Broken broken) {
    for (int code = 0; code < 256; ++code) {
        if (broken(static_cast<uint8_t>(code))) return code;
    }
    return 256;
}

constexpr int timesListed(uint8_t code) {
    int times = 0;
    for (const Route& route : kRoutes) times += route.code == code;
    return times;
}

static_assert(firstCodeWhere([](uint8_t code) { return timesListed(code) > 1; }) == 256,
              "a code is listed twice");
static_assert(firstCodeWhere([](uint8_t code) {
                  return static_cast<int>(kTable[code].fetch) >= kFetchTableHandlers;
              }) == 256,
              "a code's fetch-loop handler must be one with an address in the fetch loop's table");
static_assert(firstCodeWhere([](uint8_t code) {
                  return kTable[code].fetch == Fetch::op_fast && kTable[code].fast == Fast::stop;
              }) == 256,
              "the fetch loop gives a code to the fast loop that the fast loop stops before: it would loop");
static_assert(firstCodeWhere([](uint8_t code) {
                  return kTable[code].fetch != Fetch::op_fast && kTable[code].fast != Fast::stop;
              }) == 256,
              "the fast loop runs a code that the fetch loop runs itself: one of them runs it differently");
static_assert(firstCodeWhere([](uint8_t code) { return handedBackTo(code) == Fetch::op_fast; }) == 256,
              "the fast loop hands a code back to the fast loop: it would loop");

}  // namespace vexa::dispatch
