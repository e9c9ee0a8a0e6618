#include "text/edit_text_pointer.h"

#include <algorithm>

#include "text/edit_text_layout.h"
#include "text/line_breaks.h"

namespace vexa {

namespace {

constexpr int32_t kCaretWidth = 20;  // twips: a pixel at the field's own scale

int32_t unitAt(const EditText& field, int32_t index) { return field.units[static_cast<size_t>(index)]; }

// The y (field space) of a line's top as drawn, with the first visible line at the top
// of the text area.
int64_t shownTop(const EditText& field, int32_t line) {
    const int32_t first = std::clamp(field.scroll, 0, static_cast<int32_t>(field.lines.size()) - 1);
    return int64_t{field.textArea.ymin} + field.lines[static_cast<size_t>(line)].top -
           field.lines[static_cast<size_t>(first)].top;
}

// Width of one unit at fromStart twips into its line.
int32_t advance(FieldFont& font, uint16_t unit, int32_t fromStart) {
    return unit == 9 ? tabAdvance(font, fromStart) : unitWidth(font, unit);
}

// The last index a press on the line may give: before its line end, or before the last
// space of a wrapped line (after it lies the next line's start).
int32_t lastIndexOfLine(const EditText& field, int32_t lineIndex) {
    const TextLine& line = field.lines[static_cast<size_t>(lineIndex)];
    const int32_t end = line.start + line.count;
    if (line.count == 0) return line.start;
    const uint16_t last = static_cast<uint16_t>(unitAt(field, end - 1));
    const bool lastLine = lineIndex + 1 == static_cast<int32_t>(field.lines.size());
    if (isLineEnd(last) || (!lastLine && last == ' ')) return end - 1;
    return end;
}

}  // namespace

int32_t lineOfIndex(const EditText& field, int32_t index) {
    const auto after = std::upper_bound(field.lines.begin(), field.lines.end(), index,
                                        [](int32_t i, const TextLine& line) { return i < line.start; });
    return after == field.lines.begin() ? 0 : static_cast<int32_t>(after - field.lines.begin()) - 1;
}

int32_t indexAtPoint(EditText& field, Point point) {
    layoutEditText(field);
    if (field.lines.empty()) return 0;
    const int32_t count = static_cast<int32_t>(field.lines.size());
    int32_t lineIndex = std::clamp(field.scroll, 0, count - 1);
    // Lines above the first visible one are reached by a point above the text area.
    while (lineIndex > 0 && point.y < shownTop(field, lineIndex)) --lineIndex;
    while (lineIndex + 1 < count && point.y >= shownTop(field, lineIndex + 1)) ++lineIndex;

    FieldFont font;
    selectFieldFont(font, field);
    const TextLine& line = field.lines[static_cast<size_t>(lineIndex)];
    const int32_t last = lastIndexOfLine(field, lineIndex);
    int64_t x = int64_t{line.x} - field.hscroll;
    int32_t fromStart = 0;
    for (int32_t i = line.start; i < last; ++i) {
        const int32_t width = advance(font, static_cast<uint16_t>(unitAt(field, i)), fromStart);
        // Left of the character's middle: the boundary before it.
        if (int64_t{point.x} < x + width / 2) return i;
        x += width;
        fromStart += width;
    }
    return last;
}

Rect caretRectangle(EditText& field, FieldFont& font, int32_t index) {
    layoutEditText(field);
    const Rect& area = field.textArea;
    if (field.lines.empty() || area.xmax <= area.xmin || area.ymax <= area.ymin) return Rect{};
    index = std::clamp(index, 0, static_cast<int32_t>(field.units.size()));
    const int32_t lineIndex = lineOfIndex(field, index);
    const TextLine& line = field.lines[static_cast<size_t>(lineIndex)];
    int64_t x = int64_t{line.x} - field.hscroll;
    int32_t fromStart = 0;
    for (int32_t i = line.start; i < index && i < line.start + line.count; ++i) {
        const int32_t width = advance(font, static_cast<uint16_t>(unitAt(field, i)), fromStart);
        x += width;
        fromStart += width;
    }
    x = std::clamp<int64_t>(x, area.xmin, std::max(area.xmin, area.xmax - kCaretWidth));
    const int64_t top = shownTop(field, lineIndex);
    const int64_t bottom = top + line.height;
    Rect caret{static_cast<int32_t>(x), static_cast<int32_t>(std::min<int64_t>(x + kCaretWidth, area.xmax)),
               static_cast<int32_t>(std::clamp<int64_t>(top, area.ymin, area.ymax)),
               static_cast<int32_t>(std::clamp<int64_t>(bottom, area.ymin, area.ymax))};
    return caret.ymax > caret.ymin ? caret : Rect{};
}

void wordAround(const EditText& field, int32_t index, int32_t& begin, int32_t& end) {
    const int32_t length = static_cast<int32_t>(field.units.size());
    index = std::clamp(index, 0, length);
    begin = end = index;
    if (length == 0) return;
    auto separator = [&](int32_t i) {
        const uint16_t unit = static_cast<uint16_t>(unitAt(field, i));
        return unit == ' ' || unit == '-' || isLineEnd(unit);
    };
    // A caret right after a word (at its end or after the text) takes that word.
    if (index == length || (index > 0 && separator(index) && !separator(index - 1))) --index;
    auto ends = [&](int32_t i) {
        const uint16_t next = i + 1 < length ? static_cast<uint16_t>(unitAt(field, i + 1)) : 0;
        return endsWord(static_cast<uint16_t>(unitAt(field, i)), next, field.version);
    };
    begin = index;
    while (begin > 0 && !ends(begin - 1)) --begin;
    int32_t last = index;
    while (last + 1 < length && !ends(last)) ++last;
    end = last + 1;
    const uint16_t final = static_cast<uint16_t>(unitAt(field, last));
    if (end - 1 > begin && (final == ' ' || final == '-' || isLineEnd(final))) --end;
}

}  // namespace vexa
