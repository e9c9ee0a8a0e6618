/*
 * Builds script function objects that forward to a registered native class's dispatcher, and
 * stores them as named members. nativeFunction makes one such function, with the method number in
 * nativeData. setNatives walks a comma list and hands out consecutive method numbers.
 * globalConstructor links a constructor with its prototype and publishes the constructor on the
 * global object. bindCoreLibrary calls registerCoreNatives first, then applies these helpers to
 * the core objects. Each dispatcher receives the numbers given here through nativeData.
 */
#include "support/native_bindings.h"


#include "script/builtins/core_classes.h"
#include "script/builtins/core_natives.h"
#include "script/builtins/native_classes.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"

namespace vexa::test {
namespace {

// Prototype links are hidden from enumeration; the constructor and prototype links are
// additionally protected.
constexpr uint32_t kHidden = kPropertyNotEnumerated;
constexpr uint32_t kHiddenProtected = kPropertyNotEnumerated | kPropertyProtected;

void setNamed(ScriptEngine& engine, ScriptObject* object, std::string_view name, const ScriptValue& value,
              uint32_t flags) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    setMember(engine, object, atom, value, flags);
}

}  // namespace

// Returns an undefined value when no class has the number or the function object cannot be made.
// Otherwise the function is linked to the Function prototype through a hidden member.
ScriptValue nativeFunction(ScriptEngine& engine, int32_t classNumber, uint32_t method) {
    NativeFunction dispatch = findNativeClass(engine, classNumber);
    ScriptObject* function = dispatch ? newFunctionObject(engine) : nullptr;
    if (!function) return ScriptValue();
    // The retained value is what gets returned; the raw pointer is used only to fill in the
    // fields.
    ScriptValue value = ScriptValue::retainObject(function);
    function->nativeFunction = dispatch;
    function->nativeData = method;
    setMember(engine, function, engine.names.proto, ScriptValue::retainObject(engine.core.functionPrototype), kHidden);
    return value;
}

void setNatives(ScriptEngine& engine, ScriptObject* object, int32_t classNumber, std::string_view names,
                uint32_t first) {
    // Numbers go up by one per name. For example, "isNaN,isFinite" with first 18 binds isNaN to 18
    // and isFinite to 19. A number is used up even when nativeFunction returns undefined, and that
    // undefined value is still stored under the name.
    uint32_t method = first;
    while (!names.empty()) {
        size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        // For the last segment, find returns npos, substr takes the rest of the string, and names
        // becomes empty, which ends the loop.
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        uint32_t flags = 0;
        // A leading 6 or 7 is removed from the name and becomes a version flag. For example,
        // "6watch" binds watch with kPropertyVersion6.
        if (!name.empty() && (name[0] == '6' || name[0] == '7')) {
            flags = name[0] == '6' ? kPropertyVersion6 : kPropertyVersion7;
            name.remove_prefix(1);
        }
        setNamed(engine, object, name, nativeFunction(engine, classNumber, method++), flags);
    }
}

ScriptObject* globalConstructor(ScriptEngine& engine, std::string_view name, int32_t classNumber, uint32_t method,
                                ScriptObject* prototype) {
    // Returns null, and publishes nothing, if the constructor or the prototype cannot be made.
    ScriptValue constructor = nativeFunction(engine, classNumber, method);
    if (!prototype) prototype = newPlainObject(engine);
    if (!constructor.isObject() || !prototype) return nullptr;
    // The constructor and prototype point at each other through hidden, protected members, while
    // the global name itself is stored with no flags.
    setMember(engine, constructor.asObject(), engine.names.prototype, ScriptValue::retainObject(prototype),
              kHiddenProtected);
    setMember(engine, prototype, engine.names.constructor, constructor, kHiddenProtected);
    setNamed(engine, engine.core.global, name, constructor, 0);
    return prototype;
}

