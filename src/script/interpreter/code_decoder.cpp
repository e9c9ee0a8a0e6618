// Decoding action bytecode into instructions. Decoding happens in two phases: first every
// run of records reachable from the start and from every static target (branches, skip
// counts, try sections, the ends of with blocks) is read; then the runs are emitted, with
// fast paths placed in front of common sequences that no try or with boundary cuts, and
// targets resolved to instruction positions. Everything decoding makes comes from the
// engine's pools; when they run out, decoding stops and compileCode gives no code.
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "base/pool_containers.h"
#include "base/pool_objects.h"
#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/compiled_code.h"
#include "script/interpreter/constant_pool.h"
#include "script/script_engine.h"
#include "script/values/script_string.h"

namespace vexa {
namespace {

// Unresolvable targets resolve to the stop instruction that emitAll appends.
constexpr uint32_t kOutside = 0xFFFFFFFFu;  // a target outside the code: stop

// Operand bytes of one record. Reads past the end give zeros; strings end at their zero
// byte or at the end of the operands.
struct Operands {
    // p and n bound the operand bytes; at is the read position.
    const uint8_t* p;
    uint32_t n;
    uint32_t at = 0;

    // A read past the end still advances at. Every later read then also gives zero, and loops
    // testing at < n end.
    uint32_t u8() { return at < n ? p[at++] : (at++, 0u); }
    // Little-endian, so the bytes 0x34 0x12 give 0x1234.
    uint32_t u16() {
        uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    int32_t s16() { return static_cast<int16_t>(u16()); }
    // at moves past the zero byte. Without one, at becomes n + 1, so the next read gives nothing.
    std::string_view string() {
        if (at >= n) return {};
        const void* zero = std::memchr(p + at, 0, n - at);
        uint32_t end = zero ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - p) : n;
        std::string_view s(reinterpret_cast<const char*>(p + at), end - at);
        at = end + 1;
        return s;
    }
};

struct Fixup {
    uint32_t insn;    // run-local index (absolute after emission)
    uint32_t offset;  // target position, or kOutside
};

// Links a byte offset to the index, within its run, of the first instruction that record produced.
// emitAll uses it to map offsets to output positions.
struct RecordMark {
    uint32_t offset;
    uint32_t firstInsn;
};

// A straight line of instructions decoded from one start offset until it stops or reaches code
// already decoded.
struct Run {
    PoolVector<Insn> insns;
    PoolVector<RecordMark> records;
    PoolVector<Fixup> fixups;
};

// A part decoding could not make: decoding stops, and run() gives no code.
template <class Part>
Part made(Part part) {
    // A null part becomes std::bad_alloc, the same failure as a pool allocation running out.
    if (!part) throw std::bad_alloc();
    return part;
}

// Comparisons can absorb the opNot and opIf records that follow them (see decodeSimple).
bool isComparison(uint8_t code) {
    switch (code) {
        case opEquals:
        case opLess:
        case opEquals2:
        case opLess2:
        case opGreater:
        case opStrictEquals:
        case opInstanceOf: return true;
        default: return false;
    }
}

// Opcodes without operands that the fetch loop knows.
bool isKnownSimpleOpcode(uint8_t code) {
    // A code not listed here still takes one byte, but decodes to a nop.
    switch (code) {
        case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c:
        case 0x0d: case 0x0e: case 0x0f: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15:
        case 0x17: case 0x18: case 0x1c: case 0x1d: case 0x20: case 0x21: case 0x22: case 0x23: case 0x24:
        case 0x25: case 0x26: case 0x27: case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x30:
        case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37: case 0x3a: case 0x3b:
        case 0x3c: case 0x3d: case 0x3e: case 0x3f: case 0x40: case 0x41: case 0x42: case 0x43: case 0x44:
        case 0x45: case 0x46: case 0x47: case 0x48: case 0x49: case 0x4a: case 0x4b: case 0x4c: case 0x4d:
        case 0x4e: case 0x4f: case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x60:
        case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66: case 0x67: case 0x68: case 0x69:
        case 0x9e: return true;
        default: return false;
    }
}

Insn makeInsn(uint8_t op, uint32_t offset, uint16_t a = 0) {
    Insn insn;
    // Zeroing first leaves every field not set here, union members included, at zero.
    std::memset(&insn, 0, sizeof insn);
    insn.op = op;
    insn.offset = offset;
    insn.a = a;
    return insn;
}

class Decoder {
public:
    // Version 5 and below decode strings and pools in legacy mode. code_ is null when it cannot be
    // made, and run() then gives no code.
    Decoder(ScriptEngine& engine, const uint8_t* bytes, uint32_t length, int version, uint32_t registerCount)
        : engine_(engine),
          bytes_(bytes),
          length_(length),
          legacy_(version <= 5),
          registerCount_(registerCount),
          code_(CodeRef::adopt(engineNew<CompiledCode>())) {
        if (!code_) return;
        code_->version = version;
        code_->length = length;
    }

