// Load requests from scripts (getURL and its kin): host commands go to the host, and a
// request with an empty URL unloads the level it names.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/interpreter/script_bridges.h"

namespace vexa {

class Player;

// The level number a target names ("_level" and decimal digits, any case), or -1.
int32_t levelOfTarget(std::string_view target);

class LoadRequests final : public LoadBridge {
public:
    explicit LoadRequests(Player& player) : player_(player) {}

    void getURL(ScriptEngine& engine, ScriptObject* clip, std::string_view url, std::string_view target,
                uint8_t flags) override;

private:
    Player& player_;
};

}  // namespace vexa
