/*
 * Builds action bytecode for test movies from assembler text. assemble turns text into bytes and
 * actionBlock adds the end code. The tag-body and clip-action writers then wrap blocks with sprite
 * ids, masks and lengths, writing every multi-byte field little-endian. The second set of helpers
 * only builds assembler text (pushes, variable reads, method calls, assignments), which callers
 * join and pass to the byte builders. An assembly failure is reported through the running gtest
 * test instead of being thrown, so the builders still return bytes.
 */
#include "support/action_blocks.h"

#include <gtest/gtest.h>

#include "tools/action_assembler.h"

namespace vexa::test {

std::vector<uint8_t> assemble(std::string_view text) {
    tools::AssembleResult result = tools::assembleActions(text);
    if (!result.ok) {
        // ADD_FAILURE marks the test failed but lets it run on; the empty return means a broken
        // text still gives actionBlock a block of just the end code.
        ADD_FAILURE() << "assembler: line " << result.line << ": " << result.error;
        return {};
    }
    return result.bytes;
}

std::vector<uint8_t> actionBlock(std::string_view text) {
    std::vector<uint8_t> block = assemble(text);
    // The trailing zero byte is the end code that closes the block.
    block.push_back(0);
    return block;
}

namespace {

// The arguments pushed last first, then their count.
std::string pushArguments(const std::vector<std::string>& args) {
    std::string text;
    // Reverse order leaves the first argument on top just under the count; for args {"1","2"} the
    // text is push 2, push 1, push 2.
    for (auto it = args.rbegin(); it != args.rend(); ++it) text += "push " + *it + "\n";
    return text + "push " + std::to_string(args.size()) + "\n";
}

}  // namespace

std::string newObjectText(std::string_view name, const std::vector<std::string>& args) {
    // The constructor name is pushed last, above the argument count, so newObject finds it on top.
    return pushArguments(args) + "push \"" + std::string(name) + "\"\nnewObject\n";
}

std::string methodCallText(std::string_view objectText, std::string_view name, const std::vector<std::string>& args) {
    // objectText must push exactly one value; it sits between the arguments and the method name.
    return pushArguments(args) + std::string(objectText) + "\npush \"" + std::string(name) + "\"\ncallMethod\n";
}

std::vector<uint8_t> doActionBody(std::string_view text) { return actionBlock(text); }

std::vector<uint8_t> initActionBody(uint16_t spriteId, std::string_view text) {
    // The sprite id is written low byte first: id 0x0102 gives bytes 02 01.
    std::vector<uint8_t> body = {static_cast<uint8_t>(spriteId), static_cast<uint8_t>(spriteId >> 8)};
    std::vector<uint8_t> block = actionBlock(text);
    body.insert(body.end(), block.begin(), block.end());
    return body;
}

std::vector<uint8_t> clipActions(const std::vector<std::pair<uint32_t, std::string_view>>& records, int version) {
    std::vector<ClipActionText> keyed;
    // Pairs become records with key code 0, which is only written when a mask has the key-press
    // bit.
    for (const auto& [mask, text] : records) keyed.push_back({mask, text});
    return keyedClipActions(keyed, version);
}

std::vector<uint8_t> keyedClipActions(const std::vector<ClipActionText>& records, int version) {
    std::vector<uint8_t> out;
    auto little = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Masks take 4 bytes from version 6 on and 2 bytes before.
    const int maskBytes = version >= 6 ? 4 : 2;
    uint32_t allMasks = 0;
    for (const auto& record : records) allMasks |= record.mask;
    // Two zero bytes, then the union of every record's mask.
    little(0, 2);
    little(allMasks, maskBytes);
    for (const ClipActionText& record : records) {
        std::vector<uint8_t> block = actionBlock(record.text);
        const bool keyed = (record.mask & 0x20000) != 0;
        little(record.mask, maskBytes);
        // The record length also counts the key code byte when there is one, so a 5-byte block
        // with the key-press bit gives length 6.
        little(static_cast<uint32_t>(block.size() + (keyed ? 1 : 0)), 4);
        if (keyed) out.push_back(record.keyCode);
        out.insert(out.end(), block.begin(), block.end());
    }
    // A zero mask of the same width ends the list.
    little(0, maskBytes);
    return out;
}

TagList& doAction(TagList& tags, std::string_view text) { return tags.tag(kTagDoActionCode, doActionBody(text)); }

TagList& initAction(TagList& tags, uint16_t spriteId, std::string_view text) {
    return tags.tag(kTagInitActionCode, initActionBody(spriteId, text));
}

std::string num(double value) {
    std::string text = std::to_string(value);
    // std::to_string gives six decimals; trailing zeros and then a bare point are stripped, so 2.5
    // stays 2.5 and 3.0 becomes 3.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return "push " + text + "\n";
}

std::string str(const std::string& text) { return "push \"" + text + "\"\n"; }

std::string var(const std::string& name) { return "push \"" + name + "\" getVariable\n"; }

std::string call(const std::string& object, const std::string& method, std::vector<std::string> arguments) {
    std::string text;
    // Pieces go in reverse so the first argument ends up nearest the count; each piece already
    // carries its own push.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) text += *it;
    // The count and object name share one push item, and getVariable resolves the object before
    // the method name is pushed.
    return text + "push " + std::to_string(arguments.size()) + ", \"" + object + "\" getVariable push \"" + method +
           "\" callMethod\n";
}

// The name is pushed before the value code, so setVariable finds the value on top and the name
// beneath it.
std::string let(const std::string& name, const std::string& value) { return str(name) + value + "setVariable\n"; }

std::string show(const std::string& value) { return value + "trace\n"; }

std::string run(const std::string& value) { return value + "pop\n"; }

}  // namespace vexa::test
