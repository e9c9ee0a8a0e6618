/*
 * Tests the functions that turn PlayerFacts into menu contents and actions. commandState and
 * menuBarStates give enabled and checked flags, stageContextMenu and contextMenuFor build popup
 * entries, resolveCommand maps a command id to an action, and acceleratorCommand maps key presses
 * to commands. Most cases copy loadedMovie and change one or two fields, so each table row shows
 * which fact moves which flag. Menu texts are compared with their ampersand mnemonics included.
 */
#include "desktop/menu_state.h"

#include <gtest/gtest.h>

#include "desktop/accelerators.h"
#include "resources/command_ids.h"

namespace vexa {
namespace {

// The baseline: a complete 10-frame movie at frame 3 that plays and loops. Play, loop, rewind and
// both steps are enabled, and play and loop are checked.
PlayerFacts loadedMovie() {
    PlayerFacts facts;
    facts.loaded = true;
    facts.complete = true;
    facts.frameCount = 10;
    facts.currentFrame = 3;
    facts.playing = true;
    facts.loops = true;
    return facts;
}

TEST(MenuState, ItemStatesFollowThePlayerFacts) {
    struct Case {
        const char* what;
        PlayerFacts facts;
        int32_t command;
        bool enabled;
        bool checked;
    };
    // Default facts mean nothing is loaded. Quality and full screen stay enabled anyway, and high
    // quality is checked.
    PlayerFacts none;
    PlayerFacts loaded = loadedMovie();
    PlayerFacts oneFrame = loadedMovie();
    oneFrame.frameCount = 1;
    // Frame 0 of 1 disables play, loop, rewind and step back. Play and loop still show checked
    // because the playing and loops flags are unchanged.
    oneFrame.currentFrame = 0;
    PlayerFacts zoomed = loadedMovie();
    zoomed.zoomed = true;
    PlayerFacts noScale = loadedMovie();
    // Other bits set alongside kScaleNoScale must not stop 100% from being checked or Show All
    // from being cleared.
    noScale.scaleMode = kScaleNoScale | 0x10;
    PlayerFacts atEnd = loadedMovie();
    // At the end, step forward is disabled; loop is unchecked because loops is false.
    atEnd.atEnd = true;
    atEnd.playing = false;
    atEnd.loops = false;
    PlayerFacts medium = none;
    medium.quality = 1;
    PlayerFacts editable = loadedMovie();
    // Only copy and select all are granted, so cut and paste come out disabled.
    editable.editPermissions = kEditAllowsCopy | kEditAllowsSelectAll;
    PlayerFacts projector = loadedMovie();
    // In a projector, Open, Close and Create Projector are disabled while Exit stays enabled.
    projector.projectorMode = true;
    PlayerFacts arriving = loadedMovie();
    // Close is disabled while the movie is still arriving.
    arriving.complete = false;

    const Case cases[] = {
        {"show all, nothing loaded", none, kCommandShowAll, false, false},
        {"show all", loaded, kCommandShowAll, true, true},
        {"show all, zoomed", zoomed, kCommandShowAll, true, false},
        {"show all, noScale", noScale, kCommandShowAll, true, false},
        {"zoom in", loaded, kCommandZoomIn, true, false},
        {"zoom in, nothing loaded", none, kCommandZoomInAtPoint, false, false},
        {"zoom out, not zoomed", loaded, kCommandZoomOut, false, false},
        {"zoom out, zoomed", zoomed, kCommandZoomOut, true, false},
        {"100%", loaded, kCommandActualSize, true, false},
        {"100%, noScale", noScale, kCommandActualSize, true, true},
        {"high quality", none, kCommandQualityHigh, true, true},
        {"low quality", none, kCommandQualityLow, true, false},
        {"medium quality", medium, kCommandQualityMedium, true, true},
        {"play", loaded, kCommandPlay, true, true},
        {"play, one frame", oneFrame, kCommandPlay, false, true},
        {"loop", loaded, kCommandLoop, true, true},
        {"loop, one frame", oneFrame, kCommandLoop, false, true},
        {"loop off", atEnd, kCommandLoop, true, false},
        {"rewind", loaded, kCommandRewind, true, false},
        {"rewind at frame 0", oneFrame, kCommandRewind, false, false},
        {"step back at frame 0", oneFrame, kCommandStepBack, false, false},
        {"step forward", loaded, kCommandStepForward, true, false},
        {"step forward at the end", atEnd, kCommandStepForward, false, false},
        {"copy", editable, kCommandEditCopy, true, false},
        {"cut", editable, kCommandEditCut, false, false},
        {"select all", editable, kCommandEditSelectAll, true, false},
        {"paste", editable, kCommandEditPaste, false, false},
        {"print", loaded, kCommandPrint, false, false},
        {"settings", loaded, kCommandSettings, false, false},
        {"open", loaded, kCommandOpen, true, false},
        {"open, projector", projector, kCommandOpen, false, false},
        {"close", loaded, kCommandClose, true, false},
        {"close, projector", projector, kCommandClose, false, false},
        {"close, still arriving", arriving, kCommandClose, false, false},
        {"create projector, nothing loaded", none, kCommandCreateProjector, false, false},
        {"create projector", loaded, kCommandCreateProjector, true, false},
        {"exit", projector, kCommandExit, true, false},
        {"full screen", none, kCommandFullScreen, true, false},
    };
    for (const Case& c : cases) {
        CommandState state = commandState(c.command, c.facts);
        EXPECT_EQ(state.enabled, c.enabled) << c.what;
        EXPECT_EQ(state.checked, c.checked) << c.what;
    }
}

TEST(MenuState, MenuBarStatesCoverEveryItemOfTheBar) {
    // Even with nothing loaded, every bar item is listed; comparing the whole vector fixes both
    // the set and the order.
    std::vector<CommandState> states = menuBarStates(PlayerFacts{});
    std::vector<int32_t> commands;
    for (const CommandState& state : states) commands.push_back(state.command);
    EXPECT_EQ(commands, (std::vector<int32_t>{kCommandOpen, kCommandClose, kCommandPrint, kCommandCreateProjector,
                                              kCommandExit, kCommandActualSize, kCommandShowAll, kCommandZoomIn,
                                              kCommandZoomOut, kCommandFullScreen, kCommandQualityLow,
                                              kCommandQualityMedium, kCommandQualityHigh, kCommandPlay, kCommandRewind,
                                              kCommandStepForward, kCommandStepBack, kCommandLoop, kCommandAbout}));
}

// Separators are dropped, so tests compare only the commands of the items.
std::vector<int32_t> itemCommands(const std::vector<PopupEntry>& entries) {
    std::vector<int32_t> commands;
    for (const PopupEntry& entry : entries) {
        if (entry.kind == PopupEntry::Kind::item) commands.push_back(entry.command);
    }
    return commands;
}

TEST(MenuState, StageContextMenuHidesGroupsAndAddsTheMoviesItemsFirst) {
    // No hidden groups and no items from the movie: the full built-in menu.
    std::vector<PopupEntry> full = stageContextMenu(loadedMovie(), 0, {});
    EXPECT_EQ(itemCommands(full),
              (std::vector<int32_t>{kCommandZoomInAtPoint, kCommandZoomOut, kCommandActualSize, kCommandShowAll,
                                    kCommandQualityLow, kCommandQualityMedium, kCommandQualityHigh, kCommandPlay,
                                    kCommandLoop, kCommandRewind, kCommandStepForward, kCommandStepBack,
                                    kCommandSettings, kCommandPrint, kCommandAboutFromStage}));
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.front().text, "Zoom &In");
    EXPECT_EQ(full.back().text, "&About Quorvane Vexa Player 7...");
    // Index 3 counts separators too, so this holds only while the first four entries are zoom
    // items with no separator between them.
    EXPECT_TRUE(full[3].checkable && full[3].checked);  // Show All

