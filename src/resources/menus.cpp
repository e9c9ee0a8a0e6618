/*
 * Holds the static menu, context menu and accelerator tables and the queries over them. Menus are
 * flat arrays in which a submenu entry opens a nested level and an end entry closes it, so each
 * submenu needs a matching end. The accessors hand the arrays out as spans over static storage.
 * The remaining functions classify commands: which show a check mark, which form the quality
 * choice, which stage menu group each belongs to, and which accelerator triggers one.
 */
#include "resources/menus.h"

#include "resources/command_ids.h"

namespace vexa {

namespace {

constexpr MenuEntry item(const char* text, int32_t command) { return {MenuEntryKind::item, text, command}; }
constexpr MenuEntry submenu(const char* text) { return {MenuEntryKind::submenuBegin, text, 0}; }
// Separators and ends carry empty text and command 0.
constexpr MenuEntry separator{MenuEntryKind::separator, "", 0};
constexpr MenuEntry end{MenuEntryKind::submenuEnd, "", 0};

// View contains the Quality submenu, so the first of the two consecutive ends closes Quality and
// the second closes View.
const MenuEntry kMenuBar[] = {
    submenu("&File"),
    item("&Open...", kCommandOpen),
    item("&Close", kCommandClose),
    separator,
    item("Print...", kCommandPrint),
    item("C&reate Projector...", kCommandCreateProjector),
    separator,
    item("E&xit", kCommandExit),
    end,
    submenu("&View"),
    item("100%", kCommandActualSize),
    item("Show &All", kCommandShowAll),
    item("Zoom &In", kCommandZoomIn),
    item("Zoom &Out", kCommandZoomOut),
    separator,
    item("Full &Screen", kCommandFullScreen),
    separator,
    submenu("Quality"),
    item("Low", kCommandQualityLow),
    item("Medium", kCommandQualityMedium),
    item("&High Quality", kCommandQualityHigh),
    end,
    end,
    submenu("&Control"),
    item("&Play", kCommandPlay),
    item("&Rewind", kCommandRewind),
    item("Step &Forward", kCommandStepForward),
    item("Step &Back", kCommandStepBack),
    separator,
    item("&Loop", kCommandLoop),
    end,
    submenu("&Help"),
    item("About Quorvane Vexa Player 7...", kCommandAbout),
    end,
};

// A flat list whose only nested level is Quality, closed by its end.
const MenuEntry kStageMenu[] = {
    item("Zoom &In", kCommandZoomInAtPoint),
    item("Zoom &Out", kCommandZoomOut),
    item("&100%", kCommandActualSize),
    item("Sho&w All", kCommandShowAll),
    separator,
    submenu("&Quality"),
    item("&Low", kCommandQualityLow),
    item("&Medium", kCommandQualityMedium),
    item("&High", kCommandQualityHigh),
    end,
    separator,
    item("&Play", kCommandPlay),
    item("&Loop", kCommandLoop),
    separator,
    item("&Rewind", kCommandRewind),
    item("&Forward", kCommandStepForward),
    item("&Back", kCommandStepBack),
    separator,
    item("Movie not loaded...", kCommandMovieNotLoaded),
    separator,
    item("&Settings...", kCommandSettings),
    item("Pr&int...", kCommandPrint),
    separator,
    item("&About Quorvane Vexa Player 7...", kCommandAboutFromStage),
};

const MenuEntry kTextFieldMenu[] = {
    item("Cu&t", kCommandEditCut),
    item("&Copy", kCommandEditCopy),
    item("&Paste", kCommandEditPaste),
    item("&Delete", kCommandEditDelete),
    separator,
    item("Select &All", kCommandEditSelectAll),
};

const MenuEntry kLinkMenu[] = {
    item("&Open", kCommandLinkOpen),
    item("&Copy link", kCommandLinkCopy),
};

// Virtual-key codes used by the table.
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyRight = 39;

// Each row gives a key, modifier flags, a flag and a command. About has two rows, '/' and '?',
// both with Alt.
const Accelerator kAccelerators[] = {
    {'O', kAccelControl, false, kCommandOpen},
    {'W', kAccelControl, false, kCommandClose},
    {'Q', kAccelControl, false, kCommandExit},
    {'F', kAccelControl, false, kCommandFullScreen},
    {kKeyEscape, 0, false, kCommandLeaveFullScreen},
    {'H', kAccelControl, false, kCommandQualityHigh},
    {kKeyReturn, kAccelControl, false, kCommandPlay},
    {'R', kAccelControl, false, kCommandRewind},
    {kKeyRight, kAccelControl, false, kCommandStepForward},
    {kKeyLeft, kAccelControl, false, kCommandStepBack},
    {'/', kAccelAlt, true, kCommandAbout},
    {'?', kAccelAlt, true, kCommandAbout},
    {'A', kAccelControl, false, kCommandEditSelectAll},
    {'C', kAccelControl, false, kCommandEditCopy},
    {'V', kAccelControl, false, kCommandEditPaste},
    {'X', kAccelControl, false, kCommandEditCut},
};

}  // namespace

std::span<const MenuEntry> menuBarEntries() { return kMenuBar; }
std::span<const MenuEntry> stageMenuEntries() { return kStageMenu; }
std::span<const MenuEntry> textFieldMenuEntries() { return kTextFieldMenu; }
std::span<const MenuEntry> linkMenuEntries() { return kLinkMenu; }

// Show All, 100%, Play and Loop have check marks, and so do the three quality commands through
// commandIsChoice.
bool commandHasCheckMark(int32_t command) {
    switch (command) {
    case kCommandShowAll:
    case kCommandActualSize:
    case kCommandPlay:
    case kCommandLoop:
        return true;
    default:
        return commandIsChoice(command);
    }
}

// Relies on the quality ids being consecutive, 20035 to 20037.
bool commandIsChoice(int32_t command) { return command >= kCommandQualityLow && command <= kCommandQualityHigh; }

// Returns 0 for commands in no stage menu group, such as Settings or the About items.
uint32_t stageMenuGroupOf(int32_t command) {
    switch (command) {
    case kCommandZoomInAtPoint:
    case kCommandZoomOut:
    case kCommandActualSize:
    case kCommandShowAll:
        return kStageGroupZoom;
    case kCommandQualityLow:
    case kCommandQualityMedium:
    case kCommandQualityHigh:
        return kStageGroupQuality;
    case kCommandPlay:
        return kStageGroupPlay;
    case kCommandLoop:
        return kStageGroupLoop;
    case kCommandRewind:
        return kStageGroupRewind;
    case kCommandStepForward:
    case kCommandStepBack:
        return kStageGroupForwardBack;
    case kCommandPrint:
        return kStageGroupPrint;
    default:
        return 0;
    }
}

std::span<const Accelerator> acceleratorTable() { return kAccelerators; }

// Linear scan that returns the first row for the command, so About reports its '/' row. It returns
// null when the command has no accelerator.
const Accelerator* acceleratorFor(int32_t command) {
    for (const Accelerator& accelerator : kAccelerators) {
        if (accelerator.command == command) return &accelerator;
    }
    return nullptr;
}

}  // namespace vexa
