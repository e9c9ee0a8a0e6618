#include "host/version.h"

namespace vexa {

const char* vexaVersion() { return "0.1.0"; }

}  // namespace vexa
