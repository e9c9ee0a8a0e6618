// The GTK 3 desktop platform.
#pragma once

#include <memory>

#include "platform/desktop_platform.h"

namespace vexa {

// Connects to the display; null when there is none (GTK cannot start).
std::unique_ptr<DesktopPlatform> openGtkPlatform();

}  // namespace vexa
