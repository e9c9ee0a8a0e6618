// The host's menus and its accelerator table as data: the menu bar, the stage, text
// field and link context menus, and the keys that send commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vexa {

enum class MenuEntryKind : uint8_t {
    item,
    separator,
    submenuBegin,  // text is the submenu's title; entries up to the matching submenuEnd
    submenuEnd,
};

// Texts use "&" before the mnemonic letter ("&&" is a plain "&").
struct MenuEntry {
    MenuEntryKind kind;
    const char* text;
    int32_t command;
};

// Stage context menu groups, in order; the movie's context menu may hide any of them.
enum StageMenuGroup : uint32_t {
    kStageGroupZoom = 1u << 0,
    kStageGroupQuality = 1u << 1,
    kStageGroupPlay = 1u << 2,
    kStageGroupLoop = 1u << 3,
    kStageGroupRewind = 1u << 4,
    kStageGroupForwardBack = 1u << 5,
    kStageGroupPrint = 1u << 6,
};

std::span<const MenuEntry> menuBarEntries();
std::span<const MenuEntry> stageMenuEntries();
std::span<const MenuEntry> textFieldMenuEntries();
std::span<const MenuEntry> linkMenuEntries();

// Items with a check mark, and those drawn as one of a group of choices.
bool commandHasCheckMark(int32_t command);
bool commandIsChoice(int32_t command);

// The group of a stage context menu command, 0 when it belongs to none.
uint32_t stageMenuGroupOf(int32_t command);

// Accelerators. Keys are virtual-key codes, or characters when character is set.
constexpr uint8_t kAccelControl = 1;
constexpr uint8_t kAccelAlt = 2;
constexpr uint8_t kAccelShift = 4;

struct Accelerator {
    int32_t key;
    uint8_t modifiers;
    bool character;
    int32_t command;
};

std::span<const Accelerator> acceleratorTable();
// The first accelerator of a command, or null.
const Accelerator* acceleratorFor(int32_t command);

}  // namespace vexa
