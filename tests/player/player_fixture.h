// A Player with its scripts for in-process tests: movies built by the tests are loaded
// into its levels and their trace output is collected a frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "player/player.h"
#include "player/player_scripts.h"
#include "script/objects/object_members.h"
#include "support/action_blocks.h"
#include "support/timeline_tags.h"

namespace vexa::test {

class TracingPlayer final : public Player {
public:
    void traceOutput(std::string_view text) override { lines.emplace_back(text); }
    void stageLayoutChanged() override { ++layoutChanges; }
    void redrawNow() override { ++redraws; }
    // The lines traced since the last call, joined by newlines.
    std::string traced() {
        std::string out;
        for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
        lines.clear();
        return out;
    }
    std::vector<std::string> lines;
    int layoutChanges = 0;
    int redraws = 0;
};

// Loads the movie into a level's stream as loaded from url; frame 1 of level 0 runs.
inline void loadMovie(MovieStream& stream, const MovieBuilder& movie, const std::string& url = "") {
    std::vector<uint8_t> bytes = movie.build();
    stream.url = url;
    stream.pushBytes(bytes.data(), bytes.size());
    stream.processArrived();
}

// What frame 1 of the movie traces in a player of its own (for tables of movies).
inline std::string firstFrameTrace(const MovieBuilder& movie) {
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    return player.traced();
}

// Assembler text, a line each.
inline std::string lines(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) (text += part) += '\n';
    return text;
}

class PlayerTest : public ::testing::Test {
protected:
    ScriptEngine& engine() { return player.scripts().engine; }

    // Loads the movie into the level from url (frame 1 runs for level 0) and gives what
    // it traced.
    std::string start(const MovieBuilder& movie) {
        loadMovie(player.rootMovie(), movie);
        return traced();
    }
    // One frame tick and what it traced.
    std::string tick() {
        player.frameStep();
        return traced();
    }
    std::string traced() { return player.traced(); }

    ScriptObject* rootClip() { return player.scripts().clipObject(player.rootMovie().clip); }
    ScriptValue member(ScriptObject* object, std::string_view name) {
        AtomRef atom = AtomRef::adopt(internText(engine().atoms, name));
        return getMember(engine(), object, atom, false);
    }

    TracingPlayer player;
};

}  // namespace vexa::test
