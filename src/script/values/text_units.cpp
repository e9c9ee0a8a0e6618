/*
 * Converts between narrow script text and 16-bit string units. decodeUtf8 and decodeCodePage read
 * text into units, and encodeUtf8 and encodeCodePage write units back. utf8SequenceLength supplies
 * the lead-byte rule shared by the UTF-8 decoder and the character count. Each converter writes
 * into the caller's buffer and returns the count written.
 */
#include "script/values/text_units.h"

namespace vexa {

size_t utf8SequenceLength(unsigned char lead) {
    // Bytes below C0 count as one-byte sequences, stray continuation bytes 80-BF included.
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    return 6;
}

size_t decodeUtf8(std::string_view text, uint16_t* out) {
    size_t written = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0) break;
        size_t length = utf8SequenceLength(lead);
        if (length == 1) {
            out[written++] = lead;
            ++i;
            continue;
        }
        // A zero or the end inside the sequence cuts it off.
        size_t available = 1;
        while (available < length && i + available < n && text[i + available] != 0) ++available;
        // When the text ends or a zero byte falls inside the sequence, decoding stops, so nothing
        // from this lead byte on is read.
        if (available < length) break;
        auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(text[i + k]) & 0x3F); };
        unsigned unit = 0xFFFFFFFFu;  // 4- to 6-byte sequences give no unit
        // Only the low six bits of each trail byte are taken, whatever its top bits: C3 A9 gives
        // (3 << 6) | 0x29 = 0xE9.
        if (length == 2) unit = ((lead & 0x1Fu) << 6) | at(1);
        if (length == 3) unit = ((lead & 0x0Fu) << 12) | (at(1) << 6) | at(2);
        if (unit == 0) break;  // an over-long zero such as C0 80 ends the text like a zero byte
        if (unit != 0xFFFFFFFFu) out[written++] = static_cast<uint16_t>(unit);
        i += length;
    }
    return written;
}

size_t decodeCodePage(std::string_view text, const CodePage& page, uint16_t* out) {
    size_t written = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b == 0) break;
        // A lead byte takes the next byte as its trail only when one follows and it is not zero;
        // otherwise it is a unit by itself. For example, 0x82 then 0xA0 gives (0x82 << 8) | 0xA0 =
        // 0x82A0.
        if (page.hasLeadBytes && page.leadByte[b] && i + 1 < n && text[i + 1] != 0) {
            out[written++] = static_cast<uint16_t>((b << 8) | static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            out[written++] = b;
        }
    }
    return written;
}

size_t encodeUtf8(const uint16_t* units, size_t count, char* out) {
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned u = units[i];
        if (u < 0x80) {
            out[written++] = static_cast<char>(u);
        } else if (u < 0x800) {
            out[written++] = static_cast<char>(0xC0 | (u >> 6));
            out[written++] = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Units from 0x800 up, surrogates included, take three bytes: 0x20AC gives E2 82 AC.
            out[written++] = static_cast<char>(0xE0 | (u >> 12));
            out[written++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out[written++] = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return written;
}

size_t encodeCodePage(const uint16_t* units, size_t count, char* out) {
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned u = units[i];
        // A unit above 0xFF splits back into lead and trail bytes, the reverse of lead x 256 +
        // trail: 0x82A0 gives 82 A0.
        if (u > 0xFF) out[written++] = static_cast<char>(u >> 8);
        out[written++] = static_cast<char>(u & 0xFF);
    }
    return written;
}

size_t utf8CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        // The last sequence counts even when the text ends inside it, because i only has to pass
        // the end.
        i += utf8SequenceLength(static_cast<unsigned char>(text[i]));
        ++count;
    }
    return count;
}

}  // namespace vexa