    // Nothing loaded: the notice appears.
    std::vector<int32_t> empty = itemCommands(stageContextMenu(PlayerFacts{}, 0, {}));
    EXPECT_NE(std::find(empty.begin(), empty.end(), kCommandMovieNotLoaded), empty.end());

    // Everything but About hidden, two items of the movie: no empty groups or stray separators.
    uint32_t all = kStageGroupZoom | kStageGroupQuality | kStageGroupPlay | kStageGroupLoop | kStageGroupRewind |
                   kStageGroupForwardBack | kStageGroupPrint;
    // The second item is disabled and its third field is true. The expected result puts a
    // separator between the two items, giving seven entries in all with Settings and About.
    std::vector<CustomMenuItem> custom = {{"Say hello", true, false}, {"Grayed", false, true}};
    std::vector<PopupEntry> menu = stageContextMenu(loadedMovie(), all, custom);
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[0].text, "Say hello");
    EXPECT_EQ(menu[0].command, kCommandCustomFirst);
    EXPECT_EQ(menu[1].kind, PopupEntry::Kind::separator);
    EXPECT_EQ(menu[2].command, kCommandCustomFirst + 1);
    EXPECT_FALSE(menu[2].enabled);
    EXPECT_EQ(menu[3].kind, PopupEntry::Kind::separator);
    EXPECT_EQ(menu[4].command, kCommandSettings);
    EXPECT_EQ(menu[5].kind, PopupEntry::Kind::separator);
    EXPECT_EQ(menu[6].command, kCommandAboutFromStage);

