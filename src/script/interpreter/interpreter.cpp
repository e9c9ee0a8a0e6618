/*
 * Drives the script run: core objects are made at construction, and the interpreter becomes the
 * engine's caller. Queued action items are drained by runActions, and callFunction calls a
 * function from outside script. Both bracket their work with beginRun and endRun, which count
 * nesting, start the watchdog clock and clear the global registers at the outermost level. At the
 * outermost end they reset the whole stack and context chain after an abort. runBlock,
 * enterFunction and enterLightCall push contexts that execute runs. popContext and returnFromLight
 * unlink them, release what they hold and keep their storage on a free list for reuse. The
 * engine's abort flag is shared state that every stage checks.
 */
#include "script/interpreter/interpreter.h"

#include "script/interpreter/constant_pool.h"
#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

// Nesting deeper than this sets the engine's abort flag.
constexpr uint32_t kMaxNesting = 255;

}  // namespace

ActionInterpreter::ActionInterpreter(ScriptEngine& engine) : engine_(engine) {
    makeCoreObjects(engine_);
    engine_.caller = this;
}

// Contexts are unwound first so that each one is released onto the free list, and the free list is
// then deleted. The engine's caller is cleared only if it still points here.
ActionInterpreter::~ActionInterpreter() {
    unwindTo(0);
    queues_.clear();
    stack_.setFloor(0);
    stack_.cutTo(0);
    thrown_ = ScriptValue();
    for (ScriptValue& r : globalRegisters_) r = ScriptValue();
    while (ActionContext* context = freeContexts_) {
        freeContexts_ = context->nextFree;
        engineDelete(context);
    }
    if (engine_.caller == this) engine_.caller = nullptr;
    engine_.running.active = false;
}

// Masked to 31 bits so the value stays a non-negative int32.
uint32_t ActionInterpreter::now() { return host().milliseconds() & 0x7FFFFFFFu; }

// The cache grows from 1024 slots, doubling until the index fits, and is capped at kIndexAtoms.
// For example, index 3000 in an empty cache gives 1024, then 2048, then 4096 slots. The index must
// stay below kIndexAtoms, since the resize never exceeds it. The slot takes ownership of the newly
// interned atom.
NameAtom* ActionInterpreter::cacheIndexAtom(uint32_t index) {
    if (index >= indexAtoms_.size()) {
        size_t size = indexAtoms_.size() ? indexAtoms_.size() : 1024;
        while (size <= index) size *= 2;
        indexAtoms_.resize(size < kIndexAtoms ? size : kIndexAtoms);
    }
    indexAtoms_[index] = AtomRef::adopt(internIndex(engine_.atoms, static_cast<int32_t>(index)));
    return indexAtoms_[index];
}

void ActionInterpreter::setHost(ScriptHost* host) { host_ = host; }

// Only the pointers are stored: the code bytes, the movie and the target are not copied here.
void ActionInterpreter::queueActions(ActionQueueKind queue, const uint8_t* code, uint32_t length, ActionMovie* movie,
                                     ScriptObject* target, int32_t event, const SecurityDomain* domain) {
    ActionItem item;
    item.code = code;
    item.length = length;
    item.movie = movie;
    item.target = target;
    item.event = event;
    item.domain = domain;
    queues_.add(queue, item);
}

// The nesting count rises even when this returns false, so every call must be paired with endRun.
// The outermost run restarts the timeout clock, sets the check counter (1 when the interval is 0)
// and clears the global registers.
bool ActionInterpreter::beginRun() {
    ++nesting_;
    if (nesting_ > kMaxNesting) engine_.abort = true;
    if (nesting_ == 1) {
        startTime_ = host().watchdogMilliseconds();
        counter_ = limits.checkInterval ? limits.checkInterval : 1;
        for (ScriptValue& r : globalRegisters_) r = ScriptValue();
    }
    return !engine_.abort;
}

// The abort is noted at every level. The reset below happens only once the outermost run ends.
void ActionInterpreter::endRun() {
    if (engine_.abort) noteAbort();
    if (--nesting_ != 0) return;
    if (engine_.abort) {
        // The run is over: everything it left behind goes, and scripts may run again.
        unwindTo(0);
        stack_.setFloor(0);
        stack_.cutTo(0);
        throwing_ = false;
        thrown_ = ScriptValue();
        engine_.abort = false;
    }
    // The source is unlocked on every endRun, at any nesting level.
    source_->unlock();
    if (!top_) engine_.running.active = false;
}

void ActionInterpreter::noteAbort() { source_->abandon(); }

// A nested call drains the queue only when reentry is asked for. Each taken item is released
// whether or not it ran to completion.
void ActionInterpreter::runActions(bool reentry) {
    if (!actionsEnabled || engine_.abort) return;
    if (nesting_ > 0 && !reentry) return;
    if (!source_->hasWork()) return;
    if (beginRun()) {
        ActionItem item;
        while (!engine_.abort && source_->take(item)) {
            // A container that runs out of memory stops the run as an abort does.
            if (!whileMemoryLasts([&] { runItem(item); })) engine_.abort = true;
            releaseActionItem(item);
        }
    }
    endRun();
}

