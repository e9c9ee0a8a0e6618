// The desktop platform: the main loop, the main window, dialogs, clipboard and timers.
// The GTK backend implements it; tests use fakes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio_device.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace vexa {

using LoopCallback = void (*)(void* data);

class DesktopPlatform {
public:
    virtual ~DesktopPlatform() = default;

    // The main window with the menu bar; null when it cannot be made.
    virtual PlatformWindow* createWindow(WindowEvents& events, const std::string& title) = 0;
    virtual PlatformDialogs& dialogs() = 0;
    virtual PlatformClipboard& clipboard() = 0;
    // The sound output; null when the machine has none (the caller then plays silently
    // on the null device).
    virtual std::unique_ptr<AudioDevice> openAudioDevice(int32_t rate, int32_t channels) { return nullptr; }

    // Runs the main loop until quitLoop; returns the code given to it.
    virtual int runLoop() = 0;
    virtual void quitLoop(int code) = 0;
    // Runs callback(data) on the loop's thread soon; safe to call from any thread.
    virtual void postToLoop(LoopCallback callback, void* data) = 0;
    // A periodic timer on the loop's thread; 0 when none could be made.
    virtual uint32_t startTimer(int32_t intervalMs, LoopCallback callback, void* data) = 0;
    virtual void stopTimer(uint32_t id) = 0;
    // Shows a web page in the user's browser through the desktop's opener; false when
    // there is none.
    virtual bool openInBrowser(const std::string& url) { return false; }
};

}  // namespace vexa
