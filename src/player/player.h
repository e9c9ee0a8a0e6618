// The engine root. It is the movie model (levels, libraries, the display list and the
// timelines) with the script engine on top, and the stage settings that every host
// shows it with; its frame step is what a host calls once per frame. A host derives
// from it and overrides the host operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "movie/levels.h"
#include "sound/sound_mixer.h"
#include "platform/steady_clock.h"
#include "player/field_caret.h"
#include "player/field_variables.h"
#include "player/focus.h"
#include "player/key_state.h"
#include "player/mouse_state.h"
#include "player/stage_output.h"
#include "player/sound_objects.h"
#include "player/stage_scale.h"
#include "player/stream_sync.h"
#include "platform/memory_clipboard.h"
#include "text/edit_text_editing.h"
#include "script/interpreter/script_bridges.h"

namespace vexa {

class PlayerScripts;
struct LibraryStart;
enum class IntervalMode;

constexpr uint32_t kDefaultDoubleClickTime = 500;

class Player : public Levels {
public:
    // The script side starts with the built-in library embedded in the program, or with
    // another one (a test's).
    Player();
    explicit Player(const LibraryStart& library);
    ~Player() override;

    // --- Host operations ---
    // Milliseconds since the player started on the host's clock: what getTimer answers
    // and the time the frame pump goes by. The default clock stands still.
    virtual uint32_t milliseconds() { return 0; }
    // The seed of the script random generator, asked for once when it is first used.
    virtual uint32_t randomSeed() { return kDefaultRandomSeed; }
    // The wall clock as a time value (milliseconds since 1970-01-01 00:00:00 UTC): what a
    // Date made without arguments holds. The default starts at kDefaultStartTime and moves
    // with milliseconds().
    virtual double currentTime() { return kDefaultStartTime + milliseconds(); }
    // The longest time (milliseconds) between the two presses of a double click.
    virtual uint32_t doubleClickTime() { return kDefaultDoubleClickTime; }
    // A real clock for the script time-out, whatever the host's clock does.
    virtual uint32_t watchdogMilliseconds() { return steadyMilliseconds(); }
    // A script has run too long: true aborts it, false lets it go on for another period.
    virtual bool askAbortScript() { return true; }
    // A value a script traced, as text; the windowed player drops it.
    virtual void traceOutput(std::string_view text) {}
    // The host commands that need the host; each default does nothing.
    virtual void quitHost() {}
    virtual void setFullScreen(bool on) {}
    virtual void showMenuBar(bool shown) {}
    virtual void execProgram(std::string_view name) {}
    // A web page (http or https) the movie asked to show in the named browser window;
    // any browser window serves.
    virtual void openInBrowser(std::string_view url, std::string_view window) {}
    // The scale mode, zoom or quality changed: the host lays the stage out again and
    // draws it.
    virtual void stageLayoutChanged() {}
    // A script asked with updateAfterEvent to see its changes outside the frame pump:
    // the host composes the dirty region and shows it now.
    virtual void redrawNow() {}

    // A host command such as "TWCommand:allowscale" with its argument, from a movie or
    // from the player itself; true when it is one. The stage commands are carried out
    // here, the window commands through the host operations above.
    virtual bool hostCommand(std::string_view command, std::string_view argument);

    // One frame tick: what has arrived is processed; the root movie starts (its first
    // frame is this tick's frame) or every timeline advances one frame. Returns the
    // number of frames advanced.
    int32_t tick();
    // One frame step: the quit request, every timeline advances, the holding queue
    // moves to the main queue, the action queues run, parked clips are purged. Nothing
    // advances while a script runs.
    void frameStep();
    // Runs the queued actions (init, construction, main) unless a script is running.
    void runActions() override;
    // Fires the due interval timers of the mode (the frame step fires both kinds; a host
    // with a finer timer fires the timer kind in between), then runs what they queued.
    // Nothing happens before the movie starts or while a script runs.
    void runIntervals(IntervalMode mode);
    // The host time at which an interval slower than a frame next falls due; false when
    // there is none.
    bool nextIntervalDue(uint32_t& due) const;

    // The layout of the stage in a client area of this size under the player's scale
    // mode, zoom and quality.
    StageLayout stageLayout(int32_t clientWidth, int32_t clientHeight) const;

    // The script engine and interpreter, made with the player.
    PlayerScripts& scripts() { return *scripts_; }

    // The movie model's questions, answered by the scripts.
    bool clipReactsTo(const DisplayObject& clip, uint32_t eventBit) override;
    void childNamesChanged() override;
    void forgetClipObject(TimelineThread& thread) override;
    void movieForgotten(MovieStream& stream) override;
    bool scriptsRunning() const override;
    void securityDomainAdded(size_t domainCount) override;
    void levelPrepared(MovieStream& level) override;
    // Event sounds go to the mixer.
    void startSound(TimelineThread& thread, const CharacterDef& sound, const SoundInfo& info) override;
    // The focus inside a removed instance goes with it.
    void instanceRemoved(DisplayObject& node) override;


    // The hidden level 15999 that holds the built-in library movie; null when memory ran
    // out at start-up.
    const MovieStream* libraryLevel() const { return libraryLevel_; }

    // Stage settings: scale mode, alignment and zoom; rendering quality (0 low, 1 medium,
    // 2 high) with automatic switching and the best flag.
    StageScale stageScale;
    int32_t quality = 2;
    bool autoQuality = false;
    bool bestQuality = false;
    // Every key reaches the movie; the host translates no accelerators.
    bool trapAllKeys = false;
    // The built-in library is being built (the start-up sequence runs).
    bool buildingLibrary = false;
    // updateAfterEvent was called: the stage is to be redrawn at the end of the current
    // mouse or key event instead of at the next frame.
    // Intervals read and clear it after each call; key and mouse events read and clear it
    // at their end.
    bool redrawAfterEvent = false;
    // The script Sound objects' state.
    SoundObjects soundObjects;
    // A setting scripts change through clip properties: the focus rectangle (_focusrect).
    bool focusRect = true;
    // The mouse as the mouse entry points left it.
    MouseState mouse;

    // The keyboard: key states, the last key event, the stage window's focus.
    KeyState keys;
    // The instance with the keyboard focus.
    FocusRecord focus;
    // The caret of the focused text field as last drawn.
    FieldCaret caret;
    // What every text field edits with: the clipboard (the host's, else a private one)
    // and the overwrite mode.
    EditingHost editing;
    // Edit text fields bound to variables, found again at each update.
    BoundFieldTable boundFields;
    // A key event is being handled.
    bool inKeyEvent = false;
    // Bytes each load receives per frame tick; 0 gives each all that is there.
    size_t loadBytesPerTick = 0;
    // The streaming-sound pace: the late display's history and the next frame's due time.
    StreamSyncState streamSync;

private:
    MemoryClipboard privateClipboard_;
    // Let go last: clip objects and movies release into it.
    std::unique_ptr<PlayerScripts> scripts_;
    MovieStream* libraryLevel_ = nullptr;
};

}  // namespace vexa
