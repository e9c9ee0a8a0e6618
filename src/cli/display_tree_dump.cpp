/*
 * Writes the display list as text, depth first: each child's line is followed by its own children
 * one indent step deeper, siblings follow the sibling list in order, and the root timeline's frame
 * closes the text.
 */
#include "cli/display_tree_dump.h"

#include "base/byte_string.h"
#include "player/player.h"

namespace vexa {

namespace {

void dumpChildren(const DisplayObject& parent, int32_t nesting, ByteString& out) {
    for (const DisplayObject* node = parent.firstChild; node; node = node->next) {
        for (int32_t i = 0; i < nesting; ++i) out.append("  ");
        const Matrix& m = node->matrix;
        // An instance with no character shows id 0.
        int id = node->character ? node->character->id : 0;
        std::string_view name = node->name.empty() ? std::string_view("-") : std::string_view(node->name);
        out.format("%d %d %d %s ", node->depth, id, static_cast<int>(node->kind()), name);
        out.format("%d %d %d %d %d %d\n", m.a, m.b, m.c, m.d, m.tx, m.ty);
        dumpChildren(*node, nesting + 1, out);
    }
}

}  // namespace

std::string dumpDisplayTree(const Player& player) {
    ByteString out;
    dumpChildren(player.displayList.root, 0, out);
    // currentFrame counts from 0, so a movie on its first frame prints "frame: 1".
    out.format("frame: %d\n", player.rootMovie().currentFrame + 1);
    return out.str();
}

}  // namespace vexa
