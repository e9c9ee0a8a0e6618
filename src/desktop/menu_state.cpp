/*
 * Turns a PlayerFacts record into menu state. commandState decides whether one command id is
 * enabled and checked; menuBarStates and the popup builders apply it to the menu data, and tidy
 * cleans up the resulting popup lists. resolveCommand maps a chosen id to a CommandAction and
 * checks commandState, so a grayed item does nothing. None of these functions keeps state between
 * calls.
 */
#include "desktop/menu_state.h"

#include "resources/command_ids.h"

namespace vexa {

namespace {

PopupEntry separatorEntry() {
    PopupEntry entry;
    entry.kind = PopupEntry::Kind::separator;
    return entry;
}

// A one-frame timeline has nothing to play or loop, so Play and Loop stay grayed for it, and also
// while nothing is loaded.
bool multiFrame(const PlayerFacts& facts) { return facts.loaded && facts.frameCount > 1; }

PopupEntry::Kind popupKind(MenuEntryKind kind) {
    switch (kind) {
    case MenuEntryKind::separator:
        return PopupEntry::Kind::separator;
    case MenuEntryKind::submenuBegin:
        return PopupEntry::Kind::submenuBegin;
    case MenuEntryKind::submenuEnd:
        return PopupEntry::Kind::submenuEnd;
    default:
        return PopupEntry::Kind::item;
    }
}

// Text and command are copied for every kind, but the enabled, check and radio flags are filled
// only for items; separators and submenu markers keep PopupEntry's defaults.
PopupEntry popupEntry(const MenuEntry& entry, const PlayerFacts& facts) {
    PopupEntry popup;
    popup.kind = popupKind(entry.kind);
    popup.text = entry.text;
    popup.command = entry.command;
    if (popup.kind == PopupEntry::Kind::item) {
        CommandState state = commandState(entry.command, facts);
        popup.enabled = state.enabled;
        popup.checkable = commandHasCheckMark(entry.command);
        popup.checked = state.checked;
        popup.radio = commandIsChoice(entry.command);
    }
    return popup;
}

// Drops separators at the start and end of each menu level, doubled separators and
// submenus left without items.
std::vector<PopupEntry> tidy(const std::vector<PopupEntry>& entries) {
    std::vector<PopupEntry> out;
    for (const PopupEntry& entry : entries) {
        using Kind = PopupEntry::Kind;
        if (entry.kind == Kind::separator) {
            // A separator is dropped when nothing precedes it, or when it would follow a separator
            // or a submenu begin. Example: sep, A, sep, sep, begin, sep, end, B, sep becomes A,
            // sep, B: three separators are dropped here, the end removes the now empty submenu,
            // and the last pop removes the trailing sep.
            if (out.empty() || out.back().kind == Kind::separator || out.back().kind == Kind::submenuBegin) continue;
        } else if (entry.kind == Kind::submenuEnd) {
            // A separator just before an end trails inside that submenu; it is removed first so an
            // otherwise empty submenu is then detected.
            if (!out.empty() && out.back().kind == Kind::separator) out.pop_back();
            // An end right after its begin means the submenu has no items, so the begin is popped
            // and the end is never pushed.
            if (!out.empty() && out.back().kind == Kind::submenuBegin) {
                out.pop_back();
                continue;
            }
        }
        out.push_back(entry);
    }
    if (!out.empty() && out.back().kind == PopupEntry::Kind::separator) out.pop_back();
    return out;
}

}  // namespace

// Starts from CommandState's defaults and changes only what the switch sets, so commands without a
// case here (Exit, About, full screen and others) keep the default values.
CommandState commandState(int32_t command, const PlayerFacts& facts) {
    CommandState state;
    state.command = command;
    const bool loaded = facts.loaded;
    const int32_t mode = facts.scaleMode & kScaleModeMask;
    switch (command) {
    case kCommandShowAll:
        state.enabled = loaded;
        // Show All needs the mode to differ from no-scale and Actual Size needs it to equal
        // no-scale, so the two are never both checked.
        state.checked = loaded && !facts.zoomed && mode != kScaleNoScale;
        break;
    case kCommandZoomIn:
    case kCommandZoomInAtPoint:
        state.enabled = loaded;
        break;
    case kCommandZoomOut:
        state.enabled = loaded && facts.zoomed;
        break;
    case kCommandActualSize:
        state.enabled = loaded;
        state.checked = mode == kScaleNoScale;
        break;
    case kCommandQualityLow:
    case kCommandQualityMedium:
    case kCommandQualityHigh:
        // The three quality ids are taken as consecutive from Low, so the offset is the level:
        // with facts.quality 1 only Medium is checked. Quality items keep the default enabled
        // value.
        state.checked = facts.quality == command - kCommandQualityLow;
        break;
    case kCommandPlay:
        state.enabled = multiFrame(facts);
        state.checked = facts.playing;
        break;
    case kCommandRewind:
    case kCommandStepBack:
        // No loaded test is needed here: PlayerFacts starts currentFrame at -1, and
        // MovieStageAdapter::playerFacts sets it only for a loaded movie, so both commands stay
        // grayed until then.
        state.enabled = facts.currentFrame > 0;
        break;
    case kCommandStepForward:
        state.enabled = loaded && !facts.atEnd;
        break;
    case kCommandLoop:
        state.enabled = multiFrame(facts);
        state.checked = facts.loops;
        break;
    case kCommandEditCut:
        // Each edit command needs its own bit; with editPermissions 0x06, Cut and Copy are enabled
        // and the rest are grayed.
        state.enabled = (facts.editPermissions & kEditAllowsCut) != 0;
        break;
    case kCommandEditCopy:
        state.enabled = (facts.editPermissions & kEditAllowsCopy) != 0;
        break;
    case kCommandEditPaste:
        state.enabled = (facts.editPermissions & kEditAllowsPaste) != 0;
        break;
    case kCommandEditDelete:
        state.enabled = (facts.editPermissions & kEditAllowsDelete) != 0;
        break;
    case kCommandEditSelectAll:
        state.enabled = (facts.editPermissions & kEditAllowsSelectAll) != 0;
        break;
    case kCommandPrint:
        state.enabled = facts.printAllowed;
        break;
    case kCommandSettings:
        state.enabled = facts.settingsAvailable;
        break;
    case kCommandMovieNotLoaded:
        state.enabled = false;
        break;
    case kCommandOpen:
        state.enabled = !facts.projectorMode;
        break;
    case kCommandClose:
    case kCommandCreateProjector:
        // In projector mode these are grayed; resolveCommand turns Close into exit there before it
        // checks this state.
        state.enabled = !facts.projectorMode && loaded && facts.complete;
        break;
    default:
        break;
    }
    return state;
}

std::vector<CommandState> menuBarStates(const PlayerFacts& facts) {
    std::vector<CommandState> states;
    for (const MenuEntry& entry : menuBarEntries()) {
        if (entry.kind == MenuEntryKind::item) states.push_back(commandState(entry.command, facts));
    }
    return states;
}

std::vector<PopupEntry> popupFromEntries(std::span<const MenuEntry> entries, const PlayerFacts& facts) {
    std::vector<PopupEntry> popup;
    for (const MenuEntry& entry : entries) popup.push_back(popupEntry(entry, facts));
    return tidy(popup);
}

std::vector<PopupEntry> stageContextMenu(const PlayerFacts& facts, uint32_t hiddenGroups,
                                         const std::vector<CustomMenuItem>& customItems) {
    std::vector<PopupEntry> popup;
    int32_t index = 0;
    for (const CustomMenuItem& item : customItems) {
        // At most kMaxCustomItems movie items are shown. Their ids run from kCommandCustomFirst in
        // list order, and runCommand subtracts that base to get the item's index back.
        if (index == kMaxCustomItems) break;
        if (item.separatorBefore) popup.push_back(separatorEntry());
        PopupEntry entry;
        entry.text = item.caption;
        entry.command = kCommandCustomFirst + index++;
        entry.enabled = item.enabled;
        popup.push_back(entry);
    }
    // One separator divides the movie's items from the built-in ones; if every built-in item is
    // hidden, tidy removes it as trailing.
    if (!popup.empty()) popup.push_back(separatorEntry());
    for (const MenuEntry& entry : stageMenuEntries()) {
        if (entry.kind == MenuEntryKind::item) {
            // Hiding applies to items only; the separators and submenu markers of a hidden group
            // are still pushed, and tidy removes the ones left empty or doubled.
            if (stageMenuGroupOf(entry.command) & hiddenGroups) continue;
            if (entry.command == kCommandMovieNotLoaded && facts.loaded) continue;
        }
        popup.push_back(popupEntry(entry, facts));
    }
    return tidy(popup);
}

std::vector<PopupEntry> contextMenuFor(ContextMenuKind kind, const PlayerFacts& facts, uint32_t hiddenGroups,
                                       const std::vector<CustomMenuItem>& customItems) {
    // Link and text-field menus come straight from their menu data and ignore hiddenGroups and
    // custom items; any other kind gets the stage menu.
    switch (kind) {
    case ContextMenuKind::link:
        return popupFromEntries(linkMenuEntries(), facts);
    case ContextMenuKind::textField:
        return popupFromEntries(textFieldMenuEntries(), facts);
    default:
        return stageContextMenu(facts, hiddenGroups, customItems);
    }
}

CommandAction resolveCommand(int32_t command, const PlayerFacts& facts) {
    // Close comes first because commandState grays it in projector mode; there it becomes exit
    // instead of being ignored.
    if (command == kCommandClose && facts.projectorMode) return CommandAction::exit;
    // Custom items and edit commands skip the enabled check, so they act even when their state
    // would gray them.
    if (command >= kCommandCustomFirst && command <= kCommandCustomLast) return CommandAction::customItem;
    if (editCommandCode(command) != 0) return CommandAction::editCommand;
    // Every other command is ignored while grayed, so an accelerator key cannot run an action that
    // the current facts forbid.
    if (!commandState(command, facts).enabled) return CommandAction::none;
    switch (command) {
    case kCommandOpen:
        return CommandAction::open;
    case kCommandClose:
        return CommandAction::close;
    case kCommandExit:
        return CommandAction::exit;
    case kCommandPrint:
        return CommandAction::print;
    case kCommandCreateProjector:
        return CommandAction::createProjector;
    case kCommandActualSize:
        return CommandAction::actualSize;
    case kCommandShowAll:
        return CommandAction::showAll;
    case kCommandZoomIn:
        return CommandAction::zoomIn;
    case kCommandZoomInAtPoint:
        return CommandAction::zoomInAtPoint;
    case kCommandZoomOut:
        return CommandAction::zoomOut;
    case kCommandFullScreen:
        return CommandAction::fullScreen;
    case kCommandLeaveFullScreen:
        return CommandAction::leaveFullScreen;
    case kCommandQualityLow:
        return CommandAction::qualityLow;
    case kCommandQualityMedium:
        return CommandAction::qualityMedium;
    case kCommandQualityHigh:
        return CommandAction::qualityHigh;
    case kCommandPlay:
        return CommandAction::play;
    case kCommandRewind:
        return CommandAction::rewind;
    case kCommandStepForward:
        return CommandAction::stepForward;
    case kCommandStepBack:
        return CommandAction::stepBack;
    case kCommandLoop:
        return CommandAction::loop;
    case kCommandAbout:
    case kCommandAboutFromStage:
        return CommandAction::about;
    case kCommandSettings:
        return CommandAction::settings;
    case kCommandLinkOpen:
        return CommandAction::linkOpen;
    case kCommandLinkCopy:
        return CommandAction::linkCopy;
    default:
        return CommandAction::none;
    }
}

uint8_t editCommandCode(int32_t command) {
    switch (command) {
    case kCommandEditDelete:
        return 7;
    case kCommandEditCopy:
        return 9;
    case kCommandEditCut:
        return 10;
    case kCommandEditPaste:
        return 11;
    case kCommandEditSelectAll:
        return 12;
    default:
        return 0;
    }
}

}  // namespace vexa
