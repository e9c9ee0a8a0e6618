// Action blocks for test movies, written in the action assembler's text form.
//
//   movie.tag(kTagDoActionCode, doActionBody(R"(
//       push "hello"
//       trace
//   )"));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/movie_builder.h"
#include "support/timeline_tags.h"  // the tag codes

namespace vexa::test {

// The bytecode of assembler text. A text that does not assemble fails the running test
// with the assembler's message and gives no bytes.
std::vector<uint8_t> assemble(std::string_view text);
// An action block: the text's records followed by the end code.
std::vector<uint8_t> actionBlock(std::string_view text);
// Tag bodies: a tagDoAction body is the block; a tagInitAction body is the sprite id and the block.
std::vector<uint8_t> doActionBody(std::string_view text);
std::vector<uint8_t> initActionBody(uint16_t spriteId, std::string_view text);

// Clip-action records for a placement in a movie of `version`: the header with the union
// of the masks, each record an event mask and the block of its assembler text, then the
// zero mask that ends the list.
std::vector<uint8_t> clipActions(const std::vector<std::pair<uint32_t, std::string_view>>& records,
                                 int version = 6);
// The same with key codes: a record with the key-press bit (0x20000) carries its key.
struct ClipActionText {
    uint32_t mask = 0;
    std::string_view text;
    uint8_t keyCode = 0;
};
std::vector<uint8_t> keyedClipActions(const std::vector<ClipActionText>& records, int version = 6);

// Assembler text that pushes new name (args), and text that pushes the result of
// object.name (args) where objectText pushes the object; each argument is a push item,
// first argument first.
std::string newObjectText(std::string_view name, const std::vector<std::string>& args);
std::string methodCallText(std::string_view objectText, std::string_view name, const std::vector<std::string>& args);

// Assembler text for tests that call methods, each piece code that pushes one value:
// a number or text item, a variable (a path such as "a.b" too), and object.method (...)
// as compilers emit it, the first argument first.
std::string num(double value);
std::string str(const std::string& text);
std::string var(const std::string& name);
std::string call(const std::string& object, const std::string& method, std::vector<std::string> arguments = {});
// name = value; trace (value); value as a statement (its result dropped).
std::string let(const std::string& name, const std::string& value);
std::string show(const std::string& value);
std::string run(const std::string& value);

// Appends the tags to a movie's or a sprite's tag list.
TagList& doAction(TagList& tags, std::string_view text);
TagList& initAction(TagList& tags, uint16_t spriteId, std::string_view text);

}  // namespace vexa::test