void bindCoreLibrary(ScriptEngine& engine) {
    // Must run first, because nativeFunction finds classes through findNativeClass and would
    // otherwise give undefined for every binding.
    registerCoreNatives(engine);
    CoreObjects& core = engine.core;
    setNatives(engine, core.global, kGlobalFunctionsClass, "escape,unescape,parseInt,parseFloat,trace");
    setNatives(engine, core.global, kMathClass, "isNaN,isFinite", 18);

    // The existing Object prototype is used, so the returned pointer is not needed here.
    globalConstructor(engine, "Object", kObjectClass, 9, core.objectPrototype);
    setNatives(engine, core.objectPrototype, kObjectClass,
               "6watch,6unwatch,6addProperty,valueOf,toString,6hasOwnProperty,6isPrototypeOf,6isPropertyEnumerable");
    // The constructor is read back from the global object so that registerClass (method 8) sits on
    // the constructor itself, not on its prototype.
    AtomRef objectName = AtomRef::adopt(internText(engine.atoms, "Object"));
    ScriptValue object = getMember(engine, core.global, objectName, false);
    if (object.isObject()) setNatives(engine, object.asObject(), kObjectClass, "registerClass", 8);
    globalConstructor(engine, "Function", kObjectClass, 9, core.functionPrototype);
    setNatives(engine, core.functionPrototype, kObjectClass, "6call,6apply", 10);

    // Local getters and setters take methods 0 to 20, and their UTC counterparts take 128 to 143.
    // The constructor is method 256.
    if (ScriptObject* date = globalConstructor(engine, "Date", kDateClass, 256)) {
        setNatives(engine, date, kDateClass,
                   "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,getMilliseconds,"
                   "setFullYear,setMonth,setDate,setHours,setMinutes,setSeconds,setMilliseconds,getTime,setTime,"
                   "getTimezoneOffset,toString,setYear");
        setNatives(engine, date, kDateClass,
                   "getUTCFullYear,getUTCYear,getUTCMonth,getUTCDate,getUTCDay,getUTCHours,getUTCMinutes,"
                   "getUTCSeconds,getUTCMilliseconds,setUTCFullYear,setUTCMonth,setUTCDate,setUTCHours,"
                   "setUTCMinutes,setUTCSeconds,setUTCMilliseconds",
                   128);
        AtomRef getTime = AtomRef::adopt(internText(engine.atoms, "getTime"));
        // valueOf gets the value already stored under getTime, so both names share method 16.
        setNamed(engine, date, "valueOf", getMember(engine, date, getTime, false), 0);
        // The constructor is reached through the link globalConstructor stored on the prototype,
        // so the static UTC (method 257) lands on it.
        ScriptValue constructor = getMember(engine, date, engine.names.constructor, false);
        if (constructor.isObject()) setNatives(engine, constructor.asObject(), kDateClass, "UTC", 257);
    }
    if (ScriptObject* number = globalConstructor(engine, "Number", kNumberClass, 2)) {
        setNatives(engine, number, kNumberClass, "valueOf,toString");
    }
    if (ScriptObject* boolean = globalConstructor(engine, "Boolean", kBooleanClass, 2)) {
        setNatives(engine, boolean, kBooleanClass, "valueOf,toString");
    }
    // Prototype methods run from valueOf at 1 to substr at 13, so the static fromCharCode on the
    // constructor continues at 14.
    ScriptObject* stringPrototype = globalConstructor(engine, "String", kStringClass, 0);
    if (stringPrototype) {
        setNatives(engine, stringPrototype, kStringClass,
                   "valueOf,toString,toUpperCase,toLowerCase,charAt,charCodeAt,concat,indexOf,lastIndexOf,slice,"
                   "substring,split,substr",
                   1);
        ScriptValue string = getMember(engine, stringPrototype, engine.names.constructor, false);
        if (string.isObject()) setNatives(engine, string.asObject(), kStringClass, "fromCharCode", 14);
    }
    // Prototype methods run from push at 1 to sortOn at 12. The sort options are stored as plain
    // numbers on the constructor. Each is a distinct power of two, so they can be combined.
    if (globalConstructor(engine, "Array", kArrayClass, 0, core.arrayPrototype)) {
        setNatives(engine, core.arrayPrototype, kArrayClass,
                   "push,pop,concat,shift,unshift,slice,join,splice,toString,sort,reverse,sortOn", 1);
        ScriptValue array = getMember(engine, core.arrayPrototype, engine.names.constructor, false);
        const std::pair<const char*, int> constants[] = {
            {"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4}, {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}};
        for (const auto& [name, value] : constants) {
            if (array.isObject()) setNamed(engine, array.asObject(), name, ScriptValue::number(value), 0);
        }
    }
    // Math is a plain object, not a constructor. Its methods take 0 to 17 of the Math class, so
    // the global isNaN and isFinite, bound earlier as 18 and 19, come right after pow.
    if (ScriptObject* math = newPlainObject(engine)) {
        setNamed(engine, core.global, "Math", ScriptValue::retainObject(math), 0);
        setNatives(engine, math, kMathClass,
                   "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow");
    }
}

}  // namespace vexa::test
