/*
 * Lays out an edit text field: it picks a renderer for the field's format, breaks the field's
 * units into lines (with word wrap when flagged), measures them through a per-unit width cache,
 * sizes the bounds when auto size is on and aligns each line. layoutEditText does this work only
 * while layoutValid is false and sets it true first, so the field is laid out again only after
 * that flag is cleared. selectFieldFont fills the FieldFont that lineEnd, runWidth, unitWidth and
 * tabAdvance share. maxScroll, maxHScroll and bottomLine read the lines, text width and text area
 * that layout leaves behind.
 */
#include "text/edit_text_layout.h"

#include <algorithm>

#include "movie/character_dictionary.h"
#include "text/edit_text_record.h"
#include "text/line_breaks.h"

namespace vexa {

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kPasswordUnit = '*';
// The system font that selectFieldFont falls back to when the field's font cannot be used.
constexpr std::string_view kDefaultDeviceFont = "Times New Roman";
// Line widths stop growing here, far beyond any stage, so sums of them cannot overflow.
constexpr int64_t kWidestLine = 1 << 28;
// Line tops and the text height are capped here, so they stay in int32 range.
constexpr int64_t kLowestLine = 1 << 30;

// On success the view is kept and the renderer points at the device member; on failure font is
// left as it was.
bool selectDevice(FieldFont& font, FontView view, int32_t height) {
    // Field units are UTF-16 from version 6 on, code-page codes before.
    if (font.version >= 6) {
        view.wideCodes = true;
        view.shiftJis = false;
    }
    if (!font.device.selectFont(view, height)) return false;
    font.view = view;
    font.renderer = &font.device;
    return true;
}

// Halves with rounding toward negative infinity: floorHalf(5) is 2 and floorHalf(-5) is -3.
int64_t floorHalf(int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// The start x of a line before alignment.
int32_t lineStart(const EditText& field, bool beginsParagraph) {
    const ParaFormat& p = field.paragraph;
    // Summed in 64 bits, then capped at xmax, so a margin or indent wider than the area puts the
    // line start at the right edge and not past it.
    int64_t x = int64_t{field.textArea.xmin} + p.leftMargin + p.blockIndent + (beginsParagraph ? p.indent : 0);
    return static_cast<int32_t>(std::min<int64_t>(x, field.textArea.xmax));
}

// Where the line that starts at start ends (one past its last unit).
int32_t lineEnd(const EditText& field, FieldFont& font, int32_t start, int32_t available, bool wrap) {
    const std::vector<uint16_t>& units = field.units;
    const int32_t length = static_cast<int32_t>(units.size());
    int64_t x = 0;
    // Stays -1 until some break is allowed; lineEnd then has no earlier point to go back to.
    int32_t lastBreak = -1;  // a break is allowed after this unit
    for (int32_t i = start; i < length; ++i) {
        const uint16_t unit = units[static_cast<size_t>(i)];
        // The line end belongs to its line, so the line's count includes the CR or LF.
        if (isLineEnd(unit)) return i + 1;
        // A tab's width depends on how far into the line it sits; x is capped so it fits the int32
        // parameter.
        const int32_t width = unit == kTab ? tabAdvance(font, static_cast<int32_t>(std::min(x, kWidestLine)))
                                           : unitWidth(font, unit);
        // i > start puts at least one unit on every line, so a unit wider than the available room
        // (even room of zero or less) still moves on. Example: 100-twip units, 350 available, "ab
        // cd" with a break allowed after the space at 2: 'c' at 3 reaches 400, so the line is "ab
        // " and ends at 3.
        if (wrap && i > start && x + width > available) {
            // A space that does not fit stays on the line; else back to the last break,
            // or cut a word longer than the line after the last unit that fits.
            if (unit == ' ') return i + 1;
            if (lastBreak < 0) return i;
            int32_t end = lastBreak + 1;
            // A space or LF right after the break point joins this line, so the next line does not
            // begin with it.
            if (end < length && (units[static_cast<size_t>(end)] == ' ' || units[static_cast<size_t>(end)] == 10)) ++end;
            return end;
        }
        x += width;
        // Breaks are judged on the drawn units, so a password field breaks where its asterisks
        // would.
        if (i + 1 < length && breakAllowed(shownUnit(font, unit), shownUnit(font, units[static_cast<size_t>(i + 1)]),
                                           field.version)) {
            lastBreak = i;
        }
    }
    return length;
}

// Bounds fitted to the text by the auto-size mode; with word wrap only the height.
void autoSize(EditText& field, int32_t neededWidth) {
    Rect& b = field.bounds;
    const int32_t height = field.textHeight;
    if (!(field.flags & kEditWordWrap)) {
        const int32_t width = neededWidth;
        const int32_t oldWidth = b.xmax - b.xmin;
        // Center keeps the middle: with an old width of 1000 and a needed width of 400, xmin moves
        // right by 300. Right keeps xmax; left keeps xmin.
        if (field.autoSize == kAutoSizeCenter) b.xmin += static_cast<int32_t>(floorHalf(int64_t{oldWidth} - width));
        else if (field.autoSize == kAutoSizeRight) b.xmin = b.xmax - width;
        b.xmax = b.xmin + width;
    }
    b.ymax = b.ymin + height;
    // The text area becomes the bounds; margins and indent are applied afterwards by lineStart and
    // placeLines.
    field.textArea = b;
}

// Line x positions after alignment.
void placeLines(EditText& field) {
    const ParaFormat& p = field.paragraph;
    const int32_t right = field.textArea.xmax - p.rightMargin;
    for (size_t i = 0; i < field.lines.size(); ++i) {
        TextLine& line = field.lines[i];
        // A line begins a paragraph when it is the first line or the line before it ended with a
        // line end; only such lines get the indent.
        const bool begins = i == 0 || isLineEnd(field.units[static_cast<size_t>(field.lines[i - 1].start +
                                                                                 field.lines[i - 1].count - 1)]);
        const int32_t start = lineStart(field, begins);
        // Free is negative when the line is wider than the room, which pushes right and center
        // lines left of start.
        const int64_t free = int64_t{right} - start - line.width;
        line.x = start;
        // Example: right 2000, start 100, width 900 gives free 1000; right puts x at 1099, center
        // at 600. Left and justify keep start.
        if (p.align == kAlignRight) line.x = static_cast<int32_t>(std::max<int64_t>(start + free - 1, -kWidestLine));
        else if (p.align == kAlignCenter) line.x = static_cast<int32_t>(std::max<int64_t>(start + floorHalf(free), -kWidestLine));
    }
}

}  // namespace

bool selectFieldFont(FieldFont& font, const EditText& field) {
    // The cached widths belong to the previous renderer, so they are cleared with it.
    font.version = field.version;
    font.password = (field.flags & kEditPassword) != 0;
    font.renderer = nullptr;
    font.outlines = false;
    font.widths.clear();
    const CharFormat& format = field.format;
    const CharacterDef* character =
        field.owner && format.fontId >= 0 ? findCharacter(*field.owner, static_cast<uint16_t>(format.fontId)) : nullptr;
    FontView view;
    if (character && character->kind == kindFont && readFont(*character, view)) {
        // Embedded outlines are used only when the field asks for them and at least one glyph has
        // a real outline; otherwise the same font view goes to the device renderer.
        if ((field.flags & kEditUseOutlines) && !fontWithoutOutlines(view) && font.embedded.selectFont(view, format.height)) {
            font.view = view;
            font.renderer = &font.embedded;
            font.outlines = true;
            return true;
        }
        if (selectDevice(font, view, format.height)) return true;
    }
    // A font that cannot be found: the default device font.
    FontView fallback;
    // First the format's own font name (or the default if it has none), then the default alone. If
    // both fail, renderer stays null and every width is zero.
    fallback.name = format.fontName.empty() ? kDefaultDeviceFont : std::string_view(format.fontName);
    fallback.bold = format.bold;
    fallback.italic = format.italic;
    fallback.version = field.version;
    if (selectDevice(font, fallback, format.height)) return true;
    fallback.name = kDefaultDeviceFont;
    return selectDevice(font, fallback, format.height);
}

uint16_t shownUnit(const FieldFont& font, uint16_t unit) {
    return font.password && !isLineEnd(unit) ? kPasswordUnit : unit;
}

int32_t unitWidth(FieldFont& font, uint16_t unit) {
    // Line ends have no width, and a tab's width comes from tabAdvance at its position, so neither
    // is cached.
    if (isLineEnd(unit) || unit == kTab || !font.renderer) return 0;
    unit = shownUnit(font, unit);
    // The cache is keyed by the shown unit, so a password field measures '*' once.
    auto known = font.widths.find(unit);
    if (known != font.widths.end()) return known->second;
    const int32_t width = font.renderer->measure(&unit, 1);
    font.widths.emplace(unit, width);
    return width;
}

int32_t tabAdvance(const FieldFont& font, int32_t x) {
    const int32_t step = font.renderer ? 4 * font.renderer->averageWidth() : 0;
    if (step <= 0 || x < 0) return 0;
    // Example: an average width of 100 gives a step of 400; at x 450 the advance is 350, and at x
    // 400, which is already on a stop, it is a full 400.
    return (x / step + 1) * step - x;
}

int32_t runWidth(FieldFont& font, const std::vector<uint16_t>& units, int32_t start, int32_t end) {
    int64_t x = 0;
    // The loop stops once x reaches kWidestLine, and the result is capped there as well.
    for (int32_t i = start; i < end && x < kWidestLine; ++i) {
        const uint16_t unit = units[static_cast<size_t>(i)];
        x += unit == kTab ? tabAdvance(font, static_cast<int32_t>(x)) : unitWidth(font, unit);
    }
    return static_cast<int32_t>(std::min(x, kWidestLine));
}

void layoutEditText(EditText& field) {
    if (field.layoutValid) return;
    field.layoutValid = true;
    FieldFont font;
    selectFieldFont(font, field);
    const int32_t ascent = font.renderer ? font.renderer->ascent() : 0;
    const int32_t descent = font.renderer ? font.renderer->descent() : 0;
    const int32_t leading = field.paragraph.leading;
    // Negative leading can make the height smaller than ascent plus descent; the height never
    // drops below zero.
    const int32_t height = std::max(0, ascent + leading + descent);
    const bool wrap = (field.flags & kEditWordWrap) != 0;
    const int32_t length = static_cast<int32_t>(field.units.size());

    field.lines.clear();
    int32_t start = 0;
    int64_t top = 0;
    int32_t widest = 0;
    int32_t neededWidth = 0;
    bool beginsParagraph = true;
    // Each pass makes one line. An empty text gets one empty line. For "a\n" the first pass makes
    // line "a\n" (count 2), and because it ended a paragraph a second pass adds an empty line at
    // 2.
    for (;;) {
        const int32_t startX = lineStart(field, beginsParagraph);
        const int32_t available = field.textArea.xmax - field.paragraph.rightMargin - startX;
        const int32_t end = lineEnd(field, font, start, available, wrap);
        TextLine line;
        line.start = start;
        line.count = end - start;
        line.ascent = ascent;
        line.descent = descent;
        line.leading = leading;
        line.height = height;
        line.width = runWidth(font, field.units, start, end);
        line.top = static_cast<int32_t>(std::min<int64_t>(top, kLowestLine));
        field.lines.push_back(line);
        top += height;
        widest = std::max(widest, line.width);
        // neededWidth runs from the text area's left edge to the end of the right margin; autoSize
        // uses the widest of these.
        neededWidth = static_cast<int32_t>(std::max<int64_t>(
            neededWidth, std::min<int64_t>(int64_t{startX} - field.textArea.xmin + line.width + field.paragraph.rightMargin,
                                           kWidestLine)));
        // A text that ends a paragraph last has an empty line after it.
        beginsParagraph = end > start && isLineEnd(field.units[static_cast<size_t>(end - 1)]);
        if (end >= length && !(beginsParagraph && end > start)) break;
        start = end;
    }
    field.textWidth = widest;
    field.textHeight = static_cast<int32_t>(std::min<int64_t>(top, kLowestLine));
    // Auto size runs before placeLines, so alignment uses the new text area.
    if (field.autoSize != kAutoSizeNone) autoSize(field, neededWidth);
    placeLines(field);
    // Text that shrank can leave scroll past the new last scroll line, so it is clamped back.
    field.scroll = std::clamp(field.scroll, 0, maxScroll(field));
}

int32_t maxScroll(const EditText& field) {
    int32_t last = static_cast<int32_t>(field.lines.size()) - 1;
    if (last <= 0) return 0;
    // A final empty line of a read-only field is not counted.
    if ((field.flags & kEditReadOnly) && field.lines[static_cast<size_t>(last)].count == 0) --last;
    const int64_t areaHeight = int64_t{field.textArea.ymax} - field.textArea.ymin;
    int64_t below = 0;
    int32_t first = last;
    for (int32_t k = last; k >= 0; --k) {
        const TextLine& line = field.lines[static_cast<size_t>(k)];
        // When even the last line alone does not fit, first stays at last.
        if (line.ascent + line.descent + below > areaHeight) break;
        first = k;
        below += line.height;
    }
    return first;
}

int32_t maxHScroll(const EditText& field) {
    const int64_t room = int64_t{field.textArea.xmax} - field.textArea.xmin - field.paragraph.leftMargin -
                         field.paragraph.rightMargin;
    // A negative room counts as zero, so the whole text width is scrollable.
    return std::max(0, field.textWidth - static_cast<int32_t>(std::clamp<int64_t>(room, 0, INT32_MAX)));
}

int32_t bottomLine(const EditText& field) {
    const int32_t count = static_cast<int32_t>(field.lines.size());
    // scroll is clamped into the lines, so a stale value cannot index past them.
    const int32_t first = std::clamp(field.scroll, 0, std::max(0, count - 1));
    if (count == 0) return 0;
    const int64_t areaHeight = int64_t{field.textArea.ymax} - field.textArea.ymin;
    const int32_t top = field.lines[static_cast<size_t>(first)].top;
    int32_t last = first;
    for (int32_t i = first + 1; i < count; ++i) {
        const TextLine& line = field.lines[static_cast<size_t>(i)];
        // A line counts as shown while its bottom (ascent plus descent below its top) stays within
        // the area height measured from the first visible line's top.
        if (int64_t{line.top} - top + line.ascent + line.descent > areaHeight) break;
        last = i;
    }
    return last;
}

}  // namespace vexa
