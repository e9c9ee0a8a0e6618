// The enabled and checked states of the menu items, computed from a small record of
// player facts, the popup menus built from them, and which action a command id asks for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/window.h"
#include "player/stage_scale.h"
#include "resources/menus.h"

namespace vexa {

// Edit permissions of the focused text field, one bit per command.
constexpr uint32_t kEditAllowsCut = 0x02;
constexpr uint32_t kEditAllowsCopy = 0x04;
constexpr uint32_t kEditAllowsPaste = 0x08;
constexpr uint32_t kEditAllowsDelete = 0x10;
constexpr uint32_t kEditAllowsSelectAll = 0x20;

struct PlayerFacts {
    bool loaded = false;       // the root movie's header is parsed and its status is ok
    bool complete = false;     // every byte of the root movie has arrived
    int32_t frameCount = 0;    // of the root timeline
    int32_t currentFrame = -1;
    bool playing = false;
    bool loops = false;
    bool atEnd = false;        // the root timeline reached its end tag
    bool zoomed = false;
    int32_t scaleMode = kScaleShowAll;
    int32_t quality = 2;       // 0 low, 1 medium, 2 high
    uint32_t editPermissions = 0;
    bool printAllowed = false;
    bool settingsAvailable = false;
    bool projectorMode = false;
};

CommandState commandState(int32_t command, const PlayerFacts& facts);
// The states of every command of the menu bar.
std::vector<CommandState> menuBarStates(const PlayerFacts& facts);

// An item the movie adds to the stage context menu.
struct CustomMenuItem {
    std::string caption;
    bool enabled = true;
    bool separatorBefore = false;
};

enum class ContextMenuKind : uint8_t { stage, textField, link };

// A popup built from menu data with the states applied.
std::vector<PopupEntry> popupFromEntries(std::span<const MenuEntry> entries, const PlayerFacts& facts);
// The stage context menu: the movie's items first, then the built-in groups that are not
// hidden ("Movie not loaded..." only while no movie is loaded), without empty groups.
std::vector<PopupEntry> stageContextMenu(const PlayerFacts& facts, uint32_t hiddenGroups,
                                         const std::vector<CustomMenuItem>& customItems);
std::vector<PopupEntry> contextMenuFor(ContextMenuKind kind, const PlayerFacts& facts, uint32_t hiddenGroups,
                                       const std::vector<CustomMenuItem>& customItems);

// What a command asks for.
enum class CommandAction : uint8_t {
    none,
    open,
    close,
    exit,
    print,
    createProjector,
    actualSize,
    showAll,
    zoomIn,
    zoomInAtPoint,
    zoomOut,
    fullScreen,
    leaveFullScreen,
    qualityLow,
    qualityMedium,
    qualityHigh,
    play,
    rewind,
    stepForward,
    stepBack,
    loop,
    about,
    settings,
    customItem,
    editCommand,
    linkOpen,
    linkCopy,
};

// The action of a command in the current state: a command whose item is grayed does
// nothing, except Close in projector mode, which exits.
CommandAction resolveCommand(int32_t command, const PlayerFacts& facts);

// The key code an edit command sends to the focused text field (7 delete, 9 copy, 10 cut,
// 11 paste, 12 select all: the codes the field's own key commands use); 0 for other
// commands.
uint8_t editCommandCode(int32_t command);

}  // namespace vexa
