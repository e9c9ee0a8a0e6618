// The action interpreter: drains the four action queues one block at a time on a single
// value stack, runs bytecode functions for natives that call back into script, and
// stops runaway scripts with its recursion and time-out limits and the abort flag.
//
//   ActionInterpreter interpreter(engine);        // becomes engine.caller
//   interpreter.queueActions(ActionQueueKind::Main, bytes, length, movie, clipObject);
//   interpreter.runActions();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/pool_objects.h"
#include "script/interpreter/action_context.h"
#include "script/interpreter/action_queues.h"
#include "script/interpreter/core_objects.h"
#include "script/interpreter/register_stack.h"
#include "script/interpreter/script_bridges.h"
#include "script/interpreter/value_stack.h"
#include "script/script_engine.h"
#include "script/script_hooks.h"
#include "script/values/conversions.h"

namespace vexa {

struct ScriptEngine;
struct NativeCall;

struct ScriptLimits {
    uint32_t maxRecursion = 256;
    uint32_t scriptTimeoutMs = 15000;
    // Instructions between two tests of the time-out clock (tests and fuzzing make it small).
    uint32_t checkInterval = 65536;
};

class ActionInterpreter final : public FunctionCaller {
public:
    explicit ActionInterpreter(ScriptEngine& engine);
    ~ActionInterpreter() override;
    ActionInterpreter(const ActionInterpreter&) = delete;
    ActionInterpreter& operator=(const ActionInterpreter&) = delete;

    ScriptEngine& engine() { return engine_; }

    ScriptBridges bridges;
    // The host's clocks, random seed and slow-script answer; without one a clock that
    // stands still, a fixed seed, a real time-out clock and always abort.
    void setHost(ScriptHost* host);
    TraceSink* traceSink = nullptr;    // traced values are dropped when null
    ScriptLimits limits;
    bool actionsEnabled = true;

    // Where the work items come from: a player serves its display list's queues; null
    // goes back to the interpreter's own store.
    void setActionSource(ActionSource* source) { source_ = source ? source : &queues_; }
    // Appends a work item to the interpreter's own store (ignored while it is locked after
    // an abort). code null with an event number queues an event item: running it calls
    // the target's handler.
    void queueActions(ActionQueueKind queue, const uint8_t* code, uint32_t length, ActionMovie* movie,
                      ScriptObject* target, int32_t event = -1, const SecurityDomain* domain = nullptr);
    // The frame step of the own store: held items go to the end of the main queue.
    void moveHoldingToMain() { queues_.moveHoldingToMain(); }
    bool hasQueuedWork() const { return source_->hasWork(); }
    // A script is running (a nested frame step must not advance anything).
    bool running() const { return nesting_ > 0; }

    // Drains the queues. A nested call (while script runs) is refused unless reentry is set.
    void runActions(bool reentry = false);

    // Calls a function (bytecode or native) with `this` and arguments and returns its
    // result; constructs a new object first when construct is set. Natives use this for
    // every call back into script.
    ScriptValue callFunction(ScriptObject* thisObject, const ScriptValue& function, const ScriptValue* args,
                             uint32_t argCount, bool construct);
    ScriptValue callFunction(ScriptEngine& engine, ScriptObject* thisObject, const ScriptValue& function,
                             const ScriptValue* args, uint32_t argCount) override {
        return callFunction(thisObject, function, args, argCount, false);
    }

    // The generator of opRandomNumber and Math.random: the next 31-bit output.
    uint32_t nextRandom() override;
    // The host's wall clock.
    double currentTime() override { return host().currentTime(); }
    bool scriptStopped(const ScriptEngine& engine) const override { return engine.abort || throwing_; }
    // Open contexts (running blocks and calls).
    uint32_t openContexts() const { return depth_; }

private:

    // --- runs and contexts ---
    bool beginRun();
    void endRun();
    void noteAbort();
    void runItem(ActionItem& item);
    // Code null (it could not be decoded): the block does not run.
    void runBlock(CompiledCode* code, ActionMovie* movie, const ScriptValue& target, const SecurityDomain* domain);
    // A context from the free list or a new one; null when memory runs out.
    ActionContext* newContext();
    void pushContext(ActionContext* context);
    void popContext();
    // The return of a light function context that holds nothing else (returnsLight): the
    // result goes on the caller's stack.
    void returnFromLight(ScriptValue& result);
    static bool returnsLight(const ActionContext* context) {
        return context->light && !context->boundary && !context->activation && context->scopeCount == 1 &&
               context->handlers.empty() && context->ownTarget.isUndefined();
    }
    // Finds a name along the scope chain when only plain properties are met on the way
    // (no getters, __resolve or clip names, so nothing runs): the value and the scope
    // object it was found through. Null when the general lookup must decide.
    const ScriptValue* quickVariable(ActionContext* context, NameAtom* name, ScriptObject*& foundIn);
    // The same for a member of an object and its prototypes.
    const ScriptValue* quickMember(ScriptObject* object, NameAtom* name, bool& decided);
    // The String method (a native function value) that a method call on a string finds
    // through the String prototype's plain properties; such a native runs on the string
    // itself, without a wrapper. Null when the general way decides (it makes the wrapper).
    const ScriptValue* stringMethod(NameAtom* name);
    void enterContext(ActionContext* context);
    void execute(uint32_t entryDepth);
    // Where the fast loop stopped: before `at`, or (slow) at `at`, which it started but
    // which needs the fetch loop from its start; and the instructions left until the next
    // time-out test.
    struct FastStop {
        const Insn* at;
        bool slow;
        uint32_t ticksLeft;
    };
    FastStop runFast(const Insn* start, uint32_t ticksLeft);
    // The opcodes the loop does not handle itself (none of them changes the running
    // context); gives the next instruction.
    const Insn* generalOpcode(ActionContext* context, const Insn* in);
    // opCallFunction, opNewObject, opCallMethod, opNewMethod: runs a native now, or
    // opens the callee's context and gives its first instruction.
    const Insn* callOpcode(ActionContext* context, const Insn* in, std::vector<ScriptValue>& args);
    // The call itself once name, receiver and argument count are known; the arguments
    // are the top argCount stack values. next is where the caller goes on.
    const Insn* invokeCall(ActionContext* context, const Insn* next, uint8_t op, ScriptValue& name,
                           const ScriptValue& receiverValue, uint32_t argCount, std::vector<ScriptValue>& args);
    void unwindTo(uint32_t depth);
    void checkTimeout();
    uint32_t now();

    // --- calls (calls.cpp) ---
    // Opens a call context for a bytecode function; null when it cannot run.
    ActionContext* enterFunction(ScriptObject* function, const ScriptValue& thisValue, std::vector<ScriptValue>& args,
                                 ScriptObject* receiver, NameAtom* foundAs, bool constructing,
                                 const ScriptValue& constructed, bool boundary);
    ActionContext* openCall(ScriptObject* function, FunctionBody* body, bool constructing,
                            const ScriptValue& constructed, bool boundary);
    void preloadRegisters(ActionContext* context, uint16_t flags, const ScriptValue& thisValue,
                          const ScriptValue* argumentsValue, const ScriptValue* superValue);
    // A light function: its arguments are the top argCount stack values.
    ActionContext* enterLightCall(ScriptObject* function, FunctionBody* body, uint32_t argCount,
                                  const ScriptValue& thisValue);
    static FunctionBody* functionBody(ScriptObject* function) {
        BytecodeBody* body = function->bytecodeBody;
        return body && body->owner == &kFunctionBodyOwner ? static_cast<FunctionBody*>(body) : nullptr;
    }
    // Runs the native on its call record (the method number filled in here); the recursion
    // limit aborts instead.
    void runNative(ScriptObject* function, NativeCall& call);
    ScriptValue callNative(ScriptObject* function, const ScriptValue& thisValue, const ScriptValue* args,
                           uint32_t argCount, bool constructing);
    // Calls a native with the top argCount stack values as its arguments (first argument on
    // top), which its result replaces; constructing (constructed not null), a result that is
    // not an object gives way to the constructed one. Up to kInlineArguments arguments need
    // no memory.
    void callNativeOnStack(ScriptObject* function, const ScriptValue& thisValue, uint32_t argCount,
                           const ScriptValue* constructed = nullptr);
    static constexpr uint32_t kInlineArguments = 8;
    void defineFunction(ActionContext* context, FunctionTemplate* function);
    ScriptObject* activationOf(ActionContext* context);
    void setLocal(ActionContext* context, NameAtom* name, const ScriptValue& value);
    ScriptValue makeArguments(const std::vector<ScriptValue>& args, ScriptObject* callee);
    ScriptValue makeSuper(ScriptObject* home, const ScriptValue& thisValue);
    // A new object for a constructor: its __proto__ and __constructor__ set.
    ScriptValue newConstructed(ScriptObject* constructor);