    // The code, or null when memory ran out (what was made goes with the decoder).
    CodeRef run() {
        // seen_ has length + 1 entries, so the end offset itself can be a target. The boundaries
        // are sorted for the binary search in boundaryWithin.
        bool decoded = code_ && whileMemoryLasts([&] {
            seen_.assign(size_t(length_) + 1, false);
            worklist_.push_back(0);
            while (!worklist_.empty()) {
                uint32_t start = worklist_.back();
                worklist_.pop_back();
                // An offset can be queued several times before its run is decoded, so it is
                // checked again here.
                if (start <= length_ && !seen_[start]) decodeRun(start);
            }
            std::sort(boundaries_.begin(), boundaries_.end());
            emitAll();
        });
        return decoded ? std::move(code_) : CodeRef();
    }

private:
    // --- phase 1: runs ---

    void target(uint32_t offset) {
        // Offsets outside 0...length are not queued.
        if (offset <= length_ && !seen_[offset]) worklist_.push_back(offset);
    }
    // Relative to the next record's offset. For next 20, relative -8 gives 12, while -30 falls
    // below zero and gives kOutside without being queued.
    uint32_t targetOffset(uint32_t next, int32_t relative) {
        int64_t t = static_cast<int64_t>(next) + relative;
        if (t < 0 || t > static_cast<int64_t>(length_)) return kOutside;
        target(static_cast<uint32_t>(t));
        return static_cast<uint32_t>(t);
    }

    // Where a record ends, or 0 when it runs past the code (the fetch loop stops there).
    uint32_t recordEnd(uint32_t pos) const {
        // Codes below 0x80 are one byte. The others have a three-byte header whose last two bytes
        // are a little-endian operand length, so at pos 10 with length bytes 0x05 0x00 the record
        // ends at 18.
        if (pos >= length_) return 0;
        if (bytes_[pos] < 0x80) return pos + 1;
        if (pos + 3 > length_) return 0;
        uint32_t end = pos + 3 + (bytes_[pos + 1] | (bytes_[pos + 2] << 8));
        return end <= length_ ? end : 0;
    }

    // The position after skipping count records from pos (stopping at the end code or at
    // a record that runs past the code).
    uint32_t skipRecords(uint32_t pos, uint32_t count) const {
        // The end code (0) is not skipped, so a skip that reaches it lands on it.
        for (uint32_t i = 0; i < count && pos < length_ && bytes_[pos] != 0; ++i) {
            uint32_t end = recordEnd(pos);
            if (!end) return kOutside;
            pos = end;
        }
        return pos;
    }

    // A run that reaches an offset another run already decoded ends with a goto to it, so each
    // offset is decoded only once.
    void decodeRun(uint32_t start) {
        Run run;
        uint32_t pos = start;
        for (;;) {
            if (pos != start && pos <= length_ && seen_[pos]) {
                Insn go = makeInsn(kOpGoto, pos);
                run.fixups.push_back({static_cast<uint32_t>(run.insns.size()), pos});
                run.insns.push_back(go);
                break;
            }
            bool goesOn = true;
            pos = decodeRecord(run, pos, goesOn);
            if (!goesOn) break;
        }
        runs_.push_back(std::move(run));
    }

    void mark(Run& run, uint32_t pos) {
        run.records.push_back({pos, static_cast<uint32_t>(run.insns.size())});
        // Marking the offset as seen stops any later run from decoding it again.
        if (pos <= length_) seen_[pos] = true;
    }

    void stop(Run& run, uint32_t pos) { run.insns.push_back(makeInsn(kOpEnd, pos)); }

