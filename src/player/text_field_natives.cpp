/*
 * The natives of the TextField class, dispatched by method number in textFieldClass.
 * createTextField and getFontList run first, since their `this` is not a text field. Every other
 * call needs `this` to be a live field the access rule admits, and then goes to getProperty (300 +
 * id), setProperty (400 + id) or the text and depth methods. Setters and the replace methods
 * convert all their arguments before they look the field up again, because conversion can run
 * script that removes it. Changes that affect layout end in changed, which lays the field out
 * again and keeps the horizontal scroll inside the text.
 */
#include "player/text_field_natives.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "movie/display_object.h"
#include "player/clip_creation.h"
#include "player/clip_natives.h"
#include "player/clip_properties.h"
#include "player/field_geometry.h"
#include "player/font_list_native.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "text/edit_text.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_record.h"

namespace vexa {
namespace {

// The numbers call.method carries, which must stay in step with the numbering in the header's
// comment on textFieldClass.
enum TextFieldMethod : uint32_t {
    kReplaceSel = 100,
    kGetTextFormat = 101,
    kSetTextFormat = 102,
    kRemoveTextField = 103,
    kGetNewTextFormat = 104,
    kSetNewTextFormat = 105,
    kGetDepth = 106,
    kReplaceText = 107,
    kCreateTextField = 200,
    kGetFontList = 201,
};
// A property id is added to these bases, and ids start at 1, so 300 and 400 themselves name no
// property; the dispatcher's range tests use `>` for that reason.
constexpr uint32_t kFirstGetter = 300;
constexpr uint32_t kFirstSetter = 400;

// The position of each property here fixes its getter and setter numbers, so new properties go at
// the end, and kPropertyCount must follow.
enum TextFieldProperty : uint32_t {
    kScroll = 1,
    kMaxScroll,
    kBorderColor,
    kBackgroundColor,
    kTextColor,
    kTabIndex,
    kAutoSize,
    kText,
    kType,
    kHtmlText,
    kVariable,
    kHScroll,
    kMaxHScroll,
    kMaxChars,
    kEmbedFonts,
    kHtml,
    kBorder,
    kBackground,
    kWordWrap,
    kPassword,
    kMultiline,
    kSelectable,
    kLength,
    kBottomScroll,
    kTextWidth,
    kTextHeight,
    kRestrict,
    kCondenseWhite,
    kMouseWheelEnabled,
};
// Equal to the last id only because the ids run from 1 with no gaps; here it is 29.
constexpr uint32_t kPropertyCount = kMouseWheelEnabled;

// Indexed by autoSize mode, in the order from kAutoSizeNone to kAutoSizeRight, both when reading
// and when parsing names.
const char* const kAutoSizeNames[] = {"none", "left", "center", "right"};

// The field instance of an object, or null once it is gone.
DisplayObject* fieldNode(ScriptObject* object) {
    // The object's clip pointer is null once its clip has gone, and a node only counts as a field
    // when it is edit text with its text data still attached.
    DisplayObject* node = object ? object->clip : nullptr;
    return node && node->kind() == kindEditText && editTextOf(*node) ? node : nullptr;
}

// The object of the text field `this` stands for when the access rule admits it, held.
ObjectPin thisField(NativeCall& call) {
    // An empty pin stands for every refusal: no `this`, access refused, or no live field. The
    // retained pin keeps the object alive while later conversions run script.
    ScriptObject* object = thisObject(call);
    if (!object || !accessAdmitted(call.engine, object) || !fieldNode(object)) return ObjectPin();
    return ObjectPin::retain(object);
}

// Unchecked cast; callers reach this only after fieldNode has accepted the node.
EditText& fieldOf(DisplayObject& node) { return *static_cast<EditText*>(node.editText); }

// Twips to pixels for the getters; the setters go the other way by multiplying by 20.
double pixels(int64_t twips) { return static_cast<double>(twips) * kPixelsPerTwip; }

// The color as the number 0xRRGGBB, with alpha dropped: red 0x12, green 0x34 and blue 0x56 read as
// 1193046.
double rgbOf(PackedRGBA color) {
    return static_cast<double>((redOf(color) << 16) | (greenOf(color) << 8) | blueOf(color));
}
PackedRGBA colorOf(double rgb) {
    // toInt32 first, so NaN and very large values wrap as script integers do; alpha is always set
    // opaque.
    const uint32_t c = static_cast<uint32_t>(toInt32(rgb));
    return packRGBA(c >> 16, c >> 8, c, 255);
}

std::vector<uint16_t> unitsArgument(NativeCall& call, uint32_t index) {
    const ScriptValue text = stringArgument(call, index);
    const Units units = unitsOf(text);
    // Copied into a vector that the caller owns, so the units outlive the temporary string value.
    return std::vector<uint16_t>(units.data, units.data + units.length);
}

// The field changed: laid out again and redrawn, its horizontal scroll kept in the text.
void changed(DisplayObject& node) {
    fieldChanged(node);
    EditText& field = fieldOf(node);
    // Clamped after the new layout because the text may have shrunk: an hscroll of 300 twips with
    // a new maximum of 100 becomes 100.
    field.hscroll = std::clamp(field.hscroll, 0, maxHScroll(field));
}

void setFlag(EditText& field, uint32_t flag, bool on) { field.flags = on ? field.flags | flag : field.flags & ~flag; }

ScriptValue flagValue(const EditText& field, uint32_t flag) { return ScriptValue::boolean((field.flags & flag) != 0); }

void setStringUnits(NativeCall& call, const std::vector<uint16_t>& units) {
    call.result = unitsString(call.engine, units.data(), units.size());
}

void getProperty(NativeCall& call, DisplayObject& node, uint32_t id) {
    EditText& field = fieldOf(node);
    // Laid out first so that scroll limits, bottom line and text sizes reflect the current text.
    layoutEditText(field);
    switch (id) {
    // Scroll is kept counted from 0, and scripts see it counted from 1.
    case kScroll: call.result = ScriptValue::number(field.scroll + 1); break;
    case kMaxScroll: call.result = ScriptValue::number(maxScroll(field) + 1); break;
    case kBottomScroll: call.result = ScriptValue::number(bottomLine(field) + 1); break;
    case kBorderColor: call.result = ScriptValue::number(rgbOf(field.borderColor)); break;
    case kBackgroundColor: call.result = ScriptValue::number(rgbOf(field.backgroundColor)); break;
    case kTextColor: call.result = ScriptValue::number(rgbOf(field.format.color)); break;
    case kTabIndex:
        // A negative tabIndex means none was set; the result is then left as it stands.
        if (node.tabIndex >= 0) call.result = ScriptValue::number(node.tabIndex);
        break;
    case kAutoSize:
        // The clamp keeps any stored mode inside the name table.
        setStringResult(call, kAutoSizeNames[std::clamp(field.autoSize, kAutoSizeNone, kAutoSizeRight)]);
        break;
    case kText:
    // htmlText answers with the same plain units as text.
    case kHtmlText: setStringUnits(call, field.units); break;
    case kType: setStringResult(call, (field.flags & kEditReadOnly) ? "dynamic" : "input"); break;
    case kVariable:
        // The variable name is kept as text in the field's version encoding and turned into units
        // for the script.
        if (field.variable.empty()) call.result = ScriptValue::null();
        else setStringUnits(call, unitsFromText(field.variable, field.version));
        break;
    case kHScroll: call.result = ScriptValue::number(pixels(field.hscroll)); break;
    case kMaxHScroll: call.result = ScriptValue::number(pixels(maxHScroll(field))); break;
    case kMaxChars:
        // A maxChars of 0 means no limit and reads as null.
        call.result = field.maxChars > 0 ? ScriptValue::number(field.maxChars) : ScriptValue::null();
        break;
    case kEmbedFonts: call.result = flagValue(field, kEditUseOutlines); break;
    case kHtml: call.result = flagValue(field, kEditHtml); break;
    case kBorder: call.result = flagValue(field, kEditBorder); break;
    case kBackground: call.result = flagValue(field, kEditDrawBackground); break;
    case kWordWrap: call.result = flagValue(field, kEditWordWrap); break;
    case kPassword: call.result = flagValue(field, kEditPassword); break;
    case kMultiline: call.result = flagValue(field, kEditMultiline); break;
    // Stored inverted, as a not-selectable flag.
    case kSelectable: call.result = ScriptValue::boolean(!(field.flags & kEditNotSelectable)); break;
    // The length counts 16-bit units, not characters.
    case kLength: call.result = ScriptValue::number(static_cast<double>(field.units.size())); break;
    case kTextWidth: call.result = ScriptValue::number(pixels(field.textWidth)); break;
    case kTextHeight: call.result = ScriptValue::number(pixels(field.textHeight)); break;
    case kRestrict:
        if (field.restrictSet) setStringUnits(call, field.restrict);
        else call.result = ScriptValue::null();
        break;
    case kCondenseWhite: call.result = ScriptValue::boolean(field.condenseWhite); break;
    case kMouseWheelEnabled: call.result = ScriptValue::boolean(field.mouseWheelEnabled); break;
    default: break;
    }
}

// "none", "left", "center", "right", or a boolean (true is "left"); anything else is none.
int32_t autoSizeOf(NativeCall& call) {
    const ScriptValue& value = call.arg(0);
    if (value.isBoolean()) return toBoolean(call.engine, value) ? kAutoSizeLeft : kAutoSizeNone;
    const std::string name = convertToString(call.engine, value);
    for (int32_t mode = kAutoSizeNone; mode <= kAutoSizeRight; ++mode) {
        if (name == kAutoSizeNames[mode]) return mode;
    }
    return kAutoSizeNone;
}

// Lines scrolled to: value − 1 (scroll) or pixels (hscroll), kept inside the text.
int32_t scrollTarget(double value, int32_t most) {
    if (std::isnan(value)) return -1;
    return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(most)));
}

