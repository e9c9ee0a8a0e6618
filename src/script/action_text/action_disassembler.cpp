/*
 * Turns a byte range of actions into assembler text in several passes over shared state. walk()
 * splits the bytes into records: codes below 0x80 take one byte, the others carry a two-byte
 * little-endian operand length. It marks each record start in boundary_. findLabels() then marks
 * the branch targets that land on those boundaries. printRange() prints the records, and
 * bracedBody() and printTry() recurse into bodies whose sizes end on a boundary inside the
 * enclosing range. A record prints symbolically only when parsing and re-encoding gives back its
 * exact bytes; otherwise it prints raw.
 */
#include "script/action_text/action_disassembler.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "script/interpreter/action_opcodes.h"
#include "script/action_text/action_syntax.h"

namespace vexa {
namespace {

// pos is the offset of the code byte and next is the offset just past the record's operands; next
// minus pos is the record's full length.
struct RawRecord {
    size_t pos;
    size_t next;
    uint8_t code;
};

// Writes "#" and then two lowercase hex digits per byte, so the bytes 0x0A 0xFF give "#0aff".
std::string hexBytes(const uint8_t* p, size_t n) {
    std::string out = "#";
    char two[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        out += two;
    }
    return out;
}

// Joins the named bits with "|" in the order of kFunctionFlagNames. Each named bit is cleared as
// it is printed, so whatever bits remain have no name and are appended once, in hex, as the last
// part.
std::string functionFlagsText(uint16_t flags) {
    std::string out;
    for (const auto& entry : kFunctionFlagNames) {
        if (!(flags & entry.bit)) continue;
        if (!out.empty()) out += '|';
        out += entry.name;
        flags &= static_cast<uint16_t>(~entry.bit);
    }
    if (flags) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "0x%x", flags);
        if (!out.empty()) out += '|';
        out += hex;
    }
    return out;
}

// float and double items hold their raw bit patterns in value and are formatted from those bits. A
// boolean byte other than 0 or 1 keeps its number through "bool:". Integer bits are read as
// signed, so 0xFFFFFFFF prints as -1.
std::string pushItemText(const PushItem& item) {
    switch (item.type) {
        case kPushString: return quoteString(item.text);
        case kPushFloat: return formatFloat(static_cast<uint32_t>(item.value));
        case kPushNull: return "null";
        case kPushUndefined: return "undefined";
        case kPushRegister: return "r:" + std::to_string(item.value);
        case kPushBoolean:
            if (item.value <= 1) return item.value ? "true" : "false";
            return "bool:" + std::to_string(item.value);
        case kPushDouble: return formatDouble(item.value);
        case kPushInteger: return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(item.value)));
        case kPushConstant8: return "c:" + std::to_string(item.value);
        case kPushConstant16: return "c16:" + std::to_string(item.value);
    }
    // This is reached only for a type outside the listed cases.
    return std::string();
}