    // Decodes the record at pos into the run; returns where the run goes on.
    uint32_t decodeRecord(Run& run, uint32_t pos, bool& goesOn) {
        mark(run, pos);
        uint32_t end = recordEnd(pos);
        // The end of the code, an end code, or a record cut off by the end of the code ends the
        // run with a stop instruction.
        if (pos >= length_ || bytes_[pos] == 0 || !end) {
            stop(run, pos);
            goesOn = false;
            return pos;
        }
        uint8_t code = bytes_[pos];
        if (code < 0x80) return decodeSimple(run, pos, code, goesOn);
        Operands in{bytes_ + pos + 3, end - pos - 3};
        Insn insn = makeInsn(code, pos);
        switch (code) {
            case opGotoFrame: insn.u.index = in.u16(); break;
            case opGetURL:
                insn.u.index = addText(in.string());
                addText(in.string());
                break;
            case opStoreRegister:
                insn.a = static_cast<uint16_t>(in.u8());
                if (insn.a >= registerCount_) {
                    // No such register: the value stays on the stack, as after any store.
                    insn.op = kOpNop;
                    break;
                }
                // The pop is still emitted at its own offset, so a branch to it lands on a real
                // instruction. The run goes on at end + 1, after the one-byte pop.
                if (end < length_ && bytes_[end] == opPop) {
                    // The store takes the value off the stack and the pop is skipped.
                    insn.op = kOpStoreRegisterPop;
                    run.insns.push_back(insn);
                    mark(run, end);
                    run.insns.push_back(makeInsn(opPop, end));
                    return end + 1;
                }
                break;
            case opConstantPool:
                // The index is the pool's position in the code's list of parsed pools.
                insn.u.index = static_cast<uint32_t>(code_->pools.size());
                code_->pools.push_back(made(parseConstantPool(in.p, in.n, legacy_)));
                break;
            case opWaitForFrame: {
                insn.a = static_cast<uint16_t>(in.u16());
                // The skip count becomes a target after that many records past this one.
                uint32_t skip = in.u8();
                addFixup(run, skipTarget(end, skip));
                break;
            }
            case opWaitForFrame2: addFixup(run, skipTarget(end, in.u8())); break;
            case opSetTarget:
            case opGoToLabel: insn.u.index = addText(in.string()); break;
            case opDefineFunction:
            case opDefineFunction2: {
                uint32_t bodyEnd = 0;
                // The function's body bytes are stepped over, and the run goes on after them. When
                // the body runs past the code, insn has become a stop and the break ends the run.
                if (!decodeFunction(in, code == opDefineFunction2, end, insn, bodyEnd)) break;
                run.insns.push_back(insn);
                return bodyEnd;
            }
            case opTry:
                if (!decodeTry(in, end, insn)) {
                    insn = makeInsn(kOpEnd, pos);
                    goesOn = false;
                }
                break;
            case opWith: {
                uint32_t size = in.u16();
                // The with block covers size bytes after the record. Its end is queued as a
                // target.
                WithInfo info{end, end + size, 0};
                insn.u.index = static_cast<uint32_t>(code_->withs.size());
                code_->withs.push_back(info);
                boundaries_.push_back(info.start);
                boundaries_.push_back(info.end);
                target(info.end);
                break;
            }
            case opPush: return decodePush(run, in, pos, end);
            case opJump:
                addFixup(run, targetOffset(end, in.s16()));
                goesOn = false;
                break;
            case opGetURL2: insn.a = static_cast<uint16_t>(in.u8()); break;
            // A conditional branch queues its target, and the run goes on at the next record.
            case opIf: addFixup(run, targetOffset(end, in.s16())); break;
            case opCall: break;
            case opGotoFrame2:
                insn.a = static_cast<uint16_t>(in.u8());
                // Only when the bit with value 2 is set in the flags byte does a 16-bit operand
                // follow.
                insn.u.index = (insn.a & 2) ? in.u16() : 0;
                break;
            // An unknown long record is skipped whole by its length.
            default: insn.op = kOpNop; break;
        }
        if (insn.op == kOpEnd) goesOn = false;
        run.insns.push_back(insn);
        return end;
    }

    // Fixups refer to the instruction about to be pushed.
    void addFixup(Run& run, uint32_t offset) { run.fixups.push_back({static_cast<uint32_t>(run.insns.size()), offset}); }

    uint32_t skipTarget(uint32_t next, uint32_t count) {
        uint32_t t = skipRecords(next, count);
        if (t != kOutside) target(t);
        return t;
    }

    uint32_t addText(std::string_view text) {
        code_->texts.emplace_back(text.data(), text.size());
        return static_cast<uint32_t>(code_->texts.size() - 1);
    }

