// The action assembler: turns the readable text form of action records into bytecode.
//
// One statement per opcode, named after it without its "op" prefix (push, getVariable,
// defineFunction2 ...); names ignore case; ";" starts a comment; newlines are plain blanks.
//
//   start:                          a label: the position of the next record
//   push "name", 1, 2.5, float:2.5, null, undefined, true, r:1, c:0, c16:300
//                                   strings, 32-bit integers, doubles, floats, null,
//                                   undefined, booleans (bool:N for other bytes),
//                                   registers, constant-pool entries (8 and 16 bit),
//                                   dbits:0x... and fbits:0x... for exact number bits
//   constantPool "a", "b"
//   jump start / if +4              a label or a raw signed offset
//   gotoFrame 3   storeRegister 1   strictMode 1   getURL2 0x40   waitForFrame2 1
//   waitForFrame 10, 2   setTarget "/a"   goToLabel "intro"   getURL "url", "_self"
//   gotoFrame2 1  /  gotoFrame2 2, 10          flags, and the scene bias when present
//   with { ... }
//   defineFunction "f" ("a", "b") { ... }
//   defineFunction2 "f" (1:"a", "b") registers=3 flags=preloadThis|suppressArguments { ... }
//   try "e" { ... } catch { ... } finally { ... }      (or try r:1 { ...; try { ... })
//   end                             the end code, a single zero byte
//   raw 0x90 #0102                  any record: code, then its operand bytes
//   bytes #960100                   bytes as they are, without record framing
//
//   register self = 1, list = 3     names for registers, usable wherever a register number
//                                   goes (r:self, storeRegister list, try r:self, and
//                                   defineFunction2 parameters self:"a"), until the end of
//                                   the braced body (or the text) that declares them
//   macro bind(object, names) {     a macro: its body is any text, in which the parameters
//       push names, object          stand for the tokens of the arguments of each use;
//   }                               names of macros, parameters and registers ignore case
//   bind(r:self, "a,b")             a use; arguments are split at commas outside
//                                   parentheses and braces, an argument in braces is
//                                   passed without them, and uses may nest
//
// Bodies also have a raw form with explicit sizes that the disassembler uses for odd
// code: "with size=N", "defineFunction ... size=N", "try ... sizes=T,C,F flags=N".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::tools {

struct AssembleResult {
    bool ok = false;
    std::vector<uint8_t> bytes;
    int line = 0;        // of the first error
    std::string error;   // empty when ok
    std::string source;  // the name of the text with the first error (assembleSources)
};

AssembleResult assembleActions(std::string_view text);

// Several texts assembled as one, in order: macros, labels and register names of one are
// known to those after it. An error gives the name of its text and the line within it.
struct SourceText {
    std::string name;
    std::string text;
};
AssembleResult assembleSources(const std::vector<SourceText>& sources);

}  // namespace vexa::tools