class Disassembler {
public:
    Disassembler(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    // The order matters: findLabels needs the boundaries from walk(), and every label must be
    // known before printing starts, because a branch may point backwards or forwards. The label at
    // walkEnd_ covers branches to the end of the walked records.
    std::string run() {
        walk();
        findLabels();
        printRange(0, walkEnd_, 0);
        label(walkEnd_, 0);
        // These are the leftover bytes that do not make up a complete record.
        if (walkEnd_ < length_) line(0, "bytes " + hexBytes(bytes_ + walkEnd_, length_ - walkEnd_));
        return out_;
    }

private:
    // Every record in order, as the fetch loop would meet them without branching.
    void walk() {
        // There are length_ + 1 entries so that the end offset itself can be a boundary, for
        // example a body that ends at the end.
        boundary_.assign(length_ + 1, false);
        size_t pos = 0;
        while (pos < length_) {
            uint8_t code = bytes_[pos];
            size_t next = pos + 1;
            // For example, the bytes 0x96 0x05 0x00 give next = pos + 8, which is the 3-byte
            // header plus 5 operand bytes.
            if (code >= 0x80) {
                // A truncated header, or a length that runs past the buffer, stops the walk. The
                // bytes from pos on then go to the raw "bytes" line.
                if (pos + 3 > length_) break;
                next = pos + 3 + (bytes_[pos + 1] | (bytes_[pos + 2] << 8));
                if (next > length_) break;
            }
            boundary_[pos] = true;
            records_.push_back({pos, next, code});
            pos = next;
        }
        walkEnd_ = pos;
        boundary_[pos] = true;
    }

    // Returns true only when the parsed record re-encodes to exactly its original bytes. This
    // catches any operand form that the text could not reproduce, such as trailing operand bytes.
    bool model(const RawRecord& r, ActionRecord& m) const {
        // For codes below 0x80, operands equals next, so they are parsed from an empty range.
        size_t operands = r.code >= 0x80 ? r.pos + 3 : r.next;
        if (!parseOperands(r.code, bytes_ + operands, r.next - operands, m)) return false;
        if (r.code == opPush && m.items.empty()) return false;  // "push" needs an item
        std::vector<uint8_t> again;
        encodeRecord(m, again);
        return again.size() == r.next - r.pos && std::equal(again.begin(), again.end(), bytes_ + r.pos);
    }

    // Only jump and if records that pass the round-trip check are used. The target is next plus
    // the signed offset: a jump at 10 with next 15 and offset -5 targets 10. Targets that fall
    // inside a record get no label.
    void findLabels() {
        labels_.assign(length_ + 1, false);
        for (const RawRecord& r : records_) {
            ActionRecord m;
            if ((r.code != opJump && r.code != opIf) || !model(r, m)) continue;
            int64_t target = static_cast<int64_t>(r.next) + m.number;
            if (target >= 0 && target <= static_cast<int64_t>(length_) && boundary_[target]) labels_[target] = true;
        }
    }

    // Each indent level adds two spaces.
    void line(int indent, const std::string& text) {
        out_.append(static_cast<size_t>(indent) * 2, ' ');
        out_ += text;
        out_ += '\n';
    }
    // pos may be walkEnd_, which is at most length_, the last index of labels_.
    void label(size_t pos, int indent) {
        // Labels stand one level out from the records they name.
        if (pos <= length_ && labels_[pos]) line(indent > 0 ? indent - 1 : 0, "L" + std::to_string(pos) + ":");
    }
    // A body has to end inside its parent's range and on a record start, so braces never split a
    // record or outrun the enclosing body.
    bool fits(size_t end, size_t limit) const { return end <= limit && boundary_[end]; }

    // Prints the records from index i up to position end; returns the index after them.
    size_t printRange(size_t i, size_t end, int indent) {
        // Records are in offset order, so the loop stops at the first record that starts at or
        // past end. It hands the index of that record back to the caller.
        while (i < records_.size() && records_[i].pos < end) {
            const RawRecord& r = records_[i];
            label(r.pos, indent);
            ActionRecord m;
            if (!model(r, m)) {
                // Prints the code in hex, and for long codes the operand bytes after the 3-byte
                // header. The length field itself is not printed.
                std::string text = "raw 0x" + hexByte(r.code);
                if (r.next > r.pos + 3) text += " " + hexBytes(bytes_ + r.pos + 3, r.next - r.pos - 3);
                line(indent, text);
                ++i;
                continue;
            }
            i = printRecord(i, m, end, indent);
        }
        return i;
    }

    static std::string hexByte(uint8_t b) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x", b);
        return two;
    }

    // Puts a space before the first string and ", " before each of the others.
    std::string quotedList(const std::vector<std::string>& strings) const {
        std::string out;
        for (size_t k = 0; k < strings.size(); ++k) out += (k ? ", " : " ") + quoteString(strings[k]);
        return out;
    }

    // A body in braces when its end is a record boundary inside the enclosing range.
    size_t bracedBody(size_t i, size_t bodyEnd, int indent, const std::string& head) {
        line(indent, head + " {");
        i = printRange(i, bodyEnd, indent + 1);
        line(indent, "}");
        return i;
    }