    // A comparison absorbs up to two following opNot records and an opIf that has at least two
    // operand bytes. For [Less][Not][If], the Less gets a = 2, the invert and branch flags, and a
    // fixup to the If's target. A double Not gives a = 3 and no invert, since the two cancel.
    uint32_t decodeSimple(Run& run, uint32_t pos, uint8_t code, bool& goesOn) {
        if (!isKnownSimpleOpcode(code)) {
            run.insns.push_back(makeInsn(kOpNop, pos));
            return pos + 1;
        }
        Insn insn = makeInsn(code, pos);
        if (code == opReturn || code == opThrow) goesOn = false;
        if (!isComparison(code)) {
            run.insns.push_back(insn);
            return pos + 1;
        }
        // The peephole rules: up to two following opNot records and an opIf are consumed.
        uint32_t next = pos + 1;
        uint32_t nots = 0;
        while (nots < 2 && next < length_ && bytes_[next] == opNot) {
            ++nots;
            ++next;
        }
        uint32_t ifEnd = 0;
        if (next < length_ && bytes_[next] == opIf) {
            uint32_t end = recordEnd(next);
            // The If needs its two offset bytes; a shorter If is not absorbed.
            if (end && end - next - 3 >= 2) ifEnd = end;
        }
        insn.a = static_cast<uint16_t>(nots + (ifEnd ? 1 : 0));
        if (nots == 1) insn.flags |= kInsnInvert;
        if (ifEnd) {
            insn.flags |= kInsnBranch;
            Operands in{bytes_ + next + 3, ifEnd - next - 3};
            addFixup(run, targetOffset(ifEnd, in.s16()));
        }
        run.insns.push_back(insn);
        // The consumed records follow as plain instructions, reached by branches into them
        // or when the comparison pushes undefined.
        for (uint32_t i = 0; i < nots; ++i) {
            mark(run, pos + 1 + i);
            run.insns.push_back(makeInsn(opNot, pos + 1 + i));
        }
        if (!ifEnd) return next;
        mark(run, next);
        Insn branch = makeInsn(opIf, next);
        Operands in{bytes_ + next + 3, ifEnd - next - 3};
        addFixup(run, targetOffset(ifEnd, in.s16()));
        run.insns.push_back(branch);
        return ifEnd;
    }

    // Each pushed item becomes one instruction at the record's offset. A double's first four bytes
    // are its high word and the next four its low word. A register past the count pushes
    // undefined, and booleans become 0 or 1.
    uint32_t decodePush(Run& run, Operands& in, uint32_t pos, uint32_t end) {
        size_t before = run.insns.size();
        while (in.at < in.n) {
            uint32_t type = in.u8();
            Insn item = makeInsn(kOpPushUndefined, pos);
            uint32_t left = in.n - in.at;
            bool complete = true;
            switch (type) {
                case kPushString: {
                    const void* zero = std::memchr(in.p + in.at, 0, left);
                    if (!zero) {
                        complete = false;
                        break;
                    }
                    std::string_view text = in.string();
                    item.op = kOpPushString;
                    item.u.index = static_cast<uint32_t>(code_->literals.size());
                    code_->literals.push_back(
                        ScriptValue::adoptString(newStringFromNarrow(text, legacy_, *engine_.codePage)));
                    break;
                }
                case kPushFloat: {
                    if (left < 4) {
                        complete = false;
                        break;
                    }
                    uint32_t bits = in.u16();
                    bits |= in.u16() << 16;
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    item.op = kOpPushNumber;
                    item.u.number = f;
                    break;
                }
                case kPushNull: item.op = kOpPushNull; break;
                case kPushUndefined: break;
                case kPushRegister:
                case kPushBoolean:
                case kPushConstant8:
                    if (left < 1) {
                        complete = false;
                        break;
                    }
                    item.a = static_cast<uint16_t>(in.u8());
                    item.op = type == kPushRegister ? kOpPushRegister : type == kPushBoolean ? kOpPushBoolean : kOpPushPool;
                    if (type == kPushRegister && item.a >= registerCount_) item.op = kOpPushUndefined;
                    if (type == kPushBoolean) item.a = item.a != 0;
                    break;
                case kPushDouble: {
                    if (left < 8) {
                        complete = false;
                        break;
                    }
                    uint64_t high = in.u16();
                    high |= in.u16() << 16;
                    uint64_t low = in.u16();
                    low |= in.u16() << 16;
                    uint64_t bits = (high << 32) | low;
                    item.op = kOpPushNumber;
                    std::memcpy(&item.u.number, &bits, sizeof bits);
                    break;
                }
                case kPushInteger: {
                    if (left < 4) {
                        complete = false;
                        break;
                    }
                    uint32_t bits = in.u16();
                    bits |= in.u16() << 16;
                    item.op = kOpPushNumber;
                    item.u.number = static_cast<int32_t>(bits);
                    break;
                }
                case kPushConstant16:
                    if (left < 2) {
                        complete = false;
                        break;
                    }
                    item.op = kOpPushPool;
                    item.a = static_cast<uint16_t>(in.u16());
                    break;
                default: complete = false; break;
            }
            // A cut-off item and anything after it are not pushed.
            if (!complete) break;
            run.insns.push_back(item);
        }
        // A record with no complete item still gets a nop, so its offset maps to an instruction.
        if (run.insns.size() == before) run.insns.push_back(makeInsn(kOpNop, pos));
        return end;
    }

