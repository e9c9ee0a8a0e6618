// With ranges and try handlers: entering them, leaving their code ranges (normally or by
// a branch), throws that unwind through handlers and calls, and returns that run finally
// sections first.
#include "script/interpreter/action_opcodes.h"
#include "script/interpreter/core_objects.h"
#include "script/interpreter/interpreter.h"
#include "script/script_engine.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

void sectionRange(const Handler& handler, uint32_t& start, uint32_t& end) {
    const TryInfo& t = *handler.info;
    switch (handler.section) {
        case kSectionTry:
            start = t.tryStart;
            end = t.tryEnd;
            break;
        case kSectionCatch:
            start = t.tryEnd;
            end = t.catchEnd;
            break;
        default:
            start = t.catchEnd;
            end = t.finallyEnd;
            break;
    }
}

}  // namespace

void ActionInterpreter::updateRegion(ActionContext* context) {
    uint32_t lo = 0;
    uint32_t hi = UINT32_MAX;
    for (const Handler& handler : context->handlers) {
        uint32_t start, end;
        sectionRange(handler, start, end);
        if (start > lo) lo = start;
        if (end < hi) hi = end;
    }
    for (uint32_t i = 0; i < context->scopeCount; ++i) {
        const ScopeEntry& entry = context->scope[i];
        if (entry.kind != kScopeWith) continue;
        if (entry.withStart > lo) lo = entry.withStart;
        if (entry.withEnd < hi) hi = entry.withEnd;
    }
    context->regionLo = lo;
    context->regionHi = hi;
}

const Insn* ActionInterpreter::leaveRegions(ActionContext* context, const Insn* at, uint32_t entryDepth) {
    const Insn* base = context->code->insns.data();
    while (!context->handlers.empty()) {
        Handler& handler = context->handlers.back();
        uint32_t start, end;
        sectionRange(handler, start, end);
        uint32_t pc = at->offset;
        if (pc >= start && pc < end) break;
        const bool normalEnd = pc == end;
        if (handler.section != kSectionFinally) {
            // Leaving the try or catch section: by its end the construct is done; by a
            // branch execution goes where the branch went. A finally section runs first.
            const Insn* resume = normalEnd ? base + handler.info->endIndex : at;
            if (handler.info->flags & kTryHasFinally) {
                handler.section = kSectionFinally;
                handler.pending = kPendingContinue;
                handler.continueAt = resume;
                at = base + handler.info->finallyIndex;
            } else {
                context->handlers.pop_back();
                at = resume;
            }
            continue;
        }
        // The finally section ends: what it held back goes on. A branch out of it drops that.
        uint8_t pending = handler.pending;
        ScriptValue value = std::move(handler.value);
        const Insn* resume = handler.continueAt;
        context->handlers.pop_back();
        if (!normalEnd) continue;
        if (pending == kPendingContinue) {
            at = resume;
        } else if (pending == kPendingThrow) {
            updateRegion(context);
            startThrow(std::move(value));
            return at;  // the loop unwinds before running anything
        } else if (pending == kPendingReturn) {
            updateRegion(context);
            return startReturn(std::move(value), entryDepth);
        }
    }
    // With entries that no longer cover the position end.
    uint32_t pc = at->offset;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < context->scopeCount; ++i) {
        ScopeEntry& entry = context->scope[i];
        if (entry.kind == kScopeWith && (pc < entry.withStart || pc >= entry.withEnd)) {
            entry.object = ScriptValue();
            continue;
        }
        if (kept != i) {
            context->scope[kept].object = std::move(entry.object);
            context->scope[kept].withStart = entry.withStart;
            context->scope[kept].withEnd = entry.withEnd;
            context->scope[kept].kind = entry.kind;
        }
        ++kept;
    }
    context->scopeCount = kept;
    updateRegion(context);
    return at;
}

const Insn* ActionInterpreter::enterTry(ActionContext* context, const Insn* at) {
    Handler handler;
    handler.info = &context->code->tries[at->u.index];
    handler.stackDepth = stack_.size();
    context->handlers.push_back(std::move(handler));
    updateRegion(context);
    return at + 1;
}

