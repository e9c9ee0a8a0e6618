#include "player/player.h"

#include "player/player_scripts.h"

namespace vexa {

Player::Player() : scripts_(std::make_unique<PlayerScripts>(*this)) {}

Player::~Player() {
    // The movies go while the scripts can still let go of what they keep of them.
    shutDown();
    scripts_.reset();
}

void Player::frameStep() {
    if (quitRequested) {
        quitRequested = false;
        hostCommand("TWCommand:quit", "");
        unloadAll();
        return;
    }
    // Suspended playback is checked here once it exists; sound, network and
    // streaming-sound catch-up come with their code.
    if (!started || scripts_->running()) return;
    advanceAll();
    displayList.queues.moveHolding();
    runActions();
    // Loaders hear onLoadInit here once loading into clips exists.
    purgeParked(displayList);
}

void Player::runActions() {
    if (scripts_ && actionsEnabled) scripts_->runActions();
}

bool Player::clipReactsTo(const DisplayObject& clip, uint32_t eventBit) { return vexa::clipReactsTo(clip, eventBit); }

void Player::forgetClipObject(TimelineThread& thread) {
    if (scripts_) scripts_->forgetClipObject(thread);
}

void Player::movieForgotten(MovieStream& stream) {
    if (scripts_) scripts_->forgetMovie(stream);
}

void Player::securityDomainAdded(size_t domainCount) {
    // From the second domain on, the access rule has something to keep apart.
    if (scripts_ && domainCount > 1) scripts_->engine.severalDomains = true;
}

}  // namespace vexa