    // Records the function's name, parameters and body bytes. The body is decoded only later, by
    // templateCode. A form-2 function is light when it needs no arguments object, super or `this`
    // local and every parameter is in a register.
    bool decodeFunction(Operands& in, bool form2, uint32_t next, Insn& insn, uint32_t& bodyEnd) {
        TemplateRef function = made(TemplateRef::adopt(engineNew<FunctionTemplate>()));
        function->version = code_->version;
        function->form2 = form2;
        std::string_view name = in.string();
        if (!name.empty()) function->name = AtomRef::adopt(internText(engine_.atoms, name));
        uint32_t count = in.u16();
        if (form2) {
            function->registerCount = static_cast<uint8_t>(in.u8());
            function->flags = static_cast<uint16_t>(in.u16());
        }
        // Parameters stop at the end of the operands, even when the count asks for more.
        for (uint32_t i = 0; i < count && in.at < in.n; ++i) {
            ParameterInfo parameter;
            parameter.reg = form2 ? static_cast<uint8_t>(in.u8()) : 0;
            parameter.name = AtomRef::adopt(internText(engine_.atoms, in.string()));
            function->parameters.push_back(std::move(parameter));
        }
        uint32_t size = in.u16();
        bodyEnd = next + size;
        // A body that runs past the code stops the block here.
        if (bodyEnd > length_) {
            insn = makeInsn(kOpEnd, insn.offset);
            bodyEnd = 0;
            return false;
        }
        function->body.assign(bytes_ + next, bytes_ + bodyEnd);
        if (form2) {
            const uint16_t f = function->flags;
            bool arguments = (f & kFunctionPreloadArguments) || !(f & kFunctionSuppressArguments);
            bool super = function->version >= 6 && ((f & kFunctionPreloadSuper) || !(f & kFunctionSuppressSuper));
            bool thisLocal = !(f & (kFunctionPreloadThis | kFunctionSuppressThis));
            bool registersOnly = true;
            for (const ParameterInfo& p : function->parameters) registersOnly = registersOnly && p.reg != 0;
            function->light = !arguments && !super && !thisLocal && registersOnly;
        }
        insn.u.index = static_cast<uint32_t>(code_->functions.size());
        code_->functions.push_back(std::move(function));
        return true;
    }

    // The sections lie one after another after the record. With next 100 and sizes 10, 5 and 0,
    // the sections end at 110, 115 and 115.
    bool decodeTry(Operands& in, uint32_t next, Insn& insn) {
        TryInfo info{};
        info.flags = static_cast<uint8_t>(in.u8());
        uint32_t trySize = in.u16();
        uint32_t catchSize = in.u16();
        uint32_t finallySize = in.u16();
        if (info.flags & kTryCatchInRegister) info.catchRegister = static_cast<uint8_t>(in.u8());
        else info.catchName = AtomRef::adopt(internText(engine_.atoms, in.string()));
        info.tryStart = next;
        info.tryEnd = next + trySize;
        info.catchEnd = info.tryEnd + catchSize;
        info.finallyEnd = info.catchEnd + finallySize;
        // Sections that run past the code stop the block here.
        if (info.finallyEnd > length_) return false;
        // A try with neither a catch nor a finally adds no boundaries and no targets.
        if (!(info.flags & (kTryHasCatch | kTryHasFinally))) {
            insn.op = kOpNop;  // a record with neither catch nor finally makes no entry
            return true;
        }
        for (uint32_t b : {info.tryStart, info.tryEnd, info.catchEnd, info.finallyEnd}) boundaries_.push_back(b);
        target(info.tryEnd);
        target(info.catchEnd);
        target(info.finallyEnd);
        insn.u.index = static_cast<uint32_t>(code_->tries.size());
        code_->tries.push_back(std::move(info));
        return true;
    }

    // --- phase 2: emission ---