// An item without a movie is skipped. A code item runs as a block on its target.
void ActionInterpreter::runItem(ActionItem& item) {
    if (!item.movie) return;
    if (item.code) {
        CompiledCode* code = blockCode(engine_, item.movie, item.code, item.length);
        ScriptValue target = item.target ? objectValue(engine_, item.target) : ScriptValue();
        runBlock(code, item.movie, target, item.domain);
        return;
    }
    // An event item calls the clip's handler method for the event.
    const char* method = clipEventName(item.event);
    if (!method || !item.target) return;
    // The engine's running state is set from the movie's version for the handler and restored
    // afterwards. Version 4 or lower selects legacy numeric mode, and version 7 or higher sets the
    // v7 flag.
    RunningCode saved = engine_.running;
    engine_.running.active = true;
    engine_.running.codeVersion = item.movie->version;
    engine_.running.legacyNumericMode = item.movie->version <= 4;
    engine_.running.isCurrentMovieV7 = item.movie->version >= 7;
    engine_.running.domain = item.domain;
    AtomRef name = AtomRef::adopt(internText(engine_.atoms, method));
    ScriptValue handler = getMember(engine_, item.target, name, false);
    if (handler.isObject() && handler.asObject()->isCallable()) {
        callFunction(item.target, handler, nullptr, 0, false);
    }
    engine_.running = saved;
}

// The context owns a retained reference to the code and the movie, and popContext releases both.
void ActionInterpreter::runBlock(CompiledCode* code, ActionMovie* movie, const ScriptValue& target,
                                 const SecurityDomain* domain) {
    ActionContext* context = code ? newContext() : nullptr;
    if (!context) return;
    context->code = code;
    retainCode(code);
    context->ownsCode = true;
    // Execution starts at the first instruction. The stack base recorded below lets popContext cut
    // the stack back to where it was.
    context->resumeAt = code->insns.data();
    context->movie = movie;
    retainMovie(movie);
    context->domain = domain;
    context->codeVersion = code->version;
    context->legacyNumericMode = code->version <= 4;
    context->isCurrentMovieV7 = code->version >= 7;
    context->boundary = true;
    context->ownHome = target;
    context->target = &context->ownHome;
    context->homeTarget = &context->ownHome;
    // The scope chain of block-level code: _global, the clip, the activation with `this`.
    context->scope[context->scopeCount++].object = ScriptValue::retainObject(engine_.core.global);
    if (!target.isUndefined()) context->scope[context->scopeCount++].object = target;
    context->scope[context->scopeCount++].kind = kScopeActivation;
    // Block-level code shares the global registers, which beginRun clears at the start of each
    // outermost run.
    context->registers = globalRegisters_;
    context->registerCount = kGlobalRegisterCount;
    context->stackBase = stack_.size();
    pushContext(context);
    setLocal(context, engine_.names.thisName, target);
    // pushContext has raised depth_, so depth_ - 1 is the depth before this block. execute runs
    // until the block's context is popped.
    execute(depth_ - 1);
}

// The context is unlinked and the caller re-entered first. References are released only after the
// storage is on the free list, so a release never touches a context that is still linked.
void ActionInterpreter::popContext() {
    ActionContext* context = top_;
    stack_.cutTo(context->stackBase);
    top_ = context->caller;
    --depth_;
    if (top_) {
        enterContext(top_);
    } else {
        engine_.running.active = false;
        stack_.setFloor(0);
    }
    // Release what the context held; its storage waits for the next context.
    if (context->ownsRegisters) registerStack_.give(context->registers, context->registerCount);
    for (uint32_t i = 0; i < context->scopeCount; ++i) {
        ScopeEntry& entry = context->scope[i];
        entry.object.reset();
        entry.kind = kScopeObject;
    }
    if (!context->handlers.empty()) context->handlers.clear();
    context->target = &kNoTarget;
    context->homeTarget = &kNoTarget;
    context->ownTarget.reset();
    context->ownHome.reset();
    context->constructed.reset();
    CompiledCode* code = context->ownsCode ? context->code : nullptr;
    ActionMovie* movie = context->movie;
    ScriptObject* function = context->function;
    ScriptObject* activation = context->activation;
    context->pool = nullptr;
    context->code = nullptr;
    context->ownsCode = false;
    context->movie = nullptr;
    context->function = nullptr;
    context->activation = nullptr;
    context->nextFree = freeContexts_;
    freeContexts_ = context;
    if (code) releaseCode(code);
    if (movie) releaseMovie(movie);
    if (activation) releaseInternal(activation);
    if (function) releaseInternal(function);
}