    // The name a value stands for (opGetMember, opSetMember). Whole numbers from 0 below
    // kIndexAtoms (array indexes) come from a cache that keeps their atoms alive, so
    // arrays that come and go do not make and free their index names each time.
    NameAtom* memberName(ScriptValue& value) {
        // A string's body keeps its atom: borrowed while the value lives.
        if (value.isString()) {
            if (NameAtom* cached = value.nameCache()) return cached;
            if (ScriptString* body = value.stringBody()) return body->atom ? body->atom : stringAtom(body, engine_.atoms);
        }
        if (value.isNumber()) {
            double x = value.asNumber();
            if (x >= 0 && x < kIndexAtoms && x == static_cast<double>(static_cast<uint32_t>(x))) {
                uint32_t i = static_cast<uint32_t>(x);
                if (i < indexAtoms_.size() && indexAtoms_[i]) return indexAtoms_[i];
                return cacheIndexAtom(i);
            }
        }
        return toAtom(engine_, value);
    }
    NameAtom* cacheIndexAtom(uint32_t index);
    inline const ScriptValue* plainOwnValue(ScriptObject* object, NameAtom* name);
    inline bool storePlainOwnValue(ScriptObject* object, NameAtom* name, const ScriptValue& value);
    inline const ScriptValue* ownValueInPlace(ScriptObject* object, ScriptValue& name);
    inline bool storeInPlace(ScriptObject* object, ScriptValue& name, const ScriptValue& value);
    // Members of clip values that no script answers or takes: the clip's live object
    // (while the access rule cannot refuse), a member read through its plain own slot or
    // the clip side, a clip property written with a primitive value.
    inline ScriptObject* quickClip(const ScriptValue& value);
    // The fast loop's member instructions on clip values, and its calls of natives (false:
    // not done here, or the call left an abort or a throw); out of the loop's body.
    [[gnu::noinline]] bool fastClipGet(const ScriptValue& object, const Insn* in, ScriptValue* regs, ConstantPool* pool);
    [[gnu::noinline]] bool fastClipSet(const ScriptValue& object, const Insn* in, ScriptValue* regs, ConstantPool* pool);
    // A fused member update (kOpFastUpdateMember) on the object or clip in its register.
    [[gnu::noinline]] bool fastUpdateMember(ActionContext* ctx, const Insn* in);
    [[gnu::noinline]] bool stackClipGet();
    [[gnu::noinline]] bool stackClipSet();
    // The receiver a fused method call reads from a variable (kOpFastCallVariableMethod),
    // found as cachedVariable finds it; null when the general lookup must decide.
    [[gnu::noinline]] const ScriptValue* variableReceiver(ActionContext* ctx, const Insn* in);
    inline const ScriptValue* cachedVariable(ActionContext* ctx, NameAtom* name, VariableCache& cache,
                                             ScriptObject*& foundIn);
    [[gnu::noinline]] bool fastNativeCall(ScriptObject* callee, const ScriptValue* receiverRegister, ScriptObject* foundIn,
                                          const ScriptValue& target, uint32_t count);
    inline bool clipMemberInPlace(ScriptObject* clip, NameAtom* name, ScriptValue& out);
    inline bool clipStoreInPlace(ScriptObject* clip, NameAtom* name, const ScriptValue& value);
    static constexpr uint32_t kIndexAtoms = 1u << 17;

