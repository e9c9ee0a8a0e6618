// The text of `vexa run --dump-tree`: one line per instance, indented two spaces per
// nesting level, "DEPTH ID KIND NAME a b c d tx ty" ("-" for no name), then
// "frame: N" with the root timeline's current frame counted from 1.
#pragma once

#include <string>

namespace vexa {

class Player;

std::string dumpDisplayTree(const Player& player);

}  // namespace vexa
