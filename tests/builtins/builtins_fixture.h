// Tests of the core natives: the engine with the core classes bound to their names as
// the built-in library binds them, and calls written as tables of cases.
#pragma once

#include <string>
#include <vector>

#include "interpreter/script_fixture.h"
#include "support/native_bindings.h"

namespace vexa::test {

// One call and what it traces: the receiver is assembler text that pushes it (empty for a
// global function); each argument is the text after a push (push items, or a push item
// and the opcodes that make the value from it), first argument first.
struct CallCase {
    int version;
    std::string receiver;
    std::string name;
    std::vector<std::string> args;
    std::string traced;
};

// Assembler text that makes the call and traces its result.
inline std::string callText(const CallCase& c) {
    std::string text;
    for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) text += "push " + *it + " ";
    text += "push " + std::to_string(c.args.size());
    if (c.receiver.empty()) return text + ", \"" + c.name + "\" callFunction trace";
    return text + " " + c.receiver + " push \"" + c.name + "\" callMethod trace";
}

class BuiltinsTest : public ScriptTest {
protected:
    BuiltinsTest() { bindCoreLibrary(engine); }
    // Runs each case in a movie of its version and compares what it traces.
    void expectTraces(const std::vector<CallCase>& cases) {
        for (const CallCase& c : cases) EXPECT_EQ(run(callText(c), c.version), c.traced) << callText(c);
    }
};

constexpr const char* kMath = R"(push "Math" getVariable)";

}  // namespace vexa::test