    // --- variables and scopes (scopes.cpp) ---
    uint32_t scopeList(ActionContext* context, ScriptObject** out);
    ScriptObject* entryObject(ActionContext* context, uint32_t index);
    bool lookupVariable(ActionContext* context, NameAtom* name, ScriptValue& out, ScriptObject** foundIn);
    ScriptValue getVariable(ActionContext* context, ScriptValue& name, ScriptObject** foundIn = nullptr);
    void setVariable(ActionContext* context, ScriptValue& name, const ScriptValue& value);
    void defineLocal(ActionContext* context, ScriptValue& name, const ScriptValue& value, bool onlyDeclare);
    bool deleteVariable(ActionContext* context, ScriptValue& name);
    ScriptObject* resolvePath(ActionContext* context, ScriptObject* start, std::string_view path);
    ScriptObject* targetObject(ActionContext* context);
    ScriptObject* resolveTargetValue(ActionContext* context, const ScriptValue& value);
    void setTarget(ActionContext* context, std::string_view path);
    FunctionScope* captureScope(ActionContext* context);

    // --- try, with and unwinding (exceptions.cpp) ---
    // Where execution goes on once the position left a with or try range; null when the
    // execute loop must stop (a return completed by a finally section ended its entry context).
    const Insn* leaveRegions(ActionContext* context, const Insn* at, uint32_t entryDepth);
    void updateRegion(ActionContext* context);
    const Insn* enterTry(ActionContext* context, const Insn* at);
    const Insn* enterWith(ActionContext* context, const Insn* at);
    void startThrow(ScriptValue value);
    // Unwinding after a throw or a return: where execution goes on, or null when the
    // execute loop must stop (its entry context ended).
    const Insn* unwindThrow(uint32_t entryDepth);
    const Insn* startReturn(ScriptValue value, uint32_t entryDepth);
    const Insn* completeReturn(ScriptValue value, uint32_t entryDepth);

    ScriptEngine& engine_;
    ValueStack stack_;
    RegisterStack registerStack_;
    ScriptValue globalRegisters_[kGlobalRegisterCount];
    ActionQueues queues_;
    ActionSource* source_ = &queues_;
    ActionContext* top_ = nullptr;
    uint32_t depth_ = 0;
    ActionContext* freeContexts_ = nullptr;  // linked through nextFree
    uint32_t nesting_ = 0;
    uint32_t startTime_ = 0;
    uint32_t counter_ = 65536;  // instructions until the next time-out test
    bool throwing_ = false;
    ScriptValue thrown_;
    uint32_t randomState_ = 0;
    ScriptHost& host() { return host_ ? *host_ : defaultHost_; }
    ScriptHost* host_ = nullptr;
    std::vector<AtomRef> indexAtoms_;  // by index
    ScriptHost defaultHost_;
};

// Context set-up, in line: the call paths overwrite most of these fields at once.
inline ActionContext* ActionInterpreter::newContext() {
    ActionContext* context = freeContexts_;
    if (context) freeContexts_ = context->nextFree;
    else if (!(context = engineNew<ActionContext>())) return nullptr;
    // Contexts come back with their references released; the plain fields start over here.
    context->caller = nullptr;
    context->resumeAt = nullptr;
    context->domain = nullptr;
    context->codeVersion = 7;
    context->legacyNumericMode = false;
    context->isCurrentMovieV7 = true;
    context->isFunctionCall = false;
    context->boundary = false;
    context->constructing = false;
    context->light = false;
    context->captured = nullptr;
    context->scopeCount = 0;
    context->regionLo = 0;
    context->regionHi = UINT32_MAX;
    context->registers = nullptr;
    context->registerCount = 0;
    context->ownsRegisters = false;
    context->stackBase = 0;
    return context;
}

inline void ActionInterpreter::enterContext(ActionContext* context) {
    RunningCode& running = engine_.running;
    running.active = true;
    running.codeVersion = context->codeVersion;
    running.legacyNumericMode = context->legacyNumericMode;
    running.isCurrentMovieV7 = context->isCurrentMovieV7;
    running.domain = context->domain;
    stack_.setFloor(context->stackBase);
}

inline void ActionInterpreter::pushContext(ActionContext* context) {
    context->caller = top_;
    top_ = context;
    ++depth_;
    enterContext(context);
}

}  // namespace vexa