    // At most fifteen items of the movie.
    std::vector<CustomMenuItem> many(20, CustomMenuItem{"x", true, false});
    std::vector<int32_t> ids = itemCommands(stageContextMenu(loadedMovie(), all, many));
    EXPECT_EQ(ids.size(), 15u + 2u);
    EXPECT_EQ(ids[14], kCommandCustomLast);
}

TEST(MenuState, TextFieldAndLinkMenus) {
    PlayerFacts facts = loadedMovie();
    // Only paste is granted, so Cut is disabled and Paste enabled, while the field menu still
    // lists all five edit items.
    facts.editPermissions = kEditAllowsPaste;
    std::vector<PopupEntry> field = contextMenuFor(ContextMenuKind::textField, facts, 0, {});
    EXPECT_EQ(itemCommands(field), (std::vector<int32_t>{kCommandEditCut, kCommandEditCopy, kCommandEditPaste,
                                                         kCommandEditDelete, kCommandEditSelectAll}));
    EXPECT_EQ(field[0].text, "Cu&t");
    EXPECT_FALSE(field[0].enabled);
    EXPECT_TRUE(field[2].enabled);
    std::vector<PopupEntry> link = contextMenuFor(ContextMenuKind::link, facts, 0, {});
    EXPECT_EQ(itemCommands(link), (std::vector<int32_t>{kCommandLinkOpen, kCommandLinkCopy}));
    EXPECT_EQ(link[1].text, "&Copy link");
}

