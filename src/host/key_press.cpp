/*
 * Decides which character, if any, follows a key-down, dropping Backspace, Tab and Enter so that
 * they are seen only as key-downs.
 */
#include "host/key_press.h"

#include "platform/virtual_keys.h"

namespace vexa {

uint32_t keyPressCharacter(const KeyMessage& key) {
    const uint32_t character = characterForKeyPress(key.character, key.virtualKey, key.control);
    if (character == 8 || character == 9 || character == 13) return 0;
    return character;
}

}  // namespace vexa
