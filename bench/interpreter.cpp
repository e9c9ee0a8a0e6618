// The action interpreter on sixteen programs (nine call natives of the built-in library:
// six of them String and Array methods, one Date; one moves a clip), assembled the way a compiler of the script language emits them (locals
// in registers through opDefineFunction2, names in a constant pool), run by a Player with its clip bridge installed: the program is frame
// 1's action block of a built movie, so its functions live on the root clip and capture
// that clip's scope chain, and each iteration queues the calling block on the root clip
// and runs the player's queues. bench/interpreter.compare runs the same programs in Lua
// 5.4 (bench/interpreter.lua) and prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "movie/work_queues.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "support/native_bindings.h"
#include "support/movie_builder.h"
#include "support/timeline_tags.h"
#include "tools/action_assembler.h"

namespace vexa {
namespace {

// Each program defines a function "main" and the block calls it and traces the result.
struct Program {
    const char* name;
    std::string source;
    const char* result;
};

// A main that sums a term over i from 0 to count - 1 (i in register 2, the sum in register
// 1): the term is assembler text that leaves one number on the stack. With a string, the
// main keeps it in register 3 for the term.
std::string summingLoop(const char* pool, const char* term, const char* string = nullptr, int count = 1000000) {
    return std::string("constantPool ") + pool + "\ndefineFunction2 \"main\" () registers=" + (string ? "4" : "3") +
           " flags=suppressThis|suppressArguments|suppressSuper {\n" +
           (string ? std::string("push ") + string + "\nstoreRegister 3\npop\n" : std::string()) + R"(
          push 0
          storeRegister 1
          pop
          push 0
          storeRegister 2
          pop
        test:
          push r:2, )" + std::to_string(count) + R"(
          less2
          not
          if done
          push r:1
          )" + term + R"(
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
    )";
}

// A function `name` that appends count values to a new array (register 1), then runs
// done: setup runs first, step leaves the next value on the stack (register 3 counts from
// 0, register 2 is free for its state).
std::string fillingFunction(const char* name, int count, const std::string& setup, const std::string& step,
                            const std::string& done) {
    return std::string("defineFunction2 \"") + name + R"(" () registers=4 flags=suppressThis|suppressArguments|suppressSuper {
          push 0
          initArray
          storeRegister 1
          pop
          push 0
          storeRegister 3
          pop
          )" + setup + R"(
        fill:
          push r:3, )" + std::to_string(count) + R"(
          less2
          not
          if filled
          )" + step + R"(
          push 1, r:1, "push"
          callMethod
          pop
          push r:3
          increment
          storeRegister 3
          pop
          jump fill
        filled:
          )" + done + R"(
        }
        push 0, ")" + name + R"("
        callFunction
        pop
    )";
}

