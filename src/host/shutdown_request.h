// The request a movie asks for when the player closes: a string set as shutdownURL on the
// global System object is requested with GET once, its reply dropped. Both hosts send it
// after their last tick, before the player goes.
#pragma once

#include <string>

namespace vexa {

class Player;

// The URL the movie's scripts left in System.shutdownURL; empty when they set no string.
std::string shutdownUrl(Player& player);
// Sends it when it is a web URL (http or https); a bounded wait.
void sendShutdownRequest(Player& player);

}  // namespace vexa
