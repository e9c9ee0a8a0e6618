// Exit statuses of the vexa programs.
#pragma once

namespace vexa {

constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitUnreadable = 2;

}  // namespace vexa
