// The frame commands: place, modify and remove, action blocks, background color, init
// actions, tab indexes and video frames.
#include "movie/character_dictionary.h"
#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "movie/levels.h"
#include "movie/tag_codes.h"
#include "movie/tag_handlers.h"
#include "sound/sound_info.h"

namespace vexa {

namespace {

constexpr int32_t kTagPriority = 1;  // background color from a tag

// True while the tag body still has unread bytes; placeTag relies on it because its color
// transform is signalled only by trailing bytes, not by a flag.
bool bytesLeft(const TagReader& body) { return body.pos < body.tagEnd; }

// The first place tag has no flags byte: character and matrix are always present, so the flags are
// set here. A character id not found in the dictionary drops the whole tag.
void placeTag(TimelineThread& thread, TagReader& body) {
    DisplayObject* clip = thread.clip;
    if (!clip || !thread.displayList) return;
    PlaceInfo info;
    uint16_t id = body.readU16();
    info.depth = body.readU16();
    info.matrix = body.readMatrix();
    info.flags = kPlaceHasCharacter | kPlaceHasMatrix;
    if (bytesLeft(body)) {
        info.colorTransform = body.readCxform();
        info.flags |= kPlaceHasColorTransform;
    }
    info.character = findCharacter(*thread.stream, id);
    if (!info.character) return;  // not defined (yet): nothing happens
    info.thread = &thread;
    info.version = thread.stream->version;
    placeObject(*thread.displayList, *clip, info);
}

void place2Tag(TimelineThread& thread, TagReader& body) {
    DisplayObject* clip = thread.clip;
    if (!clip || !thread.displayList) return;
    PlaceInfo info;
    // Each optional field follows in the order of its flag bit; reading one out of order would
    // misalign every later field.
    info.flags = body.readU8();
    info.depth = body.readU16();
    if (info.flags & kPlaceHasCharacter) {
        info.character = findCharacter(*thread.stream, body.readU16());
        if (!info.character) return;
    }
    if (info.flags & kPlaceHasMatrix) info.matrix = body.readMatrix();
    if (info.flags & kPlaceHasColorTransform) info.colorTransform = body.readCxformWithAlpha();
    if (info.flags & kPlaceHasRatio) info.ratio = body.readU16();
    if (info.flags & kPlaceHasName) {
        std::optional<std::string_view> name = body.stringInPlaceLimited();
        // A name that cannot be read inside the tag becomes an empty view instead of cancelling
        // the placement.
        info.name = name ? *name : std::string_view();
    }
    if (info.flags & kPlaceHasClipDepth) info.clipDepth = body.readU16();
    // Clip actions are not parsed here: info gets a pointer into the tag body and the byte count
    // up to tagEnd.
    if ((info.flags & kPlaceHasClipActions) && bytesLeft(body)) {
        info.clipActions = body.data + body.pos;
        info.clipActionsLength = body.tagEnd - body.pos;
    }
    info.thread = &thread;
    info.version = thread.stream->version;
    if (info.flags & kPlaceMove) modifyObject(*thread.displayList, *clip, info);
    else placeObject(*thread.displayList, *clip, info);
}

// withCharacter tells tagRemove, whose body starts with a character id, from tagRemove2, whose
// body holds only the depth.
void removeTag(TimelineThread& thread, TagReader& body, bool withCharacter) {
    if (!thread.clip || !thread.displayList) return;
    if (withCharacter) body.readU16();  // the character id is not needed
    removeAtDepth(*thread.displayList, *thread.clip, body.readU16());
}

// The code is not copied: codePos and codeEnd mark the rest of the tag body in the movie buffer,
// and the item targets this timeline's clip. Whether it waits depends on actionsHeldBack.
void queueBlock(TimelineThread& thread, QueueKind queue, const TagReader& body) {
    if (!thread.displayList) return;
    WorkItem item;
    item.movie = thread.stream;
    item.codePos = body.pos;
    item.codeEnd = body.tagEnd;
    item.target = thread.clip;
    item.domain = thread.stream->domain;
    thread.displayList->queues.add(queue, item, actionsHeldBack(thread));
}

void initActionTag(TimelineThread& thread, TagReader& body) {
    CharacterDef* sprite = findCharacter(*thread.stream, body.readU16());
    // A sprite's init actions are queued once per definition; after initActionsDone is set, later
    // tags for the same id are ignored, as are ids that are not sprites.
    if (!sprite || sprite->kind != kindSprite || sprite->sprite.initActionsDone) return;
    queueBlock(thread, QueueKind::Init, body);
    sprite->sprite.initActionsDone = true;
}

void tabIndexTag(TimelineThread& thread, TagReader& body) {
    int32_t depth = body.readU16();
    int32_t index = body.readU16();
    if (!thread.clip) return;
    // A depth without an instance in this clip leaves the index unset.
    if (DisplayObject* node = findAtDepth(*thread.clip, depth)) node->tabIndex = index;
}

void videoFrameTag(TimelineThread& thread, TagReader& body) {
    uint16_t id = body.readU16();
    uint16_t frame = body.readU16();
    CharacterDef* video = thread.stream->dictionary.findOwn(id);
    if (!video || video->kind != kindVideoStream || video->video.frameCount == 0 || !video->video.frames) return;
    // The frame number wraps by frameCount, so frame 12 of a ten-frame stream fills slot 2. The
    // slot records where the data lies in the buffer instead of copying it.
    MovieBytes& slot = video->video.frames[frame % video->video.frameCount];
    slot.pos = body.pos;
    // A frame tag with no data after its two fields gets length 0.
    slot.length = body.pos < body.tagEnd ? body.tagEnd - body.pos : 0;
}

void startSoundTag(TimelineThread& thread, TagReader& body) {
    const CharacterDef* sound = findCharacter(*thread.stream, body.readU16());
    const SoundInfo info = readSoundInfo(body);
    // The sound info is read before the check, so an unknown id, a character that is not a sound,
    // or a stream without levels does nothing further.
    if (!sound || sound->kind != kindSound || !thread.stream->levels) return;
    thread.stream->levels->startSound(thread, *sound, info);
}

// Playback format (not used), stream format, samples per frame, and for MP3 the latency
// seek.
void streamHeadTag(TimelineThread& thread, TagReader& body) {
    // The playback format byte is skipped.
    body.readU8();
    SoundDef header;
    header.format = body.readU8();
    header.sampleCount = body.readU16();
    // Only MP3 stream heads carry the signed latency seek after the sample count.
    if (soundCompression(header.format) == kCompressionMp3) header.seekSamples = body.readS16();
    thread.streamSound.setHeader(header);
}

}  // namespace

// Dispatches one frame tag by its code, and unknown codes are ignored. While seeking, display-list
// changes still apply, but action blocks, event sounds and stream blocks are skipped. Init
// actions, stream heads, tab indexes and video frames are handled either way.
void handleFrameTag(TimelineThread& thread, TagReader& body, int32_t code) {
    switch (code) {
    case tagPlace:
        placeTag(thread, body);
        break;
    case tagPlace2:
        place2Tag(thread, body);
        break;
    case tagRemove:
        removeTag(thread, body, true);
        break;
    case tagRemove2:
        removeTag(thread, body, false);
        break;
    case tagBackgroundColor:
        if (thread.displayList) thread.displayList->setBackground(body.readPackedRGB(), kTagPriority);
        break;
    case tagDoAction:
        // The block stays in the movie buffer; seeking rebuilds a frame without actions.
        if (!thread.seeking) queueBlock(thread, QueueKind::Main, body);
        break;
    case tagInitAction:
        initActionTag(thread, body);
        break;
    case tagStartSound:
        if (!thread.seeking) startSoundTag(thread, body);
        break;
    case tagStreamBlock:
        if (!thread.seeking && thread.stream->levels) {
            // The block is handed over by position and reader limit, with the frame number after
            // the current one.
            thread.streamSound.blockShown(thread, thread.stream->levels->soundMixer, body.pos, body.limit,
                                          thread.currentFrame + 1);
        }
        break;
    case tagStreamHead:
    case tagStreamHead2:
        streamHeadTag(thread, body);
        break;
    case tagTabIndex:
        tabIndexTag(thread, body);
        break;
    case tagVideoFrame:
        videoFrameTag(thread, body);
        break;
    default:
        break;
    }
}

}  // namespace vexa
