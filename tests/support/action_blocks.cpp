#include "support/action_blocks.h"

#include <gtest/gtest.h>

#include "tools/action_assembler.h"

namespace vexa::test {

std::vector<uint8_t> assemble(std::string_view text) {
    tools::AssembleResult result = tools::assembleActions(text);
    if (!result.ok) {
        ADD_FAILURE() << "assembler: line " << result.line << ": " << result.error;
        return {};
    }
    return result.bytes;
}

std::vector<uint8_t> actionBlock(std::string_view text) {
    std::vector<uint8_t> block = assemble(text);
    block.push_back(0);
    return block;
}

std::vector<uint8_t> doActionBody(std::string_view text) { return actionBlock(text); }

std::vector<uint8_t> initActionBody(uint16_t spriteId, std::string_view text) {
    std::vector<uint8_t> body = {static_cast<uint8_t>(spriteId), static_cast<uint8_t>(spriteId >> 8)};
    std::vector<uint8_t> block = actionBlock(text);
    body.insert(body.end(), block.begin(), block.end());
    return body;
}

TagList& doAction(TagList& tags, std::string_view text) { return tags.tag(kTagDoActionCode, doActionBody(text)); }

TagList& initAction(TagList& tags, uint16_t spriteId, std::string_view text) {
    return tags.tag(kTagInitActionCode, initActionBody(spriteId, text));
}

}  // namespace vexa::test