// A main that sorts a copy of "data", 100000 numbers (x = x * 16807 mod 2^31 - 1 from 42)
// or, with strings, the text of each number mod 1000000, and combines three of the
// sorted elements (the first, the middle and the last) with add2. sortArguments pushes the
// argument of sort (flags or a compare function, byValue is one).
std::string sortingProgram(bool strings, const char* sortArguments) {
    return std::string(R"(
        constantPool "main", "data", "slice", "sort", "push"
        defineFunction2 "byValue" (1:"a", 2:"b") registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push r:1, r:2
          subtract
          return
        }
        )") + fillingFunction("makeData", 100000, "push 42 storeRegister 2 pop",
                             std::string("push r:2, 16807 multiply push 2147483647 modulo storeRegister 2") +
                                 (strings ? " pop push \"\", r:2, 1000000 modulo add2" : ""),
                             "push c:1, r:1 setVariable") +
           R"(
        defineFunction2 "main" () registers=2 flags=suppressThis|suppressArguments|suppressSuper {
          push 0, c:1
          getVariable
          push c:2
          callMethod
          storeRegister 1
          pop
          )" + sortArguments + R"(
          push 1, r:1, c:3
          callMethod
          pop
          push r:1, 0
          getMember
          push r:1, 50000
          getMember
          add2
          push r:1, 99999
          getMember
          add2
          return
        }
    )";
}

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
    {"mathFloor", summingLoop(R"("main", "Math", "floor")", R"(
          push r:2, 3
          divide
          push 1, c:1
          getVariable
          push c:2
          callMethod
        )"),
     "166666166667"},
    {"parseInt", summingLoop(R"("main", "parseInt", "12345")", R"(
          push c:2, 1, c:1
          callFunction
        )"),
     "12345000000"},
    {"clipX", R"(
        constantPool "main", "ball", "_x"
        defineFunction2 "main" () registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push c:1
          getVariable
          storeRegister 1
          pop
          push r:1, c:2, 0
          setMember
          push 0
          storeRegister 2
          pop
        test:
          push r:2, 100000
          less2
          not
          if done
          push r:1, c:2, r:1, c:2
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
          push r:1, c:2
          getMember
          return
        }
    )",
     "100000"},
    // new Date (2004, i % 12, i % 28 + 1, i % 24, i % 60) in local time: its day of the
    // week plus the length of its text, summed over 100000 dates.
    {"dates", summingLoop(R"("main", "Date", "getDay", "toString")", R"(
          push r:2, 60
          modulo
          push r:2, 24
          modulo
          push r:2, 28
          modulo
          increment
          push r:2, 12
          modulo
          push 2004, 5, c:1
          newObject
          pushDuplicate
          push 0
          stackSwap
          push c:2
          callMethod
          stackSwap
          push 0
          stackSwap
          push c:3
          callMethod
          stringLength
          add2
        )", nullptr, 100000),
     "3567843"},
    {"charCodeAt", summingLoop(R"("main", "The quick brown fox jumps over the lazy dog", "charCodeAt")", R"(
          push r:2, 43
          modulo
          push 1, r:3, c:2
          callMethod
        )", "c:1"),
     "94348798"},
    {"indexOf", summingLoop(R"("main", "The quick brown fox jumps over the lazy dog", "indexOf", "o")", R"(
          push r:2, 20
          modulo
          push c:3, 2, r:3, c:2
          callMethod
        )", "c:1"),
     "14650000"},
    {"sortNumeric", sortingProgram(false, "push 16"), "3217957079"},
    {"sortCompare", sortingProgram(false, "push \"byValue\"\n          getVariable"), "3217957079"},
    {"sortStrings", sortingProgram(true, "push 0"), "100003550039999985"},
    {"splitJoin", R"(
        constantPool "main", "text", "split", "join", "push", "length", ","
        )" + fillingFunction("makeText", 145000, "", "push \"w\", r:3, 100000 modulo add2",
                             "push c:1, c:6, 1, r:1, c:3 callMethod setVariable") +
         R"(
        defineFunction2 "main" () registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push c:6, 1, c:1
          getVariable
          push c:2
          callMethod
          storeRegister 1
          pop
          push c:6, 1, r:1, c:3
          callMethod
          storeRegister 2
          pop
          push r:1, c:5
          getMember
          push r:2, c:5
          getMember
          add2
          return
        }
    )",
     "1137779"},
};

class TracingPlayer final : public Player {
public:
    void traceOutput(std::string_view text) override { line.assign(text); }
    std::string line;
};

// The assembled records of the text followed by the end code; empty when it does not
// assemble (the error in error).
std::vector<uint8_t> block(const std::string& text, std::string& error) {
    tools::AssembleResult assembled = tools::assembleActions(text);
    if (!assembled.ok) {
        error = assembled.error;
        return {};
    }
    std::vector<uint8_t> bytes = assembled.bytes;
    bytes.push_back(0);
    return bytes;
}

constexpr const char* kCallMain = "push 0, \"main\" callFunction trace";

void runProgram(benchmark::State& state, const Program& program) {
    std::string error;
    std::vector<uint8_t> definitions = block(program.source, error);
    std::vector<uint8_t> call = block(kCallMain, error);
    if (definitions.empty() || call.empty()) {
        state.SkipWithError(("does not assemble: " + error).c_str());
        return;
    }
    // Frame 1 holds a clip "ball" (an empty sprite) for the programs that move one, defines
    // the functions on the root clip, then calls main once.
    test::MovieBuilder movie(7);
    test::TagList ball;
    ball.showFrame();
    movie.sprite(1, ball);
    test::place2(movie, {.depth = 1, .id = 1, .name = "ball"});
    test::doAction(movie, definitions);
    test::doAction(movie, call);
    movie.showFrame();
    std::vector<uint8_t> bytes = movie.build();
    TracingPlayer player;
    MovieStream& root = player.rootMovie();
    root.pushBytes(bytes.data(), bytes.size());
    root.processArrived();
    if (player.line != program.result) {
        state.SkipWithError(("wrong result " + player.line).c_str());
        return;
    }
    // The calling block where the movie buffer holds it, queued on the root clip.
    const uint8_t* start = root.buffer();
    const uint8_t* end = start + root.capacity();
    const uint8_t* at = std::search(start, end, call.begin(), call.end());
    if (at == end || !root.clip) {
        state.SkipWithError("the calling block is not in the movie");
        return;
    }
    WorkItem item;
    item.movie = &root;
    item.codePos = static_cast<int32_t>(at - start);
    item.codeEnd = item.codePos + static_cast<int32_t>(call.size());
    item.target = root.clip;
    item.domain = root.domain;
    player.line.clear();
    for (auto _ : state) {
        player.displayList.queues.add(QueueKind::Main, item, false);
        player.runActions();
    }
    if (player.line != program.result) state.SkipWithError(("wrong result " + player.line).c_str());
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
