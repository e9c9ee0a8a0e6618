// Function definitions and calls: registers and preloaded values push parameters,
// `arguments`, `this`, closures by version push constructors push inheritance and `super`,
// natives calling back into script push and the recursion limit.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

class Functions : public ScriptTest {};

// n is in register 1. `less2 not` is true when n is at least 2 and branches to recurse, which
// returns fib(n-1)+fib(n-2). Each callFunction takes the argument, the count 1 and then the name,
// so fib(10) is 55 and fib(20) is 6765.
constexpr const char* kFibonacci = R"(
    defineFunction2 "fib" (1:"n") registers=2 flags=suppressThis|suppressArguments|suppressSuper {
      push r:1, 2
      less2
      not
      if recurse
      push r:1
      return
    recurse:
      push r:1, 1
      subtract
      push 1, "fib"
      callFunction
      push r:1, 2
      subtract
      push 1, "fib"
      callFunction
      add2
      return
    }
)";

TEST_F(Functions, RecursionWithRegisters) {
    EXPECT_EQ(run(std::string(kFibonacci) + R"(push 10, 1, "fib" callFunction trace  push 20, 1, "fib" callFunction trace)"),
              "55\n6765");
}

// "nothing" leaves 1 on its own stack but has no return, so its call gives undefined. An unnamed
// definition pushes the function value, which typeOf reports as "function".
TEST_F(Functions, NamedFunctionsLandOnTheTargetAndReturnValues) {
    EXPECT_EQ(run(R"(
        defineFunction "twice" ("x") { push "x" getVariable push "x" getVariable add2 return }
        defineFunction "nothing" () { push 1 }
        push 21, 1, "twice" callFunction trace
        push 0, "nothing" callFunction trace
        defineFunction "" () { }
        typeOf trace
    )"),
              "42\nundefined\nfunction");
    // A named definition is stored as a member of the target clip.
    EXPECT_EQ(member(clip, "twice").isObject(), true);
    // Each defined function gets a prototype whose constructor is the function itself.
    EXPECT_EQ(run(R"(
        push "twice" getVariable push "prototype" getMember push "constructor" getMember push "twice" getVariable strictEquals trace
    )"),
              "true");
}

// Arguments are pushed last-first: in `push "z", "y", "x", 3`, "x" is a, "y" is b and "z" is
// arguments[2]. The call with no arguments gives length 0 and undefined for everything else.
TEST_F(Functions, ParametersAndArguments) {
    EXPECT_EQ(run(R"(
        defineFunction "f" ("a", "b") {
          push "arguments" getVariable push "length" getMember trace
          push "arguments" getVariable push 2 getMember trace
          push "arguments" getVariable push "callee" getMember push "f" getVariable strictEquals trace
          push "a" getVariable trace
          push "b" getVariable trace
        }
        push "z", "y", "x", 3, "f" callFunction pop
        push 0, "f" callFunction pop
    )"),
              "3\nz\ntrue\nx\ny\n0\nundefined\ntrue\nundefined\nundefined");
    // The caller is the calling function push or null from block-level code.
    EXPECT_EQ(run(R"(
        defineFunction "inner" () { push "arguments" getVariable push "caller" getMember typeOf trace }
        defineFunction "outer" () { push 0, "inner" callFunction pop }
        push 0, "inner" callFunction pop
        push 0, "outer" callFunction pop
    )"),
              "null\nfunction");
}

// The preloads fill registers in a fixed order from 1: this, arguments, super, then _global. The
// declared parameter p uses register 5. Preloading this does not stop the name "this" from being
// found by lookup.
TEST_F(Functions, PreloadedRegistersFollowTheirOrder) {
    setGlobal("marker", makeString(engine, "global object"));
    EXPECT_EQ(run(R"(
        push "name", "the clip" setVariable
        defineFunction2 "f" (5:"p") registers=6 flags=preloadThis|preloadArguments|preloadSuper|preloadGlobal {
          push r:1, "name" getMember trace
          push r:2, "length" getMember trace
          push r:3 typeOf trace
          push r:4, "marker" getMember trace
          push r:5 trace
          push "this" getVariable push "name" getMember trace
        }
        push "param", 1, "f" callFunction pop
    )"),
              "the clip\n1\nobject\nglobal object\nparam\nthe clip");
    // Suppressed values are not locals: the name is looked up further out.
    EXPECT_EQ(run(R"(
        defineFunction2 "g" () registers=1 flags=suppressThis|suppressArguments|suppressSuper {
          push "arguments" getVariable typeOf trace
        }
        push 0, "g" callFunction pop
    )"),
              "undefined");
}