// Each write is converted in full first. Only after that is the field looked up again, and the
// write is dropped if the conversion stopped script or removed the field. Writes that change
// layout break to changed at the end, and the others return early.
void setProperty(NativeCall& call, const ObjectPin& self, uint32_t id) {
    ScriptEngine& engine = call.engine;
    // Converting the value may run script that removes the field.
    const ScriptValue& value = call.arg(0);
    const bool on = toBoolean(engine, value);
    const bool noValue = value.isNull() || value.isUndefined();
    // The number is read only for properties that take one; null or undefined give 0 without
    // converting anything.
    const double number = (id == kText || id == kHtmlText || id == kVariable || id == kRestrict || id == kAutoSize ||
                           id == kType || noValue)
                              ? 0
                              : numberArgument(call, 0);
    std::vector<uint16_t> text;
    if (id == kText || id == kHtmlText || id == kVariable || id == kRestrict) text = unitsArgument(call, 0);
    const int32_t autoSize = id == kAutoSize ? autoSizeOf(call) : kAutoSizeNone;
    const std::string typeName = id == kType ? convertToString(engine, value) : std::string();
    DisplayObject* found = fieldNode(self.get());
    if (scriptStopped(engine) || !found) return;
    DisplayObject& node = *found;
    EditText& field = fieldOf(node);
    switch (id) {
    case kScroll: {
        layoutEditText(field);
        const int32_t line = scrollTarget(number - 1, maxScroll(field));
        if (line >= 0) field.scroll = line;
        node.dirty = 1;
        return;
    }
    case kHScroll: {
        layoutEditText(field);
        // hscroll is given in pixels and kept in twips: 2.5 pixels becomes 50 twips before the
        // clamp.
        const int32_t offset = scrollTarget(number * 20, maxHScroll(field));
        if (offset >= 0) field.hscroll = offset;
        node.dirty = 1;
        return;
    }
    case kBorderColor: field.borderColor = colorOf(number); break;
    case kBackgroundColor: field.backgroundColor = colorOf(number); break;
    case kTextColor: field.format.color = colorOf(number); break;
    // null or undefined clear the tab index back to -1.
    case kTabIndex: node.tabIndex = noValue ? -1 : toFixedSaturated(number); return;
    case kAutoSize: field.autoSize = autoSize; break;
    // Later: htmlText is read as HTML once HTML text exists.
    case kText:
    case kHtmlText: setText(field, std::move(text)); break;
    case kType:
        // Any other string leaves the type as it was.
        if (typeName == "input") setFlag(field, kEditReadOnly, false);
        else if (typeName == "dynamic") setFlag(field, kEditReadOnly, true);
        return;
    case kVariable:
        // null or undefined unbind the field by storing an empty name.
        field.variable = noValue ? std::string() : textFromUnits(text, field.version);
        field.boundTextSet = false;
        return;
    case kMaxChars:
        // null, undefined, NaN and negative values all store 0, which means no limit.
        field.maxChars = noValue || std::isnan(number) ? 0 : std::clamp(toFixedSaturated(number), 0, INT32_MAX);
        return;
    case kEmbedFonts: setFlag(field, kEditUseOutlines, on); break;
    case kHtml: setFlag(field, kEditHtml, on); break;
    case kBorder: setFlag(field, kEditBorder, on); break;
    case kBackground: setFlag(field, kEditDrawBackground, on); break;
    case kWordWrap: setFlag(field, kEditWordWrap, on); break;
    case kPassword: setFlag(field, kEditPassword, on); break;
    case kMultiline: setFlag(field, kEditMultiline, on); break;
    case kSelectable: setFlag(field, kEditNotSelectable, !on); return;
    case kRestrict:
        // null or undefined unset restrict, so it reads back as null; an empty string stays set
        // but empty.
        field.restrictSet = !noValue;
        field.restrict = noValue ? std::vector<uint16_t>() : std::move(text);
        return;
    case kCondenseWhite: field.condenseWhite = on; return;
    case kMouseWheelEnabled: field.mouseWheelEnabled = on; return;
    // maxScroll, maxHScroll, length, bottomScroll, textWidth and textHeight come here, so writes
    // to them are ignored.
    default: return;  // read-only
    }
    changed(node);
}

