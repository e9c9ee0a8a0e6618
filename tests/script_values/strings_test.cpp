/*
 * Checks how makeString turns narrow text into 16-bit units according to the code version set by
 * runAs. Version 6 and 7 code reads UTF-8, and version 5 code reads code-page bytes and marks the
 * body legacy. Because the version is read when a string is made, each runAs must come before the
 * strings it governs. The tests also cover damaged UTF-8, lone surrogates, zero units,
 * concatenation, double-byte code pages, and the narrow form cached on a body.
 */
#include "script/values/string_values.h"

#include <gtest/gtest.h>

#include <vector>

#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/script_string.h"
#include "script_objects/test_functions.h"

namespace vexa {
namespace {

using test::runAs;
using Units = std::vector<uint16_t>;

// Copies a body's units. A string with no body, such as the empty one, gives an empty vector.
Units unitsOf(const ScriptValue& value) {
    ScriptString* body = value.stringBody();
    if (!body) return {};
    return Units(body->units(), body->units() + body->length);
}

TEST(ScriptStrings, VersionDecidesUtf8OrCodePageUnits) {
    ScriptEngine engine;
    runAs(engine, 6);
    ScriptValue modern = makeString(engine, "caf\xC3\xA9");
    runAs(engine, 5);
    ScriptValue legacy = makeString(engine, "caf\xE9");
    // Both texts give the same units, so only the legacy flag tells them apart.
    EXPECT_EQ(unitsOf(modern), (Units{'c', 'a', 'f', 0xE9}));
    EXPECT_EQ(unitsOf(legacy), (Units{'c', 'a', 'f', 0xE9}));
    EXPECT_FALSE(modern.stringBody()->legacy);
    EXPECT_TRUE(legacy.stringBody()->legacy);
    // Each gives back the narrow text it was made from.
    EXPECT_EQ(convertToString(engine, modern), "caf\xC3\xA9");
    EXPECT_EQ(convertToString(engine, legacy), "caf\xE9");
    // Outside an action context strings are never legacy.
    engine.running = RunningCode();
    engine.running.codeVersion = 4;
    EXPECT_FALSE(makeString(engine, "x").stringBody()->legacy);
}

TEST(ScriptStrings, BadTextNeverBreaksAString) {
    ScriptEngine engine;
    runAs(engine, 7);
    ScriptValue broken = makeString(engine, "a\xF0\x9F\x98\x80" "b\x80\xE2\x82");
    // The four-byte sequence gives no unit, the stray continuation byte stands as 0x80, and the
    // sequence cut off at the end is dropped.
    EXPECT_EQ(unitsOf(broken), (Units{'a', 'b', 0x80}));
    // A lone surrogate keeps its unit through the narrow form and back.
    const uint16_t surrogate[] = {'x', 0xDC00};
    ScriptValue lone = ScriptValue::adoptString(newStringFromUnits(surrogate, 2, false));
    std::string narrow = convertToString(engine, lone);
    // The lone surrogate is written as a three-byte sequence, and makeString reads it back to the
    // same unit.
    EXPECT_EQ(narrow, "x\xED\xB0\x80");
    EXPECT_EQ(unitsOf(makeString(engine, narrow)), (Units{'x', 0xDC00}));
    // Units end at the first zero unit; nothing but a zero makes an empty string.
    const uint16_t zeros[] = {'a', 0, 'b'};
    ScriptValue cut = ScriptValue::adoptString(newStringFromUnits(zeros, 3, false));
    EXPECT_EQ(unitsOf(cut), (Units{'a'}));
    // Starting at the zero unit leaves nothing, which gives a null body rather than an empty one.
    EXPECT_EQ(newStringFromUnits(zeros + 1, 2, false), nullptr);
}

TEST(ScriptStrings, ConcatenationSharesAndJoins) {
    ScriptEngine engine;
    runAs(engine, 7);
    ScriptValue left = makeString(engine, "ab");
    ScriptValue right = makeString(engine, "\xE2\x82\xAC");
    ScriptValue joined = concatenate(engine, left, right);
    EXPECT_EQ(unitsOf(joined), (Units{'a', 'b', 0x20AC}));
    EXPECT_FALSE(joined.stringBody()->asciiOnly);
    // With an empty side the other body is shared.
    ScriptValue empty = makeString(engine, "");
    // Pointer equality shows that the body is shared, not copied.
    EXPECT_EQ(concatenate(engine, empty, left).stringBody(), left.stringBody());
    // Other kinds join by their string form.
    EXPECT_EQ(convertToString(engine, concatenate(engine, ScriptValue::number(1.5), ScriptValue::null())), "1.5null");
    runAs(engine, 6);
    // Under version 6 an undefined side joins as empty text.
    EXPECT_EQ(convertToString(engine, concatenate(engine, left, ScriptValue::undefined())), "ab");
}

TEST(ScriptStrings, Version5CodeReadsModernTextAsBytes) {
    ScriptEngine engine;
    runAs(engine, 6);
    ScriptValue modern = makeString(engine, "\xC3\xA9");
    runAs(engine, 5);
    // Under version 5 the modern string's UTF-8 bytes are read as code-page units, one unit per
    // byte, and the result is legacy.
    ScriptValue joined = concatenate(engine, modern, makeString(engine, "x"));
    EXPECT_TRUE(joined.stringBody()->legacy);
    EXPECT_EQ(unitsOf(joined), (Units{0xC3, 0xA9, 'x'}));
    ScriptValue again = toStringValue(engine, modern);
    EXPECT_EQ(unitsOf(again), (Units{0xC3, 0xA9}));
    // ASCII reads the same in both forms and is shared.
    ScriptValue ascii = makeString(engine, "abc");
    runAs(engine, 7);
    // ASCII reads the same either way, so the conversion returns the same body.
    EXPECT_EQ(toStringValue(engine, ascii).stringBody(), ascii.stringBody());
}

TEST(ScriptStrings, DoubleByteCodePageJoinsLeadAndTrail) {
    ScriptEngine engine;
    CodePage page;
    ASSERT_TRUE(loadCodePage("CP932", page));
    engine.codePage = &page;
    runAs(engine, 5);
    ScriptValue lead = makeString(engine, "\x82");
    ScriptValue trail = makeString(engine, "\xA0");
    EXPECT_EQ(unitsOf(lead), (Units{0x82}));
    // 0x82 is a lead byte in this page, so joining it with a trail merges both into one
    // double-byte unit instead of two.
    ScriptValue joined = concatenate(engine, lead, trail);
    EXPECT_EQ(unitsOf(joined), (Units{0x82A0}));
    EXPECT_EQ(convertToString(engine, joined), "\x82\xA0");
    ScriptValue name = joined;
    EXPECT_EQ(toAtom(engine, name)->view(), "\x82\xA0");
}

TEST(ScriptStrings, NarrowFormIsBuiltOnce) {
    ScriptEngine engine;
    ScriptValue value = makeString(engine, "\xC3\xA4rger");
    std::string_view first = narrowText(value.stringBody());
    std::string_view second = narrowText(value.stringBody());
    // The same data pointer shows that the narrow form is built once and kept with the body.
    EXPECT_EQ(first.data(), second.data());
    EXPECT_EQ(first, "\xC3\xA4rger");
}

}  // namespace
}  // namespace vexa