// Called by name, `who` gets the clip as this. Called with callMethod on the object in register 1,
// it gets that object. A missing method gives undefined.
TEST_F(Functions, ThisIsWhereTheFunctionWasFound) {
    EXPECT_EQ(run(R"(
        push "name", "the clip" setVariable
        defineFunction "who" () { push "this" getVariable push "name" getMember trace }
        push 0, "who" callFunction pop
        push "name", "object", "who", "who" getVariable push 2 initObject
        storeRegister 1 pop
        push 0, r:1, "who" callMethod pop
        push 0, r:1, "missing" callMethod trace
    )"),
              "the clip\nobject\nundefined");
}

TEST_F(Functions, ClosuresCaptureTheirScopeFromVersionSix) {
    // callMethod with an undefined method name calls the value in register 1 itself. Under version
    // 6, count lives on in the captured scope and goes 1, 2.
    const char* counter = R"(
        defineFunction "makeCounter" () {
          push "count", 0 defineLocal
          defineFunction "" () {
            push "count", "count" getVariable increment setVariable
            push "count" getVariable return
          }
          return
        }
        push 0, "makeCounter" callFunction
        storeRegister 1 pop
        push 0, r:1, undefined callMethod trace
        push 0, r:1, undefined callMethod trace
    )";
    EXPECT_EQ(run(counter, 6), "1\n2");
    // Older functions resolve names where they are called: the definer's locals are gone.
    const char* nested = R"(
        push "secret", "clip value" setVariable
        defineFunction "outer" () {
          push "secret", "local value" defineLocal
          defineFunction "inner" () { push "secret" getVariable trace }
          push 0, "inner" callFunction pop
        }
        push 0, "outer" callFunction pop
        push "inner" getVariable typeOf trace
    )";
    // Version 6 keeps inner as a local of outer, so it is undefined at block level afterwards.
    EXPECT_EQ(run(nested, 6), "local value\nundefined");
    // Version 5 stores inner on the clip and resolves secret where inner is called, so the clip's
    // value is found.
    EXPECT_EQ(run(nested, 5), "clip value\nfunction");
}

TEST_F(Functions, ConstructorsInheritanceAndSuper) {
    // Animal returns "ignored", yet newObject yields the new object. Dog calls the super
    // constructor in register 2 with its name argument. Dog's speak calls super's speak and
    // appends "!". castOp gives the object when it is an instance and null for 5, and instanceOf
    // is false for a number.
    EXPECT_EQ(run(R"(
        defineFunction2 "Animal" (2:"name") registers=3 flags=preloadThis|suppressArguments|suppressSuper {
          push r:1, "name", r:2 setMember
          push "ignored" return
        }
        push "Animal" getVariable push "prototype" getMember push "speak"
        defineFunction2 "" () registers=2 flags=preloadThis|suppressArguments|suppressSuper {
          push r:1, "name" getMember push " makes a sound" add2 return
        }
        setMember
        defineFunction2 "Dog" (3:"name") registers=4 flags=preloadThis|preloadSuper|suppressArguments {
          push r:3, 1, r:2, undefined callMethod pop
        }
        push "Dog" getVariable push "Animal" getVariable extends
        push "Dog" getVariable push "prototype" getMember push "speak"
        defineFunction2 "" () registers=3 flags=preloadThis|preloadSuper|suppressArguments {
          push 0, r:2, "speak" callMethod push "!" add2 return
        }
        setMember
        push "Rex", 1, "Dog" newObject
        storeRegister 1 pop
        push 0, r:1, "speak" callMethod trace
        push r:1, "name" getMember trace
        push r:1, "Dog" getVariable instanceOf trace
        push r:1, "Animal" getVariable instanceOf trace
        push "Animal" getVariable push r:1 castOp typeOf trace
        push "Dog" getVariable push 5 castOp trace
        push 5, "Dog" getVariable instanceOf trace
    )"),
              "Rex makes a sound!\nRex\ntrue\ntrue\nobject\nnull\nfalse");
}

