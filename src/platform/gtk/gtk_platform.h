// The GTK 3 desktop platform.
#pragma once

#include "platform/desktop_platform.h"

namespace vexa {

// Connects to the display; null when there is none (GTK cannot start). The caller owns
// the platform.
DesktopPlatform* openGtkPlatform();

}  // namespace vexa