TEST(MenuState, CommandsOfGrayedItemsDoNothingButCloseExitsAProjector) {
    // resolveCommand checks the same facts as the menu, so a grayed command resolves to none. The
    // one exception is Close in a projector, which resolves to exit; unknown ids also give none.
    PlayerFacts projector = loadedMovie();
    projector.projectorMode = true;
    PlayerFacts oneFrame = loadedMovie();
    oneFrame.frameCount = 1;
    struct Case {
        int32_t command;
        PlayerFacts facts;
        CommandAction action;
    } cases[] = {
        {kCommandOpen, loadedMovie(), CommandAction::open},
        {kCommandOpen, projector, CommandAction::none},
        {kCommandClose, loadedMovie(), CommandAction::close},
        {kCommandClose, projector, CommandAction::exit},
        {kCommandClose, PlayerFacts{}, CommandAction::none},
        {kCommandCreateProjector, projector, CommandAction::none},
        {kCommandExit, projector, CommandAction::exit},
        {kCommandPlay, oneFrame, CommandAction::none},
        {kCommandPlay, loadedMovie(), CommandAction::play},
        {kCommandZoomOut, loadedMovie(), CommandAction::none},
        {kCommandZoomIn, loadedMovie(), CommandAction::zoomIn},
        {kCommandZoomInAtPoint, loadedMovie(), CommandAction::zoomInAtPoint},
        {kCommandFullScreen, PlayerFacts{}, CommandAction::fullScreen},
        {kCommandLeaveFullScreen, PlayerFacts{}, CommandAction::leaveFullScreen},
        {kCommandQualityMedium, PlayerFacts{}, CommandAction::qualityMedium},
        {kCommandAbout, projector, CommandAction::about},
        {kCommandAboutFromStage, projector, CommandAction::about},
        {kCommandPrint, loadedMovie(), CommandAction::none},
        {kCommandCustomFirst + 3, loadedMovie(), CommandAction::customItem},
        {kCommandEditCopy, PlayerFacts{}, CommandAction::editCommand},
        {kCommandLinkCopy, loadedMovie(), CommandAction::linkCopy},
        {kCommandMovieNotLoaded, PlayerFacts{}, CommandAction::none},
        {12345, loadedMovie(), CommandAction::none},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveCommand(c.command, c.facts), c.action) << c.command;
    EXPECT_EQ(editCommandCode(kCommandEditDelete), 7);
    EXPECT_EQ(editCommandCode(kCommandEditCopy), 9);
    EXPECT_EQ(editCommandCode(kCommandEditCut), 10);
    EXPECT_EQ(editCommandCode(kCommandEditPaste), 11);
    EXPECT_EQ(editCommandCode(kCommandEditSelectAll), 12);
    // A command that is not an edit command gives code 0.
    EXPECT_EQ(editCommandCode(kCommandPlay), 0);
}

// Modifiers not named are off, so each case states exactly which modifiers are held.
KeyMessage press(int32_t virtualKey, uint32_t character, bool control, bool alt = false, bool shift = false) {
    KeyMessage key;
    key.virtualKey = virtualKey;
    key.character = character;
    key.control = control;
    key.alt = alt;
    key.shift = shift;
    return key;
}

// Modifiers must match the table exactly: an extra shift or alt, or a missing control, gives 0.
// Key 191 with alt matches both with and without shift, under either character.
TEST(Accelerators, KeysMatchTheTableWithExactModifiers) {
    struct Case {
        KeyMessage key;
        int32_t command;
    } cases[] = {
        {press('O', 'o', true), kCommandOpen},
        {press('W', 'w', true), kCommandClose},
        {press('Q', 'q', true), kCommandExit},
        {press('F', 'f', true), kCommandFullScreen},
        {press(27, 27, false), kCommandLeaveFullScreen},
        {press('H', 'h', true), kCommandQualityHigh},
        {press(13, 13, true), kCommandPlay},
        {press('R', 'r', true), kCommandRewind},
        {press(39, 0, true), kCommandStepForward},
        {press(37, 0, true), kCommandStepBack},
        {press(191, '/', false, true), kCommandAbout},
        {press(191, '?', false, true, true), kCommandAbout},
        {press('A', 'a', true), kCommandEditSelectAll},
        {press('C', 'c', true), kCommandEditCopy},
        {press('V', 'v', true), kCommandEditPaste},
        {press('X', 'x', true), kCommandEditCut},
        {press('Q', 'q', false), 0},
        {press('Q', 'Q', true, false, true), 0},
        {press('Q', 'q', true, true), 0},
        {press(27, 27, true), 0},
        {press(13, 13, false), 0},
        {press(191, '/', false), 0},
        {press(191, '/', true, true), 0},
        {press('B', 'b', true), 0},
    };
    for (const Case& c : cases) {
        // A failing row is reported with its key and character.
        EXPECT_EQ(acceleratorCommand(c.key), c.command) << c.key.virtualKey << " " << c.key.character;
    }
}

}  // namespace
}  // namespace vexa