TEST_F(Functions, ImplementedInterfacesCountForInstanceOf) {
    // implementsOp takes the interface, a count of 1 and the class. A Square counts as an instance
    // of Drawable through it, but not of Shape, which it never names.
    EXPECT_EQ(run(R"(
        defineFunction "Shape" () { }
        defineFunction "Drawable" () { }
        defineFunction "Square" () { }
        push "Drawable" getVariable push 1, "Square" getVariable implementsOp
        push 0, "Square" newObject
        storeRegister 1 pop
        push r:1, "Drawable" getVariable instanceOf trace
        push r:1, "Shape" getVariable instanceOf trace
        push "Drawable" getVariable push r:1 castOp typeOf trace
    )"),
              "true\nfalse\nobject");
}

TEST_F(Functions, NativesReceiveTheCallAndCallBack) {
    // arg(0) is the last value pushed before the count, here "a". Under newObject, constructing is
    // set and the result seen is an object.
    defineNative("describe", [this](NativeCall& call) {
        call.result = makeString(engine, std::to_string(call.argCount) + " " + text(call.arg(0)) + " " +
                                             (call.constructing ? "new" : "call"));
    });
    // Passes the arguments after the first to the callback with argCount-1, here one value, 20.
    // Each call returns 21, so the sum is 42.
    defineNative("callTwice", [this](NativeCall& call) {
        double sum = 0;
        for (int i = 0; i < 2; ++i) {
            ScriptValue r = interpreter.callFunction(nullptr, call.arg(0), &call.args[1], call.argCount - 1, false);
            sum += toNumber(engine, r);
        }
        call.result = ScriptValue::number(sum);
    });
    EXPECT_EQ(run(R"(
        push "b", "a", 2, "describe" callFunction trace
        push 0, "describe" newObject typeOf trace
        push 20
        defineFunction "" ("x") { push "x" getVariable increment return }
        push 2, "callTwice" callFunction trace
    )"),
              "2 a call\nobject\n42");
}

// A light function's call by name remembers where it found the function; whatever changes
// the answer (a nearer scope gaining the name, a deletion, a new __proto__, a new value)
// is seen by the next call.
TEST_F(Functions, CallsByNameSeeEveryChangeOfTheScopeChain) {
    // Each trace is one call of callF, which looks up f by name from pool entry 0. In order the
    // expected results are: first via __proto__, the same again, second after __proto__ changes,
    // global after _global.f is set, the same again, the clip's own f, its redefinition, and
    // global again once the clip's f is deleted.
    EXPECT_EQ(run(R"(
        constantPool "f", "callF"
        defineFunction2 "callF" () registers=1 flags=suppressThis|suppressArguments|suppressSuper {
          push 0, c:0
          callFunction
          return
        }
        push "second", "f"
        defineFunction2 "" () registers=1 flags=suppressThis|suppressArguments|suppressSuper { push "second prototype" return }
        push 1 initObject setVariable
        push "first", "f"
        defineFunction2 "" () registers=1 flags=suppressThis|suppressArguments|suppressSuper { push "first prototype" return }
        push 1 initObject setVariable
        push "__proto__", "first" getVariable setVariable
        push 0, c:1 callFunction trace
        push 0, c:1 callFunction trace
        push "__proto__", "second" getVariable setVariable
        push 0, c:1 callFunction trace
        push "_global.f"
        defineFunction2 "" () registers=1 flags=suppressThis|suppressArguments|suppressSuper { push "global" return }
        setVariable
        push 0, c:1 callFunction trace
        push 0, c:1 callFunction trace
        defineFunction2 "f" () registers=1 flags=suppressThis|suppressArguments|suppressSuper { push "clip" return }
        push 0, c:1 callFunction trace
        defineFunction2 "f" () registers=1 flags=suppressThis|suppressArguments|suppressSuper { push "clip again" return }
        push 0, c:1 callFunction trace
        push "f" delete2 pop
        push 0, c:1 callFunction trace
    )"),
              "first prototype\nfirst prototype\nsecond prototype\nglobal\nglobal\nclip\nclip again\nglobal");
}

