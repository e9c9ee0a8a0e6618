// TextField.getFontList: the names of the device fonts a movie may ask for.
#pragma once

namespace vexa {

struct NativeCall;

// An array of every installed family name, in code-page bytes for movies before version
// 6 and UTF-8 from version 6 on; names starting with "@" (vertical variants) are left out.
void fontList(NativeCall& call);

}  // namespace vexa
