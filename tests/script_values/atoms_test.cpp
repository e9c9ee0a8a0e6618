/*
 * Checks the atom table that interns names. It covers one atom per exact text, and canonical
 * integer texts that are marked as array indexes and shared with internIndex. It also covers
 * removal on the last release, lowercase folded atoms for case-insensitive matching, handler event
 * numbers, and the player names the engine interns when it is built. Each intern call hands back a
 * reference that the tests wrap with AtomRef::adopt.
 */
#include "script/script_engine.h"
#include "script/values/name_atom.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa {
namespace {

TEST(AtomTable, InterningGivesOneAtomPerText) {
    AtomTable table;
    AtomRef a = AtomRef::adopt(internText(table, "width"));
    AtomRef b = AtomRef::adopt(internText(table, "width"));
    AtomRef c = AtomRef::adopt(internText(table, "Width"));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(a->view(), "width");
    // Interning "width" twice adds one entry, and the differently cased "Width" is a separate
    // text, which makes two.
    EXPECT_EQ(table.textCount, 2u);
}

// Only the canonical decimal form of an int32 value is an index, so a leading zero, plus sign,
// minus zero, fraction, space or trailing letter each make a plain name.
TEST(AtomTable, CanonicalIntegersAreArrayIndexes) {
    AtomTable table;
    const struct {
        const char* text;
        bool index;
        int32_t value;
    } cases[] = {
        {"123", true, 123},       {"0", true, 0},           {"-7", true, -7},
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
        {"0123", false, 0},       {"-0", false, 0},         {"01", false, 0},
        {"+1", false, 0},         {"1.0", false, 0},        {"", false, 0},
        {"-", false, 0},          {"12a", false, 0},        {" 1", false, 0},
        // Past 32 bits a name is a plain name, so it never takes the place of a smaller index.
        {"2147483648", false, 0}, {"4294967296", false, 0}, {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        AtomRef atom = AtomRef::adopt(internText(table, c.text));
        EXPECT_EQ(atom->isArrayIndex(), c.index) << c.text;
        if (c.index) {
            EXPECT_EQ(atom->index, c.value) << c.text;
        }
    }
    AtomRef zero = AtomRef::adopt(internIndex(table, 0));
    EXPECT_EQ(zero->view(), "0");
}

TEST(AtomTable, IntegersFindTheirTextAtom) {
    AtomTable table;
    AtomRef byText = AtomRef::adopt(internText(table, "-42"));
    AtomRef byIndex = AtomRef::adopt(internIndex(table, -42));
    EXPECT_EQ(byText.get(), byIndex.get());
    // INT32_MIN has no text atom yet, so internIndex creates one and writes its decimal text.
    AtomRef fresh = AtomRef::adopt(internIndex(table, INT32_MIN));
    EXPECT_EQ(fresh->view(), "-2147483648");
    EXPECT_TRUE(fresh->isArrayIndex());
}

TEST(AtomTable, LastReleaseRemovesTheAtom) {
    AtomTable table;
    NameAtom* atom = internText(table, "7");
    retainAtom(atom);
    // The count sits above the low flag bit: two references shifted left one place is 4, and the
    // flag adds 1, which makes 5.
    EXPECT_EQ(atom->refCountAndFlag, 5u);  // two references and the index flag
    releaseAtom(atom);
    releaseAtom(atom);
    // Both releases bring the count to zero, and the atom leaves the text table and the index
    // table together.
    EXPECT_EQ(table.textCount, 0u);
    EXPECT_EQ(table.indexCount, 0u);
    AtomRef again = AtomRef::adopt(internIndex(table, 7));
    EXPECT_EQ(table.indexCount, 1u);
}

TEST(AtomTable, FoldedAtomsCompareNamesIgnoringCase) {
    AtomTable table;
    AtomRef upper = AtomRef::adopt(internText(table, "onEnterFrame"));
    AtomRef lower = AtomRef::adopt(internText(table, "onenterframe"));
    AtomRef other = AtomRef::adopt(internText(table, "ONENTERFRAMES"));
    // foldedAtom of a lowercase name is the atom itself, and the mixed-case name links to that
    // same atom rather than to a copy.
    EXPECT_EQ(foldedAtom(upper), lower.get());
    EXPECT_EQ(foldedAtom(lower), lower.get());
    // A true last argument asks namesEqual for an exact-case comparison. "ONENTERFRAMES" differs
    // in more than case, so it matches neither way.
    EXPECT_TRUE(namesEqual(upper, lower, false));
    EXPECT_FALSE(namesEqual(upper, lower, true));
    EXPECT_FALSE(namesEqual(upper, other, false));
    // Only A-Z fold.
    AtomRef e1 = AtomRef::adopt(internText(table, "\xC3\x89"));
    AtomRef e2 = AtomRef::adopt(internText(table, "\xC3\xA9"));
    EXPECT_FALSE(namesEqual(e1, e2, false));
    // The folded atom lives as long as the names that link to it.
    AtomRef mixed = AtomRef::adopt(internText(table, "MiXeD"));
    NameAtom* folded = foldedAtom(mixed);
    EXPECT_EQ(folded->view(), "mixed");
    // The fold of "onEnterFrame" is the already interned "onenterframe", so only new lowercase
    // texts add to the count.
    EXPECT_EQ(table.textCount, 8u);  // six names and the folded forms of two of them
}

TEST(AtomTable, HandlerNamesAreRecognised) {
    AtomTable table;
    AtomRef exact = AtomRef::adopt(internText(table, "onRelease"));
    AtomRef folded = AtomRef::adopt(internText(table, "onrelease"));
    AtomRef plain = AtomRef::adopt(internText(table, "onReleased"));
    AtomRef construct = AtomRef::adopt(internText(table, "onConstruct"));
    // handlerEvent holds a handler's event number, or -1 for a name that is not a handler.
    // handlerExact tells a match in exact case from one found by folding. "onReleased" shows that
    // the whole name must match.
    EXPECT_EQ(exact->handlerEvent, 11);
    EXPECT_TRUE(exact->handlerExact);
    EXPECT_EQ(folded->handlerEvent, 11);
    EXPECT_FALSE(folded->handlerExact);
    EXPECT_EQ(plain->handlerEvent, -1);
    EXPECT_EQ(construct->handlerEvent, 18);
}

TEST(AtomTable, GrowsAndKeepsEveryAtom) {
    AtomTable table;
    std::vector<AtomRef> atoms;
    for (int i = 0; i < 5000; ++i) atoms.emplace_back(AtomRef::adopt(internText(table, "name" + std::to_string(i))));
    for (int i = 0; i < 5000; ++i) {
        AtomRef again = AtomRef::adopt(internText(table, "name" + std::to_string(i)));
        ASSERT_EQ(again.get(), atoms[static_cast<size_t>(i)].get());
    }
    // Multiples of 7919 from -23,757,000 to 23,749,081 spread the index atoms widely. A lookup by
    // text must land on the atoms that internIndex made.
    for (int i = -3000; i < 3000; ++i) atoms.emplace_back(AtomRef::adopt(internIndex(table, i * 7919)));
    for (int i = -3000; i < 3000; ++i) {
        AtomRef again = AtomRef::adopt(internText(table, std::to_string(i * 7919)));
        ASSERT_TRUE(again->isArrayIndex());
        ASSERT_EQ(again->index, i * 7919);
    }
}

TEST(PlayerAtoms, InternedOnceAtCreation) {
    ScriptEngine engine;
    const PlayerAtoms& names = engine.names;
    for (NameAtom* atom : {names.callee, names.caller, names.prototype, names.thisName, names.superName, names.Object,
                           names.constructor, names.proto, names.arguments, names.constructorLink, names.Function,
                           names.length}) {
        ASSERT_NE(atom, nullptr);
        // Interning a player name again returns the engine's own atom, which shows the names live
        // in engine.atoms.
        AtomRef again = AtomRef::adopt(internText(engine.atoms, atom->view()));
        EXPECT_EQ(again.get(), atom);
    }
    EXPECT_EQ(names.proto->view(), "__proto__");
    EXPECT_EQ(names.constructorLink->view(), "__constructor__");
}

}  // namespace
}  // namespace vexa