    // True when a with or try boundary lies after from and at or before to.
    bool boundaryWithin(uint32_t from, uint32_t to) const {
        // A boundary exactly at from does not count, so with boundaries {10, 20}, checking 10 to
        // 15 gives false and checking 9 to 12 gives true.
        auto it = std::upper_bound(boundaries_.begin(), boundaries_.end(), from);
        return it != boundaries_.end() && *it <= to;
    }

    // The operation of a member update at insns[i...]: [register o][pooled n][register o]
    // [pooled n][getMember], then [number][add2, add, subtract or multiply] or [increment or
    // decrement], then [setMember]; 0 when the records are not one.
    static uint8_t memberUpdateAt(const PoolVector<Insn>& insns, size_t i) {
        // obj.n += 1 as [r][n][r][n][getMember][1][add2][setMember] is eight instructions. The
        // increment and decrement forms are seven.
        if (i + 7 > insns.size()) return 0;
        const Insn* in = &insns[i];
        if (in[0].op != kOpPushRegister || in[1].op != kOpPushPool || in[2].op != kOpPushRegister ||
            in[2].a != in[0].a || in[3].op != kOpPushPool || in[3].a != in[1].a || in[4].op != opGetMember) {
            return 0;
        }
        if ((in[5].op == opIncrement || in[5].op == opDecrement) && in[6].op == opSetMember) return in[5].op;
        const uint8_t op = in[6].op;
        const bool arithmetic = op == opAdd2 || op == opAdd || op == opSubtract || op == opMultiply;
        return i + 8 <= insns.size() && in[5].op == kOpPushNumber && arithmetic && in[7].op == opSetMember ? op : 0;
    }