    // info is non-null here because model() succeeded, which needs parseOperands to find the
    // opcode. The method returns the index of the next record to print.
    size_t printRecord(size_t i, const ActionRecord& m, size_t end, int indent) {
        const RawRecord& r = records_[i];
        const OpcodeInfo* info = opcodeByCode(r.code);
        std::string text = info->name;
        switch (info->shape) {
            case OperandShape::None: break;
            case OperandShape::Frame:
            case OperandShape::Byte: text += " " + std::to_string(m.number); break;
            case OperandShape::UrlAndTarget:
                // parseOperands always pushes two strings for this shape.
                text += " " + quoteString(m.strings[0]) + ", " + quoteString(m.strings[1]);
                break;
            case OperandShape::WaitFrame: text += " " + std::to_string(m.number) + ", " + std::to_string(m.second); break;
            case OperandShape::Text:
            case OperandShape::Pool: text += quotedList(m.strings); break;
            case OperandShape::Push:
                for (size_t k = 0; k < m.items.size(); ++k) text += (k ? ", " : " ") + pushItemText(m.items[k]);
                break;
            case OperandShape::Branch: {
                // The offset is shown as a label only when findLabels marked that target;
                // otherwise the signed number is kept.
                int64_t target = static_cast<int64_t>(r.next) + m.number;
                if (target >= 0 && target <= static_cast<int64_t>(length_) && labels_[target]) {
                    text += " L" + std::to_string(target);
                } else {
                    text += " " + std::to_string(m.number);
                }
                break;
            }
            case OperandShape::GotoFrame2:
                text += " " + std::to_string(m.number);
                if (m.hasSecond) text += ", " + std::to_string(m.second);
                break;
            case OperandShape::With: {
                // The body size counts from the end of the with record. When the body fits, its
                // size is left out of the text. When it does not, the size is printed, and the
                // following records print at the same level as the with record.
                size_t bodyEnd = r.next + m.sizes[0];
                if (fits(bodyEnd, end)) return bracedBody(i + 1, bodyEnd, indent, text);
                text += " size=" + std::to_string(m.sizes[0]);
                break;
            }
            case OperandShape::Function:
            case OperandShape::Function2: {
                text += " " + quoteString(m.name) + " (";
                for (size_t k = 0; k < m.parameters.size(); ++k) {
                    if (k) text += ", ";
                    // A register of 0 prints no prefix; a defineFunction parameter is always
                    // parsed with register 0.
                    if (m.parameters[k].reg) text += std::to_string(m.parameters[k].reg) + ":";
                    text += quoteString(m.parameters[k].name);
                }
                text += ")";
                if (info->shape == OperandShape::Function2) {
                    text += " registers=" + std::to_string(m.registerCount);
                    // Flags are shown only when they are non-zero.
                    if (m.functionFlags) text += " flags=" + functionFlagsText(m.functionFlags);
                }
                size_t bodyEnd = r.next + m.sizes[0];
                if (fits(bodyEnd, end)) return bracedBody(i + 1, bodyEnd, indent, text);
                text += " size=" + std::to_string(m.sizes[0]);
                break;
            }
            case OperandShape::Try: return printTry(i, m, end, indent);
        }
        line(indent, text);
        return i + 1;
    }

    // The three blocks follow one another, starting at next. With next = 20 and sizes 5, 0 and 3,
    // the ends are 25, 25 and 28. All three ends must fit, or the record prints as one line with
    // its sizes and flags, and the following records print flat.
    size_t printTry(size_t i, const ActionRecord& m, size_t end, int indent) {
        const RawRecord& r = records_[i];
        std::string head = "try";
        if (m.number & kTryCatchInRegister) head += " r:" + std::to_string(m.catchRegister);
        else if (!m.name.empty()) head += " " + quoteString(m.name);
        size_t tryEnd = r.next + m.sizes[0];
        size_t catchEnd = tryEnd + m.sizes[1];
        size_t finallyEnd = catchEnd + m.sizes[2];
        if (!fits(tryEnd, end) || !fits(catchEnd, end) || !fits(finallyEnd, end)) {
            line(indent, head + " sizes=" + std::to_string(m.sizes[0]) + "," + std::to_string(m.sizes[1]) + "," +
                             std::to_string(m.sizes[2]) + " flags=" + std::to_string(m.number));
            return i + 1;
        }
        // A block is shown when its flag bit is set or it is not empty, so an empty block with its
        // flag still gets its own braces.
        bool showCatch = (m.number & kTryHasCatch) || m.sizes[1] > 0;
        bool showFinally = (m.number & kTryHasFinally) || m.sizes[2] > 0;
        // The flags are printed only when they cannot be rebuilt from the register form and the
        // shown blocks. That happens with extra bits, or with a block that has a size but no flag.
        int implied = (m.number & kTryCatchInRegister) | (showCatch ? kTryHasCatch : 0) | (showFinally ? kTryHasFinally : 0);
        if (implied != m.number) head += " flags=" + std::to_string(m.number);
        line(indent, head + " {");
        i = printRange(i + 1, tryEnd, indent + 1);
        if (showCatch) {
            line(indent, "} catch {");
            i = printRange(i, catchEnd, indent + 1);
        }
        if (showFinally) {
            line(indent, "} finally {");
            i = printRange(i, finallyEnd, indent + 1);
        }
        line(indent, "}");
        return i;
    }

    // The buffer is not copied, so it must outlive run().
    const uint8_t* bytes_;
    size_t length_;
    std::vector<RawRecord> records_;
    // boundary_ and labels_ are indexed by byte offset and have length_ + 1 entries each.
    std::vector<bool> boundary_;
    std::vector<bool> labels_;
    size_t walkEnd_ = 0;
    std::string out_;
};

}  // namespace

// A new Disassembler is built for each call, so no state carries over between calls.
std::string disassembleActions(const uint8_t* bytes, size_t length) { return Disassembler(bytes, length).run(); }

}  // namespace vexa
