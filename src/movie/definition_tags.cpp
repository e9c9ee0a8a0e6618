// The definition tags: each records a character in the movie's dictionary by
// reference into the buffer, with the few fields that are read at once.
#include "base/pool_objects.h"
#include "movie/character_dictionary.h"
#include "movie/display_list.h"
#include "movie/font_name_table.h"
#include "movie/movie_stream.h"
#include "movie/levels.h"
#include "movie/tag_codes.h"
#include "movie/tag_handlers.h"
#include "sound/sound_format.h"

namespace vexa {

namespace {

// Reads the id and defines it; null when the id is taken (the first definition wins).
CharacterDef* define(MovieStream& stream, TagReader& body, uint8_t kind, int32_t code) {
    CharacterDef* entry = defineCharacter(stream, body.readU16());
    if (!entry) return nullptr;
    entry->kind = kind;
    entry->tagCode = static_cast<uint8_t>(code);
    return entry;
}

void defineWithBounds(MovieStream& stream, TagReader& body, uint8_t kind, int32_t code) {
    CharacterDef* entry = define(stream, body, kind, code);
    if (!entry) return;
    entry->bounds = body.readRect();
    if (kind == kindMorphShape) entry->morphEndBounds = body.readRect();
    entry->data = restOf(body);
}

void defineBitmap(MovieStream& stream, TagReader& body, int32_t code) {
    CharacterDef* entry = define(stream, body, kindBitmap, code);
    if (!entry) return;
    // 8 bytes before the byte after the id: the tag's start in the long header form
    // that bitmap tags use. The bitmap code reads from 8 bytes in.
    entry->data.pos = body.pos - 8;
    entry->data.length = body.tagEnd - entry->data.pos;
    entry->bitmapCache = nullptr;
}

void defineButton(MovieStream& stream, TagReader& body, int32_t code) {
    CharacterDef* entry = define(stream, body, kindButton, code);
    if (!entry) return;
    if (code == tagButton2) entry->button.trackAsMenu = body.readU8();
    entry->data = restOf(body);
}

// tagButtonSound and tagButtonCxform: only the first of each counts.
void buttonExtra(MovieStream& stream, TagReader& body, int32_t code) {
    CharacterDef* button = stream.dictionary.findOwn(body.readU16());
    if (!button || button->kind != kindButton) return;
    if (code == tagButtonSound && !button->button.soundsSet) {
        button->button.sounds = restOf(body);
        button->button.soundsSet = true;
    } else if (code == tagButtonCxform && !button->button.colorTransformSet) {
        button->button.colorTransform = restOf(body);
        button->button.colorTransformSet = true;
    }
}

// The name field at the cursor (length byte, then the bytes), kept within the tag.
std::string_view readFontName(TagReader& body) {
    int32_t length = body.readU8();
    int32_t available = body.tagEnd - body.pos;
    if (length > available) length = available > 0 ? available : 0;
    std::string_view name = fontNameOf(body.data + body.pos, length);
    body.skip(length);
    return name;
}

void defineFont(MovieStream& stream, TagReader& body, int32_t code) {
    CharacterDef* entry = define(stream, body, kindFont, code);
    if (!entry) return;
    if (code == tagFont2) {
        uint8_t flags = body.readU8();
        entry->font.fontFlags = flags;
        uint8_t language = body.readU8();
        if (stream.version <= 5) language = (flags & 0x40) ? 2 : 1;
        entry->font.languageCode = language == 0 ? 1 : language;
        entry->data = restOf(body);
        uint8_t style = kFontStyleBase | (flags & (kFontStyleBold | kFontStyleItalic | kFontStyleDoubleByte));
        stream.fontNames.add(style, readFontName(body), entry->id);
        return;
    }
    // The offset table and glyphs are read by the font code; the language comes with a
    // font information record.
    entry->font.languageCode = 1;
    entry->data = restOf(body);
}

// A font information record: the first one applied to a font is kept with it; each
// registers the font again under the record's own name and style.
void fontInfo(MovieStream& stream, TagReader& body, int32_t code) {
    CharacterDef* font = stream.dictionary.findOwn(body.readU16());
    if (!font || font->kind != kindFont) return;
    if (!font->font.infoSet) {
        font->font.info = restOf(body);
        font->font.infoTagCode = static_cast<uint8_t>(code);
        font->font.infoSet = true;
    }
    const bool first = font->font.info.pos == body.pos;
    std::string_view name = readFontName(body);
    uint8_t flags = body.readU8();
    uint8_t style = kFontStyleBase | ((flags >> 1) & kFontStyleBold) | ((flags >> 1) & kFontStyleItalic) |
                    ((flags & 0x20) ? kFontStyleDoubleByte : 0);
    if (first) {
        uint8_t language = code == tagFontInfo2 ? body.readU8() : ((flags & 0x40) ? 2 : 1);
        font->font.languageCode = language == 0 ? 1 : language;
    }
    stream.fontNames.add(style, name, font->id);
}

void defineEditText(MovieStream& stream, TagReader& body, int32_t code) {
    CharacterDef* entry = define(stream, body, kindEditText, code);
    if (!entry) return;
    entry->bounds = body.readRect();
    entry->data = restOf(body);
    body.readU8();
    uint8_t secondFlags = body.readU8();
    // Without embedded outlines the field draws with device fonts.
    if (!(secondFlags & 0x01) && stream.displayList) stream.displayList->usesDeviceFonts = true;
}

// A sound character with a compression that has no decoder is not defined at all.
void defineSound(MovieStream& stream, TagReader& body) {
    CharacterDef* entry = define(stream, body, kindSound, tagSound);
    if (!entry) return;
    entry->sound.format = body.readU8();
    entry->sound.sampleCount = body.readU32();
    const uint8_t compression = soundCompression(entry->sound.format);
    if (!soundCompressionAccepted(compression)) {
        removeCharacter(stream, entry->id);
        return;
    }
    if (compression == kCompressionMp3) entry->sound.seekSamples = body.readS16();
    entry->data = restOf(body);
}

void defineSprite(MovieStream& stream, TagReader& body) {
    CharacterDef* entry = define(stream, body, kindSprite, tagSprite);
    if (!entry) return;
    entry->sprite.frameCount = body.readU16();
    entry->data = restOf(body);
    entry->sprite.tagListLength = entry->data.length;
    entry->sprite.initActionsDone = false;
}

void defineVideo(MovieStream& stream, TagReader& body) {
    CharacterDef* entry = define(stream, body, kindVideoStream, tagVideoStream);
    if (!entry) return;
    VideoData& video = entry->video;
    video.frameCount = body.readU16();
    video.width = int32_t{body.readU16()} * 20;
    video.height = int32_t{body.readU16()} * 20;
    video.videoFlags = body.readU8();
    video.codec = body.readU8();
    video.currentFrame = -1;
    if (video.frameCount > 0) {
        video.frames = engineNewArray<MovieBytes>(video.frameCount);
        if (!video.frames) video.frameCount = 0;
    }
    entry->data = restOf(body);
}

void jpegTables(MovieStream& stream, TagReader& body) {
    // Only the first per movie counts; the bitmap code builds its decoder from it.
    if (stream.jpegTables.pos != 0) return;
    stream.jpegTables = restOf(body);
}

void scriptLimits(MovieStream& stream, TagReader& body) {
    int32_t recursion = body.readU16();
    int32_t seconds = body.readU16();
    if (!stream.levels) return;
    stream.levels->maxRecursion = recursion;
    stream.levels->scriptTimeoutMs = seconds * 1000;
}

}  // namespace

void handleDefinitionTag(TimelineThread& thread, TagReader& body, int32_t code) {
    MovieStream& stream = *thread.stream;
    switch (code) {
    case tagEnd:
        thread.atEnd = true;
        break;
    case tagShape:
    case tagShape2:
    case tagShape3:
        defineWithBounds(stream, body, kindShape, code);
        break;
    case tagMorphShape:
        defineWithBounds(stream, body, kindMorphShape, code);
        break;
    case tagText:
    case tagText2:
        defineWithBounds(stream, body, kindStaticText, code);
        break;
    case tagEditText:
        defineEditText(stream, body, code);
        break;
    case tagFreeCharacter:
        removeCharacter(stream, body.readU16());
        break;
    case tagBits:
    case tagBitsLossless:
    case tagBitsJpeg2:
    case tagBitsJpeg3:
    case tagBitsLossless2:
        defineBitmap(stream, body, code);
        break;
    case tagButton:
    case tagButton2:
        defineButton(stream, body, code);
        break;
    case tagButtonSound:
    case tagButtonCxform:
        buttonExtra(stream, body, code);
        break;
    case tagFont:
    case tagFont2:
        defineFont(stream, body, code);
        break;
    case tagFontInfo:
    case tagFontInfo2:
        fontInfo(stream, body, code);
        break;
    case tagSound:
        defineSound(stream, body);
        break;
    case tagSprite:
        defineSprite(stream, body);
        break;
    case tagVideoStream:
        defineVideo(stream, body);
        break;
    case tagJpegTables:
        jpegTables(stream, body);
        break;
    case tagScriptLimits:
        scriptLimits(stream, body);
        break;
    case tagExportAssets:
        handleExportAssets(stream, body);
        break;
    case tagImportAssets:
        handleImportAssets(thread, body);
        break;
    default:
        break;
    }
}

}  // namespace vexa