    // A fast path standing in front of insns[i...]: its instruction, or op 0 when none fits.
    Insn fastPathAt(const PoolVector<Insn>& insns, size_t i) const {
        // op 0 means no fast path. Otherwise u.fast.length counts the plain instructions the fast
        // path covers, which are still emitted after it.
        Insn fast = makeInsn(kOpEnd, insns[i].offset);
        fast.op = 0;
        auto at = [&](size_t k) -> const Insn* { return i + k < insns.size() ? &insns[i + k] : nullptr; };
        const Insn* first = at(0);
        const Insn* second = at(1);
        const Insn* third = at(2);
        if (!first || !second || !third) return fast;
        uint8_t length = 0;
        // A call with a constant argument count and a pooled name: [count][name][call],
        // [count][receiver register][name][method call] or [count][receiver variable name]
        // [getVariable][name][method call].
        if (first->op == kOpPushNumber) {
            const Insn* fourth = at(3);
            const Insn* fifth = at(4);
            if (second->op == kOpPushPool && (third->op == opCallFunction || third->op == opNewObject)) {
                fast.op = kOpFastCall;
                length = 3;
            } else if (second->op == kOpPushPool && third->op == opGetVariable && fourth &&
                       fourth->op == kOpPushPool && fifth && (fifth->op == opCallMethod || fifth->op == opNewMethod)) {
                fast.op = kOpFastCallVariableMethod;
                length = 5;
            } else if (second->op == kOpPushRegister && third->op == kOpPushPool && fourth &&
                       (fourth->op == opCallMethod || fourth->op == opNewMethod)) {
                fast.op = kOpFastCallMethod;
                length = 4;
            } else if (second->op == opAdd2 || second->op == opAdd || second->op == opSubtract ||
                       second->op == opMultiply) {
                fast.op = kOpFastConstant;
                fast.u.fast.op = second->op;
                length = 2;
            }
            // length is set whenever fast.op is, and the at() checks above keep i + length - 1
            // inside the run.
            if (!fast.op || boundaryWithin(insns[i].offset, insns[i + length - 1].offset)) {
                fast.op = 0;
                return fast;
            }
            if (fast.op != kOpFastConstant) {
                // Calls take a whole argument count, kept in a; others run the plain records.
                const double count = first->u.number;
                // The argument count must be a whole number from 0 to 65535, so 2.5 or -1 leaves
                // the plain records to run.
                if (!(count >= 0 && count <= 65535) || count != static_cast<uint16_t>(count)) {
                    fast.op = 0;
                    return fast;
                }
                fast.a = static_cast<uint16_t>(count);
            }
            fast.u.fast.length = length;
            return fast;
        }
        if (first->op != kOpPushRegister) return fast;
        if (const uint8_t op = memberUpdateAt(insns, i)) {
            fast.op = kOpFastUpdateMember;
            fast.u.fast.op = op;
            length = op == opIncrement || op == opDecrement ? 7 : 8;
        } else if ((second->op == opIncrement || second->op == opDecrement) && third->op == kOpStoreRegisterPop) {
            fast.op = kOpFastIncrement;
            fast.u.fast.op = second->op;
            fast.u.fast.reg = static_cast<uint8_t>(third->a);
            length = 4;  // push, increment, store, pop
            // The end of a loop body: the jump back follows.
            const Insn* after = at(4);
            // The jump is included only when no boundary lies between the push and it.
            if (after && after->op == opJump && !boundaryWithin(insns[i].offset, after->offset)) {
                fast.flags |= kInsnThenJump;
                length = 5;
            }
        } else if ((second->op == kOpPushPool || second->op == kOpPushRegister) && third->op == opGetMember) {
            fast.op = kOpFastGetMember;
            if (second->op == kOpPushRegister) fast.flags |= kInsnSecondRegister;
            length = 3;
        } else if ((second->op == kOpPushPool || second->op == kOpPushRegister) && third->op == kOpPushRegister &&
                   at(3) && at(3)->op == opSetMember) {
            fast.op = kOpFastSetMember;
            if (second->op == kOpPushRegister) fast.flags |= kInsnSecondRegister;
            fast.u.fast.reg = static_cast<uint8_t>(third->a);
            length = 4;
        } else if (second->op == kOpPushNumber || second->op == kOpPushRegister) {
            if (second->op == kOpPushRegister) fast.flags |= kInsnSecondRegister;
            fast.u.fast.op = third->op;
            switch (third->op) {
                case opEquals:
                case opLess:
                case opEquals2:
                case opLess2:
                case opGreater:
                case opStrictEquals:
                    fast.op = kOpFastCompare;
                    length = 3;
                    break;
                case opAdd:
                case opAdd2:
                case opSubtract:
                case opMultiply: {
                    fast.op = kOpFastArithmetic;
                    length = 3;
                    const Insn* store = at(3);
                    if (store && store->op == kOpStoreRegisterPop) {
                        fast.flags |= kInsnStore;
                        fast.u.fast.reg = static_cast<uint8_t>(store->a);
                        length = 5;  // and the skipped pop
                    }
                    break;
                }
                default: break;
            }
        }
        if (!fast.op || i + length > insns.size()) {
            fast.op = 0;
            return fast;
        }
        if (boundaryWithin(insns[i].offset, insns[i + length - 1].offset)) {
            fast.op = 0;
            return fast;
        }
        // The first register goes in the low byte and a second register in the high byte, so r3
        // and r5 give 0x0503.
        fast.a = static_cast<uint16_t>(first->a | (second->op == kOpPushRegister ? second->a << 8 : 0));
        fast.u.fast.length = length;
        return fast;
    }