// replaceText (begin, end, text) and replaceSel (text): the units are put in place of the
// range; the field keeps no more than maximum characters allow only for typing.
void replaceUnits(NativeCall& call, const ObjectPin& self) {
    const bool range = call.method == kReplaceText;
    // Too few arguments do nothing: replaceText needs three and replaceSel needs one.
    if (call.argCount < (range ? 3u : 1u)) return;
    const int32_t begin = range ? integerArgument(call, 0) : 0;
    const int32_t end = range ? integerArgument(call, 1) : 0;
    std::vector<uint16_t> units = unitsArgument(call, range ? 2 : 0);
    DisplayObject* node = fieldNode(self.get());
    if (scriptStopped(call.engine) || !node) return;
    EditText& field = fieldOf(*node);
    if (range) {
        // A negative begin, or an end before begin, leaves the text alone.
        if (begin < 0 || end < begin) return;
        replaceRange(field, begin, end, units, false);
    } else {
        // The selection is ordered first, so an anchor at 7 with the caret at 3 replaces units 3
        // to 7.
        replaceRange(field, std::min(field.selectionAnchor, field.caret), std::max(field.selectionAnchor, field.caret),
                     units, false);
    }
    changed(*node);
}

// createTextField (name, depth, x, y, width, height): a dynamic field of the default format
// at (x, y) with the size, in pixels. Returns the field.
void createTextField(NativeCall& call) {
    ObjectPin self = thisClip(call);
    if (!self || call.argCount < 6) return;
    const std::string name = convertToString(call.engine, call.arg(0));
    const int32_t depth = displayDepthOf(numberArgument(call, 1));
    double geometry[4];
    for (uint32_t i = 0; i < 4; ++i) geometry[i] = numberArgument(call, i + 2);
    const int32_t version = call.engine.running.codeVersion;
    if (scriptStopped(call.engine) || !self->clip || !scriptMayPlaceAt(depth, version)) return;
    ObjectPin made = createFieldInstance(scriptsOf(call), *self->clip, name, depth, version);
    DisplayObject* node = made ? made->clip : nullptr;
    EditText* field = node ? editTextOf(*node) : nullptr;
    if (!field) return;
    // Pixels to twips, with NaN giving 0: a width of 100 becomes 2000 twips, and a width of -5
    // becomes 0 through the max below.
    auto twips = [](double value) { return std::isnan(value) ? 0 : toFixedSaturated(value * 20); };
    node->matrix.tx = twips(geometry[0]);
    node->matrix.ty = twips(geometry[1]);
    // Zero-sized or negative sizes make an empty area.
    field->bounds = Rect{0, std::max(0, twips(geometry[2])), 0, std::max(0, twips(geometry[3]))};
    field->textArea = field->bounds;
    // Replaces every flag, so the new field is dynamic with no border, background or wrapping.
    field->flags = kEditReadOnly;
    changed(*node);
    // The result is the new field's object; every failure above leaves the result untouched.
    call.result = objectValue(call.engine, made.get());
}

}  // namespace