const Insn* ActionInterpreter::enterWith(ActionContext* context, const Insn* at) {
    const WithInfo& info = context->code->withs[at->u.index];
    ScriptValue value = stack_.pop();
    ScriptObject* object = toObject(engine_, value);
    ScriptValue held = object ? objectValue(engine_, object) : ScriptValue();
    if (!object || context->chainLength() >= kMaxScopeEntries) {
        return context->code->insns.data() + info.endIndex;  // the whole block is skipped
    }
    ScopeEntry& entry = context->scope[context->scopeCount++];
    entry.object = std::move(held);
    entry.withStart = info.start;
    entry.withEnd = info.end;
    entry.kind = kScopeWith;
    updateRegion(context);
    return at + 1;
}

void ActionInterpreter::startThrow(ScriptValue value) {
    thrown_ = std::move(value);
    throwing_ = true;
}

const Insn* ActionInterpreter::unwindThrow(uint32_t entryDepth) {
    for (;;) {
        ActionContext* context = top_;
        const Insn* base = context->code->insns.data();
        while (!context->handlers.empty()) {
            Handler& handler = context->handlers.back();
            const TryInfo& info = *handler.info;
            if (handler.section == kSectionTry && (info.flags & kTryHasCatch)) {
                stack_.cutTo(handler.stackDepth);
                ScriptValue value = std::move(thrown_);
                throwing_ = false;
                handler.section = kSectionCatch;
                updateRegion(context);
                if (info.flags & kTryCatchInRegister) {
                    if (info.catchRegister < context->registerCount) context->registers[info.catchRegister] = value;
                } else if (info.catchName) {
                    ScriptValue name = makeStringFromAtom(engine_, info.catchName);
                    defineLocal(context, name, value, false);
                }
                return base + info.catchIndex;
            }
            if (handler.section != kSectionFinally && (info.flags & kTryHasFinally)) {
                stack_.cutTo(handler.stackDepth);
                handler.section = kSectionFinally;
                handler.pending = kPendingThrow;
                handler.value = std::move(thrown_);
                throwing_ = false;
                updateRegion(context);
                return base + info.finallyIndex;
            }
            // A throw from a finally section replaces what that section held back.
            context->handlers.pop_back();
        }
        // No handler here: the context ends. A call passes the throw to its caller; at
        // block level the value is dropped and the next block runs.
        bool boundary = context->boundary;
        bool isCall = context->isFunctionCall;
        popContext();
        if (!isCall) {
            throwing_ = false;
            thrown_ = ScriptValue();
        }
        if (boundary || depth_ <= entryDepth) return nullptr;
        if (!throwing_) return top_->resumeAt;
    }
}

const Insn* ActionInterpreter::startReturn(ScriptValue value, uint32_t entryDepth) {
    ActionContext* context = top_;
    while (!context->handlers.empty()) {
        Handler& handler = context->handlers.back();
        if (handler.section != kSectionFinally && (handler.info->flags & kTryHasFinally)) {
            handler.section = kSectionFinally;
            handler.pending = kPendingReturn;
            handler.value = std::move(value);
            updateRegion(context);
            return context->code->insns.data() + handler.info->finallyIndex;
        }
        context->handlers.pop_back();
    }
    return completeReturn(std::move(value), entryDepth);
}

const Insn* ActionInterpreter::completeReturn(ScriptValue value, uint32_t entryDepth) {
    ActionContext* context = top_;
    if (context->boundary && context->caller) {
        // A light function a native called: the short way out, then back to the native.
        context->boundary = false;
        if (returnsLight(context)) {
            returnFromLight(value);
            return nullptr;
        }
        context->boundary = true;
    }
    bool boundary = context->boundary;
    bool isCall = context->isFunctionCall;
    ScriptValue result = context->constructing ? context->constructed : std::move(value);
    popContext();
    // The result goes on the caller's stack (a native caller takes it from there); a
    // block's return value is dropped.
    if (isCall) stack_.push(std::move(result));
    if (boundary || depth_ <= entryDepth) return nullptr;
    return top_->resumeAt;
}

}  // namespace vexa
