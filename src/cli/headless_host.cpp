#include "cli/headless_host.h"

#include "base/case_compare.h"

namespace vexa {

namespace {

constexpr std::string_view kHostCommandPrefix = "TWCommand:";

}  // namespace

bool HeadlessHost::hostCommand(std::string_view command, std::string_view argument) {
    if (!asciiStartsWithNoCase(command, kHostCommandPrefix)) return false;
    std::string_view name = command.substr(kHostCommandPrefix.size());
    if (asciiEqualNoCase(name, "quit")) {
        quitReceived = true;
        return true;
    }
    // The window commands (full screen, scaling, menus) have nothing to act on here.
    return false;
}

void HeadlessHost::traceOutput(std::string_view text) {
    if (!traceFile) return;
    std::fwrite(text.data(), 1, text.size(), traceFile);
    std::fputc('\n', traceFile);
}

void HeadlessHost::tick() {
    bool wasStarted = started;
    rootMovie().processArrived();
    if (wasStarted || !started) frameStep();
    ticks++;
    if (rootMovie().headerParsed) clockMs += rootMovie().frameInterval;
}

}  // namespace vexa
