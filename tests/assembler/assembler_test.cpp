/*
 * Tests the action assembler, the disassembler and the library movie helpers. Most cases assemble
 * a text and compare the bytes as a hex string with its grouping spaces removed. Error cases check
 * the reported line and a substring of the message. Round-trip cases disassemble bytes, assemble
 * the text again and require the same bytes, including for malformed and random blocks. The
 * library movie test checks the header and tags around a block, and that the compressed form
 * inflates back with zlib.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include <algorithm>

#include "tools/action_assembler.h"
#include "tools/library_movie.h"
#include "script/action_text/action_disassembler.h"
#include "script/action_text/action_syntax.h"

namespace vexa::tools {
namespace {

// Each byte becomes two lowercase hex digits, so byte vectors compare as readable strings. For
// example, {0x0a, 0xff} gives 0aff.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// A failed assembly is reported with its line and error but still returns the hex of whatever
// bytes came back, so the comparison that follows fails too.
std::string assembledHex(const std::string& text) {
    AssembleResult r = assembleActions(text);
    EXPECT_TRUE(r.ok) << text << ": line " << r.line << ": " << r.error;
    return hex(r.bytes);
}

void expectBytes(const std::string& text, std::string bytes) {
    // Spaces in the expected string only group fields for the reader and are erased before
    // comparing.
    std::erase(bytes, ' ');
    EXPECT_EQ(assembledHex(text), bytes) << text;
}

std::string disassembled(const std::vector<uint8_t>& bytes) { return disassembleActions(bytes.data(), bytes.size()); }

// Assembling the disassembly gives the same bytes.
void expectRoundTrip(const std::vector<uint8_t>& bytes) {
    std::string text = disassembled(bytes);
    AssembleResult again = assembleActions(text);
    // ASSERT here leaves only this helper, so the calling test carries on to its next block.
    ASSERT_TRUE(again.ok) << text << "line " << again.line << ": " << again.error;
    EXPECT_EQ(hex(again.bytes), hex(bytes)) << text;
}

// Codes from 0x80 up are followed by a two-byte little-endian length and then their operands, as
// in storeRegister 3 giving 87 0100 03. Lower codes are one byte. gotoFrame 513 writes 513 as 01
// 02, and raw 0x90 with no operands still gets a zero length.
TEST(Assembler, OperandsOfEveryShape) {
    struct Case {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"end", "00"},
        {"nextFrame prevFrame play stop", "04050607"},
        {"ADD2 getmember", "474e"},  // names ignore case
        {"gotoFrame 513", "8102000102"},
        {"getURL \"a\", \"_b\"", "83050061005f6200"},
        {"storeRegister 3", "87010003"},
        {"constantPool \"x\", \"yz\"", "880700 0200 7800 797a00"},
        {"constantPool", "8802000000"},
        {"strictMode 1", "89010001"},
        {"waitForFrame 10, 2", "8a03000a0002"},
        {"setTarget \"/a\"", "8b03002f6100"},
        {"goToLabel \"go\"", "8c030067 6f00"},
        {"waitForFrame2 5", "8d010005"},
        {"getURL2 0x40", "9a010040"},
        {"gotoFrame2 1", "9f010001"},
        {"gotoFrame2 3, 260", "9f0300030401"},
        {"jump -5", "990200fbff"},
        {"if 7", "9d02000700"},
        {"raw 0x01", "01"},
        {"raw 0xfe #0a0b", "fe02000a0b"},
        {"raw 0x90", "900000"},
        {"bytes #96ff", "96ff"},
    };
    for (const Case& c : cases) expectBytes(c.text, c.bytes);
}

TEST(Assembler, PushItemsOfEveryType) {
    // Each push item is a type byte followed by its value. The record length, 19 here, is the sum
    // of all the items.
    expectBytes("push \"hi\", float:1.5, null, undefined, r:4, true, false, bool:7",
                "961300 00686900 010000c03f 02 03 0404 0501 0500 0507");
    // Doubles are stored high word first; plain integers are 32-bit; pool indexes 8 and 16 bit.
    expectBytes("push 1.0, 2, -3, c:9, c16:300", "961800 060000f03f00000000 0702000000 07fdffffff 0809 092c01");
    // 3000000000 does not fit a 32-bit integer, so it is pushed as a double with type 06, like nan
    // and -inf.
    expectBytes("push double:2, nan, -inf, 3000000000",
                "962400 060000004000000000 060000f87f00000000 060000f0ff00000000 060b5ae641000000c0");
    // dbits and fbits give exact bit patterns, so NaN payloads are kept. The float is written low
    // byte first, and the double high word first with each word little-endian.
    expectBytes("push dbits:0x7ff8000000000001, fbits:0x7fc00001", "960e00 060000f87f01000000 010100c07f");
}

TEST(Assembler, LabelsGiveBranchOffsetsFromTheNextRecord) {
    // top: 0; the jump ends at 5 (back by 5); the if ends at 10 and targets 11 (+1).
    expectBytes("top: jump top\n if done\n pop\n done:", "990200fbff 9d02000100 17");
    // 40000 zero bytes between the jump and its label put the offset past the signed 16-bit range,
    // so assembly must fail.
    AssembleResult far = assembleActions("jump far\n bytes #" + std::string(2 * 40000, '0') + "\n far:");
    EXPECT_FALSE(far.ok);
    EXPECT_NE(far.error.find("out of branch range"), std::string::npos);
}

TEST(Assembler, BodiesInBracesGetTheirSizes) {
    // with's operand is the byte size of its body: two pops give 2.
    expectBytes("with { pop pop }", "9402000200 1717");
    expectBytes("defineFunction \"f\" (\"a\") { return }", "9b0800 6600 0100 6100 0100 3e");
    expectBytes("defineFunction2 \"\" (1:\"n\", \"m\") registers=2 flags=preloadThis|suppressArguments|0x200 {"
                " push r:1 return }",
                "8e0e00 00 0200 02 0902 016e00 006d00 0600 9602000401 3e");
    // The flags follow the sections that are present; a register catch sets bit 2.
    expectBytes("try \"e\" { pop } catch { pop pop } finally { }", "8f0900 03 0100 0200 0000 6500 17 1717");
    // The flags 06 combine the finally section's 02 with the register catch's 04, and the catch
    // target is the register byte 03 instead of a name.
    expectBytes("try r:3 { } finally { pop }", "8f0800 06 0000 0000 0100 03 17");
    // An explicit flags value replaces what the sections present would set.
    expectBytes("try flags=0 { pop }", "8f0800 00 0100 0000 0000 00 17");
    // Raw forms keep explicit sizes.
    expectBytes("with size=9", "9402000900");
    expectBytes("try \"x\" sizes=1,2,3 flags=3", "8f0900 03 0100 0200 0300 7800");
}

TEST(Assembler, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"pop\nfrobnicate", 2, "unknown opcode frobnicate"},
        {"jump nowhere", 1, "unknown label nowhere"},
        {"a: pop\na: pop", 2, "label a defined twice"},
        {"push r:256", 1, "register out of range"},
        {"push \"open", 1, "unterminated string"},
        {"\n\nwith { pop", 3, "missing '}'"},
        {"storeRegister", 1, "expected byte"},
        {"defineFunction \"f\" (2:\"a\") { }", 1, "parameter registers need defineFunction2"},
        {"push \"a\\x00\"", 1, "bad \\x escape"},
        {"raw 0x10 #00", 1, "codes below 0x80 take no operands"},
        {"macro m(a) { push a }\n\nm(1, 2)", 3, "m takes 1 arguments"},
        {"macro m(a) { }\nmacro M(b) { }", 2, "macro M defined twice"},
        {"macro push(a) { }", 1, "a macro cannot be named push"},
        {"macro m() { macro n() { } }\nm()", 2, "cannot be defined inside a macro"},
        {"macro m() { m() }\nm()", 2, "macros nest too deep"},
        {"macro m(a) { }\nm(1", 2, "missing ')'"},
        {"macro m(a) { pop", 1, "missing '}' of macro m"},
        {"push r:self", 1, "unknown register name self"},
        {"defineFunction2 \"f\" () { register x = 1 }\npush r:x", 2, "unknown register name x"},
        {"register x = 300", 1, "register out of range"},
    };
    for (const Case& c : cases) {
        AssembleResult r = assembleActions(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << " gave " << r.error;
    }
}

// Each case assembles two texts and compares their bytes. This checks macro expansion and register
// names against the form they stand for, including names matched without regard to case.
TEST(Assembler, MacrosAndRegisterNamesGiveTheSameBytesAsTheWrittenForm) {
    const std::string macro = "macro call2(object, name, argument) { push argument, 1, object, name callMethod }\n";
    struct Case {
        std::string text;
        std::string written;
    } cases[] = {
        {macro + "call2(r:1, \"m\", 5)", "push 5, 1, r:1, \"m\" callMethod"},
        // Arguments are any tokens; commas inside parentheses and braces stay in them.
        {"macro twice(code) { code code }\ntwice({ push 1, 2 pop })", "push 1, 2 pop push 1, 2 pop"},
        {"MACRO Quote(x) { push X }\nquote(\"a\")", "push \"a\""},
        {macro + "macro callOn(o) { call2(o, \"n\", o) }\ncallOn(r:2)", "push r:2, 1, r:2, \"n\" callMethod"},
        {"macro none() { pop }\nnone() none()", "pop pop"},
        {"register self = 1, list = 3\npush r:SELF, r:list\nstoreRegister list\ntry r:self { }",
         "push r:1, r:3 storeRegister 3 try r:1 { }"},
        // A body's names end with it, and inner names hide outer ones.
        {"register a = 1\ndefineFunction2 \"f\" (a:\"x\") registers=3 { register a = 2 push r:a }\npush r:a",
         "defineFunction2 \"f\" (1:\"x\") registers=3 { push r:2 } push r:1"},
    };
    for (const Case& c : cases) EXPECT_EQ(assembledHex(c.text), assembledHex(c.written)) << c.text;
}

// Sources are joined in order, so a macro and label from a.txt serve b.txt. An error names its
// source and the line within it: 2 in b.txt, not 5 in the joined text.
TEST(Assembler, SourcesAssembleAsOneTextAndErrorsNameTheirText) {
    AssembleResult joined = assembleSources({{"a.txt", "macro one() { push 1 }\nstart:"}, {"b.txt", "one()\njump start"}});
    ASSERT_TRUE(joined.ok) << joined.error;
    EXPECT_EQ(hex(joined.bytes), assembledHex("start: push 1 jump start"));
    AssembleResult bad = assembleSources({{"a.txt", "pop\n\npop"}, {"b.txt", "pop\nfrobnicate"}});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.source, "b.txt");
    EXPECT_EQ(bad.line, 2);
}

TEST(LibraryMovie, WrapsTheBlockInAVersion7MovieAndCompressesIt) {
    std::vector<uint8_t> block(100, 0x07);
    block.push_back(0);
    std::vector<uint8_t> movie = libraryMovie(block);
    ASSERT_GT(movie.size(), 20u);
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 4), std::string("KVX\x07"));
    // The four bytes after the signature hold the whole movie's length, little-endian.
    EXPECT_EQ(movie[4] | movie[5] << 8 | movie[6] << 16 | movie[7] << 24, static_cast<int>(movie.size()));
    // Empty RECT, 12 fps, one frame; then the background color, the block in a long tag,
    // the frame end and the end tag.
    EXPECT_EQ(hex(std::vector<uint8_t>(movie.begin() + 8, movie.begin() + 24)), "00000c0100" "4302000000" "3f0365000000");
    // The block is copied unchanged from offset 24, straight after the header and background color
    // tag.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), movie.begin() + 24));
    EXPECT_EQ(hex(std::vector<uint8_t>(movie.end() - 4, movie.end())), "40000000");

    // zlib's uncompress, given a buffer the size of the movie, must restore it exactly, which
    // shows zlibCompress writes a zlib stream.
    std::vector<uint8_t> compressed = zlibCompress(movie);
    std::vector<uint8_t> inflated(movie.size());
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    EXPECT_EQ(inflated, movie);
    // librarySource writes the bytes as source text. The checks look for the function name and the
    // bytes as comma-ended hex items.
    std::string source = librarySource({0x78, 0xda});
    EXPECT_NE(source.find("compressedLibraryMovie()"), std::string::npos);
    EXPECT_NE(source.find("0x78, 0xda,"), std::string::npos);
}

// The text is exactly what the disassembler prints, with indented bodies and its own label names,
// so assembling it and disassembling the bytes must give it back character for character.
TEST(Disassembler, PrintsTheAssemblerForm) {
    const char* text = R"(constantPool "n"
defineFunction2 "fib" (1:"n") registers=2 flags=suppressThis|suppressArguments|suppressSuper {
  push r:1, 2
  less2
  not
  if L47
  push r:1
  return
L47:
  push 0.5, null
}
try "e" {
  push "a\n"
  throw
} catch {
  with {
    pop
  }
}
L86:
jump L86
end
)";
    AssembleResult r = assembleActions(text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(disassembled(r.bytes), text);
}

// Each block is malformed in the way its note says. The disassembler must still print it in a form
// that assembles back to the same bytes.
TEST(Disassembler, OddCodeIsPrintedRawAndStillRoundTrips) {
    std::vector<std::vector<uint8_t>> blocks = {
        {0x96, 0x02, 0x00, 0x00, 0x61},                    // push string without its zero
        {0x81, 0x03, 0x00, 0x01, 0x00, 0x09},              // gotoFrame with a spare byte
        {0x9b, 0x05, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00},  // function body past the block
        {0x99, 0x02, 0x00, 0x01, 0x00, 0x96, 0x01},        // branch into a cut-off record
        {0x94, 0x02, 0x00, 0x02, 0x00, 0x96, 0x02, 0x00, 0x05, 0x01},  // with ending mid-record
        {0x8f, 0x07, 0x00, 0x03, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00},  // try sections past the end
        {0x96, 0x00, 0x00},                                // push without items
        {0x96, 0x02, 0x00, 0x05, 0x02},                    // boolean byte 2
    };
    for (const auto& block : blocks) expectRoundTrip(block);
}

TEST(Disassembler, RandomBytesRoundTrip) {
    // The fixed seed gives the same 3000 blocks on every run.
    std::mt19937 random(7);
    const uint8_t common[] = {0x00, 0x96, 0x99, 0x9d, 0x8e, 0x9b, 0x8f, 0x94, 0x88, 0x17, 0x47, 0x3e, 0x9f, 0x8a};
    for (int run = 0; run < 3000; ++run) {
        // Blocks of 0 to 63 bytes.
        std::vector<uint8_t> block(random() % 64);
        for (uint8_t& b : block) {
            // Mostly real codes and small lengths, so records and bodies line up often.
            b = (random() % 3 == 0) ? common[random() % sizeof common] : static_cast<uint8_t>(random() % 12);
        }
        expectRoundTrip(block);
        // Stops at the first failing block, so the output shows one case.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace vexa::tools
