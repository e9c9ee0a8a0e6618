/*
 * Constructs the player, handing its own address to the embedded root movie.
 */
#include "movie/player.h"

namespace vexa {

Player::Player() : rootMovie_(this) {}

Player::~Player() = default;

}  // namespace vexa