// The result is pushed after the caller's context is entered and the callee's stack is cut, so it
// lands on the caller's stack as the call's single value.
void ActionInterpreter::returnFromLight(ScriptValue& result) {
    ActionContext* context = top_;
    ActionContext* caller = context->caller;
    stack_.cutTo(context->stackBase);
    if (context->ownsRegisters) registerStack_.give(context->registers, context->registerCount);
    ScriptObject* function = context->function;
    top_ = caller;
    --depth_;
    enterContext(caller);
    context->scope[0].kind = kScopeObject;
    context->target = &kNoTarget;
    context->homeTarget = &kNoTarget;
    context->registers = nullptr;
    context->registerCount = 0;
    context->ownsRegisters = false;
    context->function = nullptr;
    context->pool = nullptr;
    context->code = nullptr;
    context->light = false;
    context->nextFree = freeContexts_;
    freeContexts_ = context;
    stack_.push(std::move(result));
    releaseInternal(function);
}

void ActionInterpreter::unwindTo(uint32_t depth) {
    while (depth_ > depth) popContext();
}

// The difference is masked to 31 bits, so a clock that wraps still gives the elapsed time. For
// example, a start of 0x7FFFFFF0 and a now of 0x10 give 0x20, which is 32 ms. When the host
// declines to abort, a new full period starts.
void ActionInterpreter::checkTimeout() {
    uint32_t t = host().watchdogMilliseconds();
    if (((t - startTime_) & 0x7FFFFFFFu) <= limits.scriptTimeoutMs) return;
    if (host().askAbortScript()) engine_.abort = true;
    else startTime_ = host().watchdogMilliseconds();  // another full period
}

ScriptValue ActionInterpreter::callFunction(ScriptObject* thisObject, const ScriptValue& functionValue,
                                            const ScriptValue* args, uint32_t argCount, bool construct) {
    ScriptObject* function = functionValue.isObject() ? functionValue.asObject() : nullptr;
    // An aborting engine or a pending throw makes the call return undefined without running
    // anything.
    if (!function || !function->isCallable() || engine_.abort || throwing_) return ScriptValue();
    ScriptValue result;
    if (beginRun()) {
        // execute(entry) runs until the stack of contexts is back to this depth, so only the
        // called function's frames run.
        const uint32_t entry = depth_;
        bool completed = whileMemoryLasts([&] {
            ObjectPin pin = ObjectPin::retain(function);
            ScriptValue thisValue = thisObject ? objectValue(engine_, thisObject) : ScriptValue();
            ScriptValue constructed;
            if (construct) {
                constructed = newConstructed(function);
                thisValue = constructed;
            }
            FunctionBody* body = construct ? nullptr : functionBody(function);
            if (function->nativeFunction) {
                result = callNative(function, thisValue, args, argCount, construct);
                // A native constructor that returns neither an object nor a clip yields the newly
                // constructed object instead.
                if (construct && !result.isObject() && !result.isClip()) result = constructed;
            } else if (body && body->function->light) {
                // A light function takes its arguments from the stack (first argument on
                // top) as a call from script gives them; its return ends the run here.
                for (uint32_t i = argCount; i-- > 0;) stack_.push(args[i]);
                if (ActionContext* context = enterLightCall(function, body, argCount, thisValue)) {
                    context->boundary = true;
                    execute(entry);
                    if (!engine_.abort && !throwing_) result = stack_.pop();
                }
            } else {
                std::vector<ScriptValue> list(args, args + argCount);
                if (enterFunction(function, thisValue, list, thisObject, nullptr, construct, constructed, true)) {
                    execute(entry);
                    if (!engine_.abort && !throwing_) result = stack_.pop();
                }
            }
        });
        // A container that runs out of memory stops the run as an abort does.
        if (!completed) {
            engine_.abort = true;
            unwindTo(entry);
        }
        // A throw that no script is left to catch is dropped.
        if (depth_ == 0 && throwing_) {
            throwing_ = false;
            thrown_ = ScriptValue();
        }
    }
    endRun();
    return result;
}

uint32_t ActionInterpreter::nextRandom() {
    // A zero state is replaced by 1, because zero would stay zero through the shift and the
    // conditional XOR. The result keeps the low 31 bits of the mixed value, so it is never
    // negative.
    if (randomState_ == 0) randomState_ = host().randomSeed();
    if (randomState_ == 0) randomState_ = 1;
    uint32_t out = randomState_ & 1;
    randomState_ >>= 1;
    if (out) randomState_ ^= 0x48000000u;
    auto g = [](uint32_t y) -> uint32_t {
        return (y ^ (y << 13)) - static_cast<uint32_t>(static_cast<int32_t>(y) >> 21);
    };
    uint32_t x = g(randomState_ * 71u);
    uint32_t h = g(x + ((x * (x * x * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu));
    return h & 0x7FFFFFFFu;
}

}  // namespace vexa
