/*
 * Looks up a key press in the accelerator table and returns the command of the first entry whose
 * modifiers and key match.
 */
#include "desktop/accelerators.h"

#include "resources/menus.h"

namespace vexa {

int32_t acceleratorCommand(const KeyMessage& key) {
    for (const Accelerator& entry : acceleratorTable()) {
        bool control = (entry.modifiers & kAccelControl) != 0, alt = (entry.modifiers & kAccelAlt) != 0;
        // Control and Alt must match exactly for both kinds of entry.
        if (key.control != control || key.alt != alt) continue;
        if (entry.character) {
            // Shift is not compared here, because the typed character already reflects it.
            if (key.character == static_cast<uint32_t>(entry.key)) return entry.command;
        } else if (key.virtualKey == entry.key && key.shift == ((entry.modifiers & kAccelShift) != 0)) {
            return entry.command;
        }
    }
    return 0;
}

}  // namespace vexa
