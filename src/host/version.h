#pragma once

namespace vexa {

// The program's version as printed by --version and the About box.
const char* vexaVersion();

}  // namespace vexa