// A method called on an object held in a variable (the pooled form compilers emit for
// `obj.m()`), from a light function that remembers where it found the variable and from
// block code: bytecode and native methods get the object as `this`, a missing method or
// receiver gives undefined, `new` constructs, and a new value of the variable or its
// deletion is seen by the next call.
TEST_F(Functions, MethodCallsOnAVariableSeeTheVariableAsItIsNow) {
    // Reads v from this, so "a on 3" shows the receiver arrives as this.
    defineNative("describe", [this](NativeCall& call) {
        call.result = makeString(engine, text(call.arg(0)) + " on " + text(member(call.thisValue, "v")));
    });
    // obj first holds v=3, get, native and Maker. Once obj is replaced by an object with only v=8
    // and native, get and Maker are missing and give undefined. "nothing" is never set, so calls
    // on it give undefined. After obj is deleted, all five calls give undefined.
    EXPECT_EQ(run(R"(
        constantPool "obj", "get", "native", "missing", "nothing", "Maker", "calls"
        push "obj", "v", 3, c:1
        defineFunction2 "" () registers=2 flags=preloadThis|suppressArguments|suppressSuper { push r:1, "v" getMember return }
        push c:2, "describe" getVariable push c:5
        defineFunction "" () { }
        push 4 initObject setVariable
        defineFunction2 "calls" () registers=1 flags=suppressThis|suppressArguments|suppressSuper {
          push 0, c:0 getVariable push c:1 callMethod trace
          push "a", 1, c:0 getVariable push c:2 callMethod trace
          push 0, c:0 getVariable push c:3 callMethod trace
          push 7, 1, c:4 getVariable push c:1 callMethod trace
          push 0, c:0 getVariable push c:5 newMethod typeOf trace
          return
        }
        push 0, c:6 callFunction pop
        push "obj", "v", 8, c:2, "describe" getVariable push 2 initObject setVariable
        push 0, c:6 callFunction pop
        push "b", 1, c:0 getVariable push c:2 callMethod trace
        push "obj" delete2 pop
        push 0, c:6 callFunction pop
    )"),
              "3\na on 3\nundefined\nundefined\nobject\n"
              "undefined\na on 8\nundefined\nundefined\nundefined\nb on 8\n"
              "undefined\nundefined\nundefined\nundefined\nundefined");
}

TEST_F(Functions, RunawayRecursionStopsTheWholeScript) {
    queue(R"(
        defineFunction "down" () { push 0, "down" callFunction }
        push "before" trace
        push 0, "down" callFunction
        push "after" trace
    )");
    // The runaway recursion ends runActions as a whole: this queued block never runs, and no
    // context stays open.
    queue(R"(push "next block" trace)");
    interpreter.runActions();
    EXPECT_EQ(traced(), "before");
    EXPECT_EQ(interpreter.openContexts(), 0u);
    // The next run starts afresh.
    EXPECT_EQ(run(R"(push "again" trace)"), "again");
    // Deep recursion below the limit is fine.
    EXPECT_EQ(run(R"(
        defineFunction2 "count" (1:"n") registers=2 flags=suppressThis|suppressArguments|suppressSuper {
          push r:1, 0 equals2 if done
          push r:1 decrement push 1, "count" callFunction return
        done:
          push "bottom" return
        }
        push 200, 1, "count" callFunction trace
    )"),
              "bottom");
    // count comes from the previous run and is still on the clip. With a limit of 50, a depth of
    // 100 stops the script after "a", so neither the result nor "b" is traced.
    interpreter.limits.maxRecursion = 50;
    EXPECT_EQ(run(R"(push "a" trace  push 100, 1, "count" callFunction trace  push "b" trace)"), "a");
}

}  // namespace
}  // namespace vexa::test