    // indexAt maps each record's offset to the position of its fast path when it has one,
    // otherwise to its first instruction. Branches to a record therefore enter through its fast
    // path.
    void emitAll() {
        PoolVector<int32_t> indexAt(size_t(length_) + 1, -1);
        struct Pending {
            uint32_t insn;
            uint32_t offset;
        };
        PoolVector<Pending> pending;
        PoolVector<Insn>& out = code_->insns;
        for (Run& run : runs_) {
            PoolVector<uint32_t> where(run.insns.size());
            size_t mark = 0;
            size_t groupEnd = 0;  // no fast path starts inside another one's sequence
            for (size_t i = 0; i < run.insns.size(); ++i) {
                Insn fast = makeInsn(kOpEnd, 0);
                fast.op = 0;
                if (i >= groupEnd) fast = fastPathAt(run.insns, i);
                if (fast.op) groupEnd = i + fast.u.fast.length;
                if (fast.op == kOpFastCall || fast.op == kOpFastCallVariableMethod) {
                    // Each fast call gets its own variable cache, and its index goes in
                    // u.fast.target.
                    fast.u.fast.target = static_cast<int32_t>(code_->variableCaches.size());
                    code_->variableCaches.emplace_back();
                }
                uint32_t entry = static_cast<uint32_t>(out.size());
                if (fast.op) out.push_back(fast);
                where[i] = static_cast<uint32_t>(out.size());
                while (mark < run.records.size() && run.records[mark].firstInsn == i) {
                    uint32_t offset = run.records[mark].offset;
                    // The first mapping for an offset wins.
                    if (offset <= length_ && indexAt[offset] < 0) indexAt[offset] = static_cast<int32_t>(entry);
                    ++mark;
                }
                out.push_back(run.insns[i]);
            }
            for (const Fixup& f : run.fixups) pending.push_back({where[f.insn], f.offset});
        }
        // The appended stop is where every unresolvable target goes.
        uint32_t stopIndex = static_cast<uint32_t>(out.size());
        out.push_back(makeInsn(kOpEnd, length_));
        auto resolve = [&](uint32_t offset) -> uint32_t {
            if (offset == kOutside || offset > length_ || indexAt[offset] < 0) return stopIndex;
            return static_cast<uint32_t>(indexAt[offset]);
        };
        // Targets are relative. A fixup at index 12 for an offset mapped to 4 gets -8.
        for (const Pending& p : pending) out[p.insn].u.target = static_cast<int32_t>(resolve(p.offset)) - static_cast<int32_t>(p.insn);
        // Fast comparisons branch where their comparison does; a fast increment followed
        // by a jump goes where the jump goes.
        for (size_t i = 0; i < out.size(); ++i) {
            Insn& insn = out[i];
            if (insn.op == kOpFastIncrement && (insn.flags & kInsnThenJump)) {
                // The jump is the fifth plain instruction after the fast path (push, step, store,
                // pop, jump). A jump at 105 with target -40 goes to 65, which is -35 from the fast
                // path at 100.
                insn.u.fast.target = out[i + 5].u.target + 5;
                continue;
            }
            if (insn.op != kOpFastCompare) continue;
            // The comparison is the third plain instruction after the fast path. Adding its a
            // makes the covered length include the absorbed nots and if.
            const Insn& comparison = out[i + 3];
            if (comparison.flags & kInsnBranch) {
                insn.u.fast.target = comparison.u.target + 3;
                insn.flags |= kInsnBranch;
            }
            insn.flags |= comparison.flags & kInsnInvert;
            insn.u.fast.length = static_cast<uint8_t>(3 + comparison.a);
        }
        for (TryInfo& t : code_->tries) {
            t.catchIndex = resolve(t.tryEnd);
            t.finallyIndex = resolve(t.catchEnd);
            t.endIndex = resolve(t.finallyEnd);
        }
        for (WithInfo& w : code_->withs) w.endIndex = resolve(w.end);
        // Without tries or withs no instruction needs a region check.
        if (code_->tries.empty() && code_->withs.empty()) return;
        // Ranges can be left only where control jumps or crosses a range boundary.
        for (const Pending& p : pending) out[resolve(p.offset)].flags |= kInsnRegionCheck;
        for (size_t i = 1; i < out.size(); ++i) {
            if (boundaryWithin(out[i - 1].offset, out[i].offset)) out[i].flags |= kInsnRegionCheck;
        }
        for (const TryInfo& t : code_->tries) {
            for (uint32_t index : {t.catchIndex, t.finallyIndex, t.endIndex}) out[index].flags |= kInsnRegionCheck;
        }
        for (const WithInfo& w : code_->withs) out[w.endIndex].flags |= kInsnRegionCheck;
    }

    ScriptEngine& engine_;
    const uint8_t* bytes_;
    uint32_t length_;
    bool legacy_;
    uint32_t registerCount_;
    CodeRef code_;
    PoolVector<bool> seen_;
    PoolVector<uint32_t> worklist_;
    PoolVector<uint32_t> boundaries_;
    PoolVector<Run> runs_;
};

}  // namespace

CodeRef compileCode(ScriptEngine& engine, const uint8_t* bytes, uint32_t length, int version, uint32_t registerCount) {
    return Decoder(engine, bytes, length, version, registerCount).run();
}

void retainCode(CompiledCode* code) {
    if (code) ++code->refCount;
}

void releaseCode(CompiledCode* code) {
    if (code && --code->refCount == 0) engineDelete(code);
}

void retainTemplate(FunctionTemplate* function) {
    if (function) ++function->refCount;
}

void releaseTemplate(FunctionTemplate* function) {
    if (function && --function->refCount == 0) engineDelete(function);
}

CompiledCode* templateCode(ScriptEngine& engine, FunctionTemplate* function) {
    // The body is decoded on first use, and the code is kept on the template. A failed decode
    // leaves it null, so the next call tries again.
    if (!function->code) {
        function->code = compileCode(engine, function->body.data(), static_cast<uint32_t>(function->body.size()),
                                     function->version, function->form2 ? function->registerCount : kGlobalRegisterCount);
    }
    return function->code;
}

}  // namespace vexa
