// The names clips answer to, interned once per player: the numbered clip properties
// ("_x" is 0 ... "_ymouse" 21) and the special names of target paths.
#pragma once

#include "script/values/name_atom.h"

namespace vexa {

enum ClipProperty : int {
    kPropX,
    kPropY,
    kPropXScale,
    kPropYScale,
    kPropCurrentFrame,
    kPropTotalFrames,
    kPropAlpha,
    kPropVisible,
    kPropWidth,
    kPropHeight,
    kPropRotation,
    kPropTarget,
    kPropFramesLoaded,
    kPropName,
    kPropDropTarget,
    kPropUrl,
    kPropHighQuality,
    kPropFocusRect,
    kPropSoundBufTime,
    kPropQuality,
    kPropXMouse,
    kPropYMouse,
    kClipPropertyCount
};

struct ClipNames {
    AtomRef properties[kClipPropertyCount];
    AtomRef root;      // "_root"
    AtomRef parent;    // "_parent"
    AtomRef global;    // "_global"
    AtomRef movieClip; // "MovieClip", the global class whose prototype clips take
    AtomRef button;    // "Button", the class whose prototype button instances take
    AtomRef textField; // "TextField", the class whose prototype text fields take

    // Marks the property names' atoms with their numbers. False when memory ran out (the
    // names missing then match nothing).
    bool intern(AtomTable& table);
    // The property number of a name under the name rule (exact from version 7), or -1.
    int propertyIndex(NameAtom* name, bool exact) const {
        if (!name) return -1;
        if (exact || name->clipProperty >= 0) return name->clipProperty;
        // The names are lower case: one that differs in case has them as its folded atom.
        return name->hasUpper && name->text()[0] == '_' ? foldedAtom(name)->clipProperty : -1;
    }
};

}  // namespace vexa
