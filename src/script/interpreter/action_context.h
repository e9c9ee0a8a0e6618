// One running block or function call: its code and where it stands, its version facts,
// target clips, constant pool, scope chain, try handlers and registers.
#pragma once

#include <cstdint>
#include <vector>

#include "script/interpreter/compiled_code.h"
#include "script/objects/script_object.h"
#include "script/values/script_value.h"

namespace vexa {

struct ActionMovie;
struct SecurityDomain;

constexpr uint32_t kMaxScopeEntries = 16;

// The target of a context without one.
inline const ScriptValue kNoTarget;

enum ScopeKind : uint8_t {
    kScopeObject,      // an object, or a clip held by its handle
    kScopeActivation,  // the context's activation object, made when first needed
    kScopeWith,        // an opWith entry covering a code range
};

struct ScopeEntry {
    ScriptValue object;  // object or movie-clip value; undefined for the activation entry
    uint32_t withStart = 0;
    uint32_t withEnd = 0;
    uint8_t kind = kScopeObject;
};

// The scope chain a function captured when it was defined, oldest entry first.
struct FunctionScope : CapturedScope {
    std::vector<ScriptValue> entries;
};

// The function object's body: its shared template, the pool that was active and the
// clip it was defined on.
struct FunctionBody : BytecodeBody {
    TemplateRef function;
    ConstantPoolRef pool;
    ScriptValue definingTarget;
};

enum HandlerSection : uint8_t { kSectionTry, kSectionCatch, kSectionFinally };
enum PendingAction : uint8_t { kPendingNone, kPendingContinue, kPendingThrow, kPendingReturn };

// An active try record.
struct Handler {
    const TryInfo* info = nullptr;
    uint32_t stackDepth = 0;
    uint8_t section = kSectionTry;
    uint8_t pending = kPendingNone;   // what the finally section resumes
    const Insn* continueAt = nullptr; // for kPendingContinue
    ScriptValue value;                // thrown or returned value waiting for the finally section
};

// Marks the function bodies the interpreter makes.
inline const char kFunctionBodyOwner = 0;

struct ActionContext {
    ActionContext* caller = nullptr;  // the context below this one
    ActionContext* nextFree = nullptr;  // while the context waits for reuse
    CompiledCode* code = nullptr;     // counted for block contexts (ownsCode)
    const Insn* resumeAt = nullptr;   // where the context goes on (saved while it calls)
    ActionMovie* movie = nullptr;     // counted; block contexts only
    const SecurityDomain* domain = nullptr;

    int codeVersion = 7;
    bool legacyNumericMode = false;
    bool isCurrentMovieV7 = true;
    bool isFunctionCall = false;
    bool boundary = false;      // the first context of an execute loop: returning ends the loop
    bool constructing = false;  // the call constructs `constructed`
    bool light = false;         // a light function's context (registers only), set up the short way

    ScriptValue constructed;
    ScriptObject* function = nullptr;  // the running function (internal reference)
    // The clip timeline opcodes act on (undefined: none) and the clip the code belongs to.
    // They point at values kept alive elsewhere (the function's body, the calling
    // context) or at the context's own copies below.
    const ScriptValue* target = &kNoTarget;
    const ScriptValue* homeTarget = &kNoTarget;
    ScriptValue ownTarget;  // after opSetTarget
    ScriptValue ownHome;    // a block's clip
    // The active pool, owned by the code or by the running function's body.
    ConstantPool* pool = nullptr;
    bool ownsCode = false;  // block contexts hold a reference on their code

    FunctionScope* captured = nullptr;  // borrowed from `function`
    ScopeEntry scope[kMaxScopeEntries];  // entries after the captured ones, oldest first
    uint32_t scopeCount = 0;
    ScriptObject* activation = nullptr;  // internal reference; made on demand

    std::vector<Handler> handlers;
    uint32_t regionLo = 0;           // every with and try range holds [regionLo, regionHi)
    uint32_t regionHi = UINT32_MAX;

    ScriptValue* registers = nullptr;
    uint32_t registerCount = 0;
    bool ownsRegisters = false;
    uint32_t stackBase = 0;

    uint32_t chainLength() const {
        return static_cast<uint32_t>(captured ? captured->entries.size() : 0) + scopeCount;
    }
};

}  // namespace vexa
