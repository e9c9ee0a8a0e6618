/*
 * Checks keyboard translation between key symbols and numeric virtual-key codes:
 * virtualKeyFromKeysym maps symbols to codes, keysymFromVirtualKey goes back for accelerator keys,
 * and characterForKeyPress derives the character a press delivers, control characters included.
 */
#include "platform/virtual_keys.h"

#include <gtest/gtest.h>

#include "resources/menus.h"

namespace vexa {
namespace {

TEST(VirtualKeys, KeySymbolsGiveTheVirtualKeyCodes) {
    struct Case {
        uint32_t keysym;
        int32_t virtualKey;
    } cases[] = {
        {'a', 'A'},      {'Z', 'Z'},      {'7', '7'},      {'&', '7'},      {')', '0'},      {' ', 32},
        {0xff0d, 13},    {0xff8d, 13},    {0xff08, 8},     {0xff09, 9},     {0xfe20, 9},     {0xff1b, 27},
        {0xff51, 37},    {0xff52, 38},    {0xff53, 39},    {0xff54, 40},    {0xff55, 33},    {0xff56, 34},
        {0xff50, 36},    {0xff57, 35},    {0xff63, 45},    {0xffff, 46},    {0xff0b, 12},    {0xff13, 19},
        {0xffe5, 20},    {0xff7f, 144},   {0xff14, 145},   {0xffe1, 16},    {0xffe4, 17},    {0xffe9, 18},
        {0xffeb, 91},    {0xffec, 92},    {0xff67, 93},    {0xffbe, 112},   {0xffc7, 121},   {0xffcc, 126},
        {0xffb0, 96},    {0xffb9, 105},   {0xffaa, 106},   {0xffaf, 111},   {0xff9e, 45},    {0xff96, 37},
        {';', 186},      {':', 186},      {'=', 187},      {'+', 187},      {',', 188},      {'<', 188},
        {'-', 189},      {'_', 189},      {'.', 190},      {'/', 191},      {'?', 191},      {'`', 192},
        {'~', 192},      {'[', 219},      {'{', 219},      {'\\', 220},     {'|', 220},      {']', 221},
        {'\'', 222},     {'"', 222},      {0xe9, 0},       {0x20ac, 0},     {0, 0},
    };
    // Letters map to their upper-case code and shifted punctuation shares the code of its
    // unshifted key ('&' with '7', ':' with ';'); symbols without a code, and 0, give 0.
    for (const Case& c : cases) EXPECT_EQ(virtualKeyFromKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
}

TEST(VirtualKeys, EveryKeyAcceleratorHasAKeySymbolThatMapsBack) {
    for (const Accelerator& accelerator : acceleratorTable()) {
        // Character accelerators are skipped; every key accelerator must survive the round trip to
        // a key symbol and back to the same code.
        if (accelerator.character) continue;
        uint32_t keysym = keysymFromVirtualKey(accelerator.key);
        ASSERT_NE(keysym, 0u) << accelerator.key;
        EXPECT_EQ(virtualKeyFromKeysym(keysym), accelerator.key);
    }
    EXPECT_EQ(keysymFromVirtualKey('O'), static_cast<uint32_t>('o'));
    EXPECT_EQ(keysymFromVirtualKey(13), 0xff0du);
    EXPECT_EQ(keysymFromVirtualKey(46), 0xffffu);
    // A code with no key symbol gives 0.
    EXPECT_EQ(keysymFromVirtualKey(255), 0u);
}

TEST(VirtualKeys, CharacterMessagesOfKeyPresses) {
    struct Case {
        uint32_t typed;
        int32_t virtualKey;
        bool control;
        uint32_t character;
    } cases[] = {
        {'a', 'A', false, 'a'},  {'A', 'A', false, 'A'},  {0xe9, 0, false, 0xe9}, {'a', 'A', true, 1},
        {'z', 'Z', true, 26},    {'[', 219, true, 27},    {'\\', 220, true, 28},  {']', 221, true, 29},
        {13, 13, true, 10},      {'5', '5', true, 0},     {13, 13, false, 13},    {8, 8, false, 8},
        {0, 27, false, 27},      {0, 37, false, 0},       {0, 16, false, 0},
    };
    // Without control the typed character passes through, so 'A' stays 'A'; with control a letter
    // gives its alphabet position ('a', 97, gives 1, 'z' gives 26), '[', '\\' and ']' give 27 to
    // 29, code 13 gives 10 and '5' gives 0; with nothing typed, code 27 gives 27 while codes 37
    // and 16 give 0.
    for (const Case& c : cases) {
        EXPECT_EQ(characterForKeyPress(c.typed, c.virtualKey, c.control), c.character)
            << c.typed << " " << c.virtualKey << " " << c.control;
    }
}

}  // namespace
}  // namespace vexa