void textFieldClass(NativeCall& call) {
    // These two come first because their `this` is a clip or the class, not a field, so thisField
    // would refuse them.
    if (call.method == kCreateTextField) {
        createTextField(call);
        return;
    }
    if (call.method == kGetFontList) {
        fontList(call);
        return;
    }
    ObjectPin self = thisField(call);
    if (!self) return;
    DisplayObject* node = self->clip;
    const uint32_t method = call.method;
    // 301..329 read a property; ids are passed from 1.
    if (method > kFirstGetter && method <= kFirstGetter + kPropertyCount) {
        getProperty(call, *node, method - kFirstGetter);
        return;
    }
    if (method > kFirstSetter && method <= kFirstSetter + kPropertyCount) {
        setProperty(call, self, method - kFirstSetter);
        return;
    }
    switch (method) {
    case kReplaceSel:
    case kReplaceText: replaceUnits(call, self); break;
    case kRemoveTextField: removeScriptClip(*node); break;
    // The offset is taken off so that scripts see the depth they gave to createTextField.
    case kGetDepth: call.result = ScriptValue::number(static_cast<double>(node->depth) - kScriptDepthOffset); break;
    // Later: text formats of ranges and of new text, with the HTML text issue; until then
    // these answer undefined.
    case kGetTextFormat:
    case kSetTextFormat:
    case kGetNewTextFormat:
    case kSetNewTextFormat:
    default: break;
    }
}

}  // namespace vexa
