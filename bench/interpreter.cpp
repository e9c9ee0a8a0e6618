// The action interpreter on six programs, assembled the way a compiler of the script
// language emits them (locals in registers through opDefineFunction2, names in a
// constant pool). bench/interpreter.compare runs the same programs in Lua 5.4
// (bench/interpreter.lua) and prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/interpreter/interpreter.h"
#include "script/script_engine.h"
#include "tools/action_assembler.h"

namespace vexa {
namespace {

// Each program defines a function "main" and the block calls it and traces the result.
struct Program {
    const char* name;
    const char* source;
    const char* result;
};

const Program kPrograms[] = {
    {"fib27", R"(
        constantPool "fib", "main"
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
          push 1, c:0
          callFunction
          push r:1, 2
          subtract
          push 1, c:0
          callFunction
          add2
          return
        }
        defineFunction2 "main" () registers=1 flags=suppressThis|suppressArguments|suppressSuper {
          push 27, 1, c:0
          callFunction
          return
        }
    )",
     "196418"},
    {"loopSum", R"(
        constantPool "main"
        defineFunction2 "main" () registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push 0
          storeRegister 1
          pop
          push 1
          storeRegister 2
          pop
        test:
          push r:2, 10000000
          greater
          not
          not
          if done
          push r:1, r:2
          add2
          storeRegister 1
          pop
          push r:2
          increment
          storeRegister 2
          pop
          jump test
        done:
          push r:1
          return
        }
    )",
     "50000005000000"},
    {"arraySum", R"(
        constantPool "main"
        defineFunction2 "main" () registers=4 flags=suppressThis|suppressArguments|suppressSuper {
          push 0
          initArray
          storeRegister 1
          pop
          push 0
          storeRegister 2
          pop
        fill:
          push r:2, 100000
          less2
          not
          if filled
          push r:1, r:2, r:2
          setMember
          push r:2
          increment
          storeRegister 2
          pop
          jump fill
        filled:
          push 0
          storeRegister 3
          pop
          push 0
          storeRegister 2
          pop
        sum:
          push r:2, 100000
          less2
          not
          if summed
          push r:3, r:1, r:2
          getMember
          add2
          storeRegister 3
          pop
          push r:2
          increment
          storeRegister 2
          pop
          jump sum
        summed:
          push r:3
          return
        }
    )",
     "4999950000"},
    {"concat", R"(
        constantPool "main", "item_", "value"
        defineFunction2 "main" () registers=5 flags=suppressThis|suppressArguments|suppressSuper {
          push c:1
          storeRegister 1
          pop
          push c:2
          storeRegister 2
          pop
          push 0
          storeRegister 4
          pop
        test:
          push r:4, 1000000
          less2
          not
          if done
          push r:1, r:2
          add2
          storeRegister 3
          pop
          push r:4
          increment
          storeRegister 4
          pop
          jump test
        done:
          push r:3
          return
        }
    )",
     "item_value"},
    {"properties", R"(
        constantPool "main", "x"
        defineFunction2 "main" () registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push c:1, 0, 1
          initObject
          storeRegister 1
          pop
          push 0
          storeRegister 2
          pop
        test:
          push r:2, 1000000
          less2
          not
          if done
          push r:1, c:1, r:1, c:1
          getMember
          push 1
          add2
          setMember
          push r:2
          increment
          storeRegister 2
          pop
          jump test
        done:
          push r:1, c:1
          getMember
          return
        }
    )",
     "1000000"},
    {"methods", R"(
        constantPool "main", "v", "get"
        defineFunction2 "main" () registers=4 flags=suppressThis|suppressArguments|suppressSuper {
          push c:1, 3, c:2
          defineFunction2 "" () registers=2 flags=preloadThis|suppressArguments|suppressSuper {
            push r:1, c:1
            getMember
            return
          }
          push 2
          initObject
          storeRegister 1
          pop
          push 0
          storeRegister 2
          pop
          push 0
          storeRegister 3
          pop
        test:
          push r:3, 1000000
          less2
          not
          if done
          push r:2, 0, r:1, c:2
          callMethod
          add2
          storeRegister 2
          pop
          push r:3
          increment
          storeRegister 3
          pop
          jump test
        done:
          push r:2
          return
        }
    )",
     "3000000"},
};

class LastLine final : public TraceSink {
public:
    void trace(std::string_view text) override { line.assign(text); }
    std::string line;
};

void runProgram(benchmark::State& state, const Program& program) {
    std::string text = std::string(program.source) + "\npush 0, \"main\" callFunction trace\n";
    tools::AssembleResult assembled = tools::assembleActions(text);
    if (!assembled.ok) {
        state.SkipWithError(("does not assemble: " + assembled.error).c_str());
        return;
    }
    std::vector<uint8_t> block = assembled.bytes;
    block.push_back(0);
    ScriptEngine engine;
    LastLine sink;
    ScriptObject* clip = nullptr;
    MovieRef movie = MovieRef::adopt(newActionMovie(7));
    {
        ActionInterpreter interpreter(engine);
        interpreter.traceSink = &sink;
        ScriptValue clipValue = ScriptValue::retainObject(newObject(engine));
        clip = clipValue.asObject();
        auto once = [&] {
            interpreter.queueActions(ActionQueueKind::Main, block.data(), static_cast<uint32_t>(block.size()), movie,
                                     clip);
            interpreter.runActions();
        };
        once();
        if (sink.line != program.result) {
            state.SkipWithError(("wrong result " + sink.line).c_str());
        } else {
            for (auto _ : state) once();
        }
    }
}

void registerPrograms() {
    for (const Program& program : kPrograms) {
        benchmark::RegisterBenchmark(program.name, [&program](benchmark::State& state) { runProgram(state, program); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace
}  // namespace vexa

int main(int argc, char** argv) {
    vexa::registerPrograms();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
