#include "player/player.h"

#include "base/pool_objects.h"
#include "player/field_pointer.h"
#include "player/field_variables.h"
#include "player/host_commands.h"
#include "player/mouse_input.h"
#include "player/player_library.h"
#include "player/player_scripts.h"

namespace vexa {

Player::Player() : Player(embeddedLibrary()) {}

Player::Player(const LibraryStart& library) : scripts_(std::make_unique<PlayerScripts>(*this)) {
    editing.clipboard = &privateClipboard_;
    libraryLevel_ = startLibrary(*this, library);
}

Player::~Player() {
    // The movies go while the scripts can still let go of what they keep of them.
    shutDown();
    engineDelete(libraryLevel_);
    scripts_.reset();
}

bool Player::hostCommand(std::string_view command, std::string_view argument) {
    switch (parseHostCommand(command)) {
    case HostCommandKind::none:
        return false;
    case HostCommandKind::quit:
        quitHost();
        return true;
    case HostCommandKind::fullScreen:
        setFullScreen(hostArgumentIsTrue(argument));
        return true;
    case HostCommandKind::allowScale:
        allowScale(stageScale, hostArgumentIsTrue(argument));
        stageLayoutChanged();
        return true;
    case HostCommandKind::showMenu:
        showMenuBar(hostArgumentIsTrue(argument));
        return true;
    case HostCommandKind::trapAllKeys:
        trapAllKeys = hostArgumentIsTrue(argument);
        return true;
    case HostCommandKind::exec:
        execProgram(argument);
        return true;
    }
    return false;
}

int32_t Player::tick() {
    const bool wasStarted = started;
    rootMovie().processArrived();
    if (wasStarted || !started) frameStep();
    const int32_t advanced = wasStarted && started ? 1 : 0;
    // The loads asked for so far are fed between frames; what their arrival raised runs
    // at once.
    scripts_->loads().pump(loadBytesPerTick);
    if (started) runActions();
    return advanced;
}

void Player::frameStep() {
    if (quitRequested) {
        quitRequested = false;
        hostCommand("TWCommand:quit", "");
        unloadAll();
        return;
    }
    // Suspended playback is checked here once it exists; network polling comes with
    // its code.
    if (!started || scripts_->running()) return;
    // A timeline with streaming sound waits for it, or catches up with it.
    const uint32_t now = milliseconds();
    const StreamPace pace = streamPace(*this, streamSync, now);
    if (pace.frames == 0) return;
    framesAdvanced(*this, streamSync, now);
    for (int32_t frame = 0; frame < pace.frames; ++frame) {
        advanceAll(pace.leader);
        displayList.queues.moveHolding();
        runActions();
    }
    dispatchSoundCompletions(*this);
    runIntervals(IntervalMode::PerFrame);
    // Loaders hear of movies that have run their first frame.
    scripts_->loads().tellLoadersAfterFrame();
    runIntervals(IntervalMode::Timer);
    purgeParked(displayList);
    // What lies under a still mouse may have moved with the frame.
    reevaluateAfterFrame(*this);
}

void Player::runIntervals(IntervalMode mode) {
    if (!scripts_ || !started || !actionsEnabled || scripts_->running()) return;
    scripts_->intervals.run(*this, mode);
    runActions();
}

bool Player::nextIntervalDue(uint32_t& due) const {
    return scripts_ && scripts_->intervals.nextTimerDue(rootMovie().frameInterval, due);
}

void Player::runActions() {
    if (!scripts_ || !actionsEnabled) return;
    scripts_->runActions();
    updateBoundFields(*this);
    // Movies let go while the scripts ran release their bytes now.
    if (!scripts_->running()) releaseDeferredBuffers();
}

StageLayout Player::stageLayout(int32_t clientWidth, int32_t clientHeight) const {
    StageLayout layout;
    layout.clientWidth = clientWidth;
    layout.clientHeight = clientHeight;
    layout.scaleMode = stageScale.scaleMode;
    layout.zoomRect = stageScale.zoomRect;
    layout.quality = quality;
    layout.bestQuality = bestQuality;
    return layout;
}

void Player::instanceRemoved(DisplayObject& node) {
    // Before the focus goes: a focused bound field leaves its selection behind.
    forgetBoundField(*this, node);
    forgetFocusWithin(*this, node);
    forgetCaretWithin(*this, node);
    forgetFieldPointerWithin(*this, node);
    // A drop target is only ever reported for the clip that was dropped.
    if (mouse.droppedClip == &node) mouse.droppedClip = nullptr;
}

bool Player::clipReactsTo(const DisplayObject& clip, uint32_t eventBit) { return vexa::clipReactsTo(clip, eventBit); }

void Player::childNamesChanged() {
    // Calls cached by name past a clip must look again: a child may shadow the name now.
    if (scripts_) ++scripts_->engine.layoutEpoch;
}

void Player::forgetClipObject(TimelineThread& thread) {
    soundMixer.forgetOwner(thread.clip);
    if (scripts_) scripts_->forgetClipObject(thread);
}

void Player::movieForgotten(MovieStream& stream) {
    // Its sounds play from its buffer.
    soundMixer.stopSource(&stream);
    if (scripts_) scripts_->forgetMovie(stream);
}

void Player::startSound(TimelineThread& thread, const CharacterDef& sound, const SoundInfo& info) {
    soundMixer.start(soundDefOf(sound), info, thread.clip, sound.owner);
}

bool Player::scriptsRunning() const { return scripts_ && scripts_->running(); }

void Player::levelPrepared(MovieStream& level) {
    if (scripts_) scripts_->setPlayerVersion(level);
}

void Player::securityDomainAdded(size_t domainCount) {
    // From the second domain on, the access rule has something to keep apart.
    if (scripts_ && domainCount > 1) scripts_->engine.severalDomains = true;
}

}  // namespace vexa
