#include "player/load_requests.h"

#include <algorithm>
#include <vector>

#include "base/case_compare.h"
#include "movie/display_list.h"
#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "player/clip_variables_query.h"
#include "player/host_commands.h"
#include "player/load_vars_natives.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/sound_objects.h"
#include "player/target_paths.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/values/conversions.h"
#include "script/values/name_atom.h"
#include "script/values/string_values.h"
#include "script/values/url_encoding.h"

namespace vexa {

namespace {

// The URL of the movie the clip comes from: relative requests are resolved against it.
std::string baseUrlOf(Player& player, ScriptObject* clip) {
    const DisplayObject* node = clip ? clip->clip : nullptr;
    const MovieStream* movie = node && node->character ? node->character->owner : nullptr;
    return movie ? movie->url : player.rootMovie().url;
}

// The movie whose strings the clip holds: its version decides how variable text reads.
int32_t versionOf(Player& player, const DisplayObject& clip) {
    const MovieStream* movie = clip.character ? clip.character->owner : nullptr;
    return movie ? movie->version : player.rootMovie().version;
}

}  // namespace

void decodeVariablesInto(ScriptEngine& engine, ScriptObject* object, std::string_view text, bool utf8) {
    // Strings set outside running code are UTF-8; older movies' text is in the code page.
    const CodePage& page = *engine.codePage;
    // Later: System.useCodepage, once the System object exists.
    const VariableDecoding decoding{utf8, false, &page};
    for (const UrlVariable& variable : decodeUrlVariables(text, decoding)) {
        AtomRef name = AtomRef::adopt(internText(engine.atoms, variable.name));
        if (!name.get()) continue;
        setMember(engine, object, name, makeString(engine, utf8 ? variable.value : codePageToUtf8(page, variable.value)));
    }
}

int32_t levelOfTarget(std::string_view target) {
    constexpr std::string_view kPrefix = "_level";
    if (!asciiStartsWithNoCase(target, kPrefix) || target.size() == kPrefix.size()) return -1;
    int64_t level = 0;
    for (char c : target.substr(kPrefix.size())) {
        if (c < '0' || c > '9') return -1;
        level = level * 10 + (c - '0');
        if (level >= kFirstReservedLevel) return -1;
    }
    return static_cast<int32_t>(level);
}

void LoadRequests::getURL(ScriptEngine& engine, ScriptObject* clip, std::string_view url, std::string_view target,
                          uint8_t flags) {
    if (parseHostCommand(url) != HostCommandKind::none) {
        player_.hostCommand(url, target);
        return;
    }
    int32_t level = levelOfTarget(target);
    if (asciiStartsWithNoCase(url, "javascript:")) return;  // scripts of pages never run
    if (level < 0 && !(flags & (kLoadIntoTarget | kLoadVariables))) {
        openPage(clip, url, target);
        return;
    }
    auto stream = std::make_unique<UrlStream>();
    stream->consumer = (flags & kLoadVariables) ? LoadConsumer::variables : LoadConsumer::movieIntoLevel;
    // A path is resolved from the asking timeline, or from level 0 when code of the
    // built-in library asks (a clip's own methods), whose paths are absolute.
    ScriptObject* baseClip = clip;
    if (level < 0 && (flags & kLoadIntoTarget)) {
        ScriptObject* object = targetClip(clip, target, level, stream->clipPath);
        if (!object) return;  // a target that names no clip gets nothing
        if (!baseClip) baseClip = object;
    }
    if (level < 0 && stream->clipPath.empty()) return;
    if (level >= 0 && url.empty()) {
        // Nothing to load into a level: the level is unloaded.
        abortLevelLoads(level, nullptr);
        player_.unloadLevel(level);
        return;
    }
    if (level < 0 && stream->consumer == LoadConsumer::movieIntoLevel) stream->consumer = LoadConsumer::movieIntoClip;
    if (url.empty() && stream->consumer != LoadConsumer::movieIntoClip) return;
    stream->level = level;
    if (streams_.size() >= kMaxPendingLoads) return;
    if (url.empty()) {
        streams_.push_back(std::move(stream));  // the clip is emptied in turn
        return;
    }
    stream->url = parseUrl(resolveUrl(baseUrlOf(player_, baseClip), url));
    std::string path;
    if (!localFilePath(stream->url, path)) {
        // The asking timeline's variables go with a web request: joined to the URL for
        // GET, as the body for POST.
        RequestBody body;
        const uint8_t method = flags & kLoadMethodMask;
        ScriptObject* asking = baseClip ? baseClip : player_.scripts().clipObject(player_.rootMovie().clip);
        const std::string query = method != 0 && asking ? clipVariablesQuery(engine, asking) : std::string();
        if (method == 1 && !query.empty()) stream->url = parseUrl(getRequestUrl(stream->url.text, query));
        body.post = method == 2 && !query.empty();
        if (body.post) body.data = query;
        if (!startNetwork(*stream, body)) return;
    }
    streams_.push_back(std::move(stream));
}

ScriptObject* LoadRequests::targetClip(ScriptObject* from, std::string_view target, int32_t& level,
                                       std::string& clipPath) {
    ScriptObject* start = from ? from : player_.scripts().clipObject(player_.rootMovie().clip);
    ScriptObject* object = resolveTarget(player_, start, target, kTargetClipsOnly);
    if (!object || !object->clip) return nullptr;
    if (isLevelRoot(*object->clip)) level = levelNumberOf(*object->clip);
    else clipPath = targetPath(*object->clip, '.');
    return object;
}

bool LoadRequests::loadClip(ScriptObject* loader, std::string_view url, std::string_view target) {
    if (!loader || url.empty() || streams_.size() >= kMaxPendingLoads) return false;
    auto stream = std::make_unique<UrlStream>();
    int32_t level = levelOfTarget(target);
    ScriptObject* base = level < 0 ? targetClip(nullptr, target, level, stream->clipPath) : nullptr;
    if (level < 0 && !base) return false;
    stream->consumer = level >= 0 ? LoadConsumer::movieIntoLevel : LoadConsumer::movieIntoClip;
    stream->level = level;
    // A URL the stream cannot open fails when it begins, and the loader hears of it.
    stream->url = parseUrl(resolveUrl(baseUrlOf(player_, base), url));
    stream->loader = ScriptValue::retainObject(loader);
    streams_.push_back(std::move(stream));
    return true;
}

bool LoadRequests::openPage(ScriptObject* clip, std::string_view url, std::string_view window) {
    // Only web pages go to the browser: local files, other schemes and text with control
    // characters never reach the desktop's opener.
    ParsedUrl page = parseUrl(resolveUrl(baseUrlOf(player_, clip), url));
    if (page.kind != UrlKind::web || !page.valid) return false;
    for (char c : page.text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    // Later: the clip's variables appended for GET and posted for POST.
    player_.openInBrowser(page.text, window);
    return true;
}

bool LoadRequests::loadData(ScriptObject* object, std::string_view url, const RequestBody& body) {
    return loadInto(object, url, LoadConsumer::loadVars, body);
}

bool LoadRequests::loadSound(ScriptObject* object, std::string_view url) {
    return loadInto(object, url, LoadConsumer::sound, {});
}

bool LoadRequests::postOnly(std::string_view url, const RequestBody& body) {
    if (streams_.size() >= kMaxPendingLoads) return false;
    // A stream without an object: once the server has answered, it ends unread.
    auto stream = std::make_unique<UrlStream>();
    stream->consumer = LoadConsumer::loadVars;
    stream->url = parseUrl(resolveUrl(baseUrlOf(player_, nullptr), url));
    if (!startNetwork(*stream, body)) return false;
    streams_.push_back(std::move(stream));
    return true;
}

bool LoadRequests::loadInto(ScriptObject* object, std::string_view url, LoadConsumer consumer,
                            const RequestBody& body) {
    if (!object || streams_.size() >= kMaxPendingLoads) return false;
    auto stream = std::make_unique<UrlStream>();
    stream->consumer = consumer;
    stream->url = parseUrl(resolveUrl(baseUrlOf(player_, nullptr), url));
    std::string path;
    if (!localFilePath(stream->url, path) && !startNetwork(*stream, body)) return false;
    stream->dataObject = ScriptValue::retainObject(object);
    streams_.push_back(std::move(stream));
    return true;
}

void LoadRequests::pump(size_t byteBudget) {
    // Import sources the movies wait for are fetched like the rest.
    for (const LibraryRequest& request : player_.libraryRequests) {
        if (streams_.size() >= kMaxPendingLoads) break;
        auto stream = std::make_unique<UrlStream>();
        stream->consumer = LoadConsumer::library;
        stream->level = request.number;
        const std::string& base = request.baseUrl.empty() ? player_.rootMovie().url : request.baseUrl;
        stream->url = parseUrl(resolveUrl(base, request.url));
        stream->requestedUrl = request.url;
        startNetwork(*stream, {});
        streams_.push_back(std::move(stream));
    }
    player_.libraryRequests.clear();
    if (network.waitForPieces) network.await(streams_, byteBudget);
    else network.drain(streams_);
    // Completing a movie in level 0 runs its first actions, which may ask for more: the
    // new streams wait for the next pump.
    const size_t count = streams_.size();
    for (size_t i = 0; i < count && i < streams_.size(); ++i) {
        UrlStream& stream = *streams_[i];
        if (!stream.finished && !stream.begun) begin(stream);
        if (!stream.finished && stream.begun) feed(stream, byteBudget);
    }
    // LoadVars objects hear their streams' end once the list is settled: their onData
    // may ask for more, which waits for the next pump.
    std::vector<std::unique_ptr<UrlStream>> ended;
    for (auto& stream : streams_) {
        if (stream->finished && stream->loader.isObject()) loaderEvents_.ended(*stream, fedMovie(*stream));
        if (stream->finished) network.release(*stream);
        if (stream->finished && stream->dataObject.isObject()) ended.push_back(std::move(stream));
    }
    streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                  [](const std::unique_ptr<UrlStream>& s) { return !s || s->finished; }),
                   streams_.end());
    loaderEvents_.deliver();
    for (auto& stream : ended) deliverData(*stream);
}

bool LoadRequests::startNetwork(UrlStream& stream, const RequestBody& body) {
    if (!isNetworkUrl(stream.url)) return false;
    // A movie stops at its own length; text and sounds at the limit local files have.
    const bool movie = stream.consumer == LoadConsumer::movieIntoLevel ||
                       stream.consumer == LoadConsumer::movieIntoClip || stream.consumer == LoadConsumer::library;
    return network.start(stream, body, movie ? INT32_MAX : kMaxVariableText + 1);
}

void LoadRequests::begin(UrlStream& stream) {
    // A network stream begins once the server has answered with the body.
    if (stream.network.id != 0 && !networkAnswered(stream)) return;
    stream.begun = true;
    if (stream.consumer == LoadConsumer::movieIntoClip && stream.url.text.empty()) {
        placeClipMovie(stream);
        stream.finished = true;
        return;
    }
    std::string path;
    if (stream.network.id == 0) {
        if (!localFilePath(stream.url, path) || !stream.file.open(path)) {
            stream.finished = true;
            return;
        }
        stream.bytesTotal = stream.file.size();
    }
    if (stream.dataObject.isObject()) reportProgress(stream);
    if (stream.consumer == LoadConsumer::library) {
        MovieStream* library = player_.newLibrary(stream.level);
        if (!library) {
            stream.finished = true;
            return;
        }
        // Imports naming the same text find it by that text.
        library->url = stream.url.text;
        library->sourceUrl = stream.requestedUrl;
        return;
    }
    if (stream.consumer == LoadConsumer::movieIntoClip) {
        if (!placeClipMovie(stream)) stream.finished = true;
        return;
    }
    if (stream.consumer != LoadConsumer::movieIntoLevel) return;
    // The new movie takes the level's place now; loads still feeding it go. A movie
    // that replaces level 0 replaces everything, and the old movie's loads go too.
    abortLevelLoads(stream.level, &stream);
    if (stream.level == 0) {
        for (auto& other : streams_) {
            if (other.get() != &stream) other->finished = true;
        }
    }
    MovieStream* movie = player_.getLevel(stream.level);
    if (!movie) {
        stream.finished = true;
        return;
    }
    movie->url = stream.url.text;
    movie->sourceUrl = stream.url.text;
    loaderEvents_.started(stream);
    // Later: the level is registered with the security domain of its URL.
}

void LoadRequests::feed(UrlStream& stream, size_t byteBudget) {
    MovieStream* movie = fedMovie(stream);
    const bool text = stream.consumer == LoadConsumer::variables || stream.dataObject.isObject();
    if (!movie && !text) {
        stream.finished = true;  // the level, library or clip went meanwhile
        return;
    }
    // Network bytes are used where they lie in the received pieces; a file's are read
    // into a block.
    const bool fromNetwork = stream.network.id != 0;
    std::vector<uint8_t> block(fromNetwork ? 0 : kLocalReadBlock);
    size_t left = byteBudget > 0 ? byteBudget : SIZE_MAX;
    bool ended = false;
    while (left > 0) {
        const size_t wanted = std::min(left, kLocalReadBlock);
        const uint8_t* bytes = block.data();
        const int64_t got =
            fromNetwork ? network.take(stream, wanted, bytes) : stream.file.read(block.data(), wanted);
        if (got == kStreamWaiting) break;
        if (got < 0) {
            stream.finished = true;
            break;
        }
        if (got == 0) {
            ended = true;
            break;
        }
        stream.bytesLoaded += got;
        left -= static_cast<size_t>(got);
        if (movie) {
            movie->pushBytes(bytes, static_cast<size_t>(got));
            loaderEvents_.progress(stream, *movie);
            // A movie that is complete or broken needs no more bytes.
            if (movie->complete() || movie->status != kMovieOk) {
                ended = true;
                break;
            }
        } else if (static_cast<int64_t>(stream.text.size()) + got > kMaxVariableText) {
            stream.finished = true;
            break;
        } else {
            stream.text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(got));
        }
    }
    if (stream.dataObject.isObject()) reportProgress(stream);
    if (ended) complete(stream);
    if (movie) movie->processArrived();
}

void LoadRequests::complete(UrlStream& stream) {
    stream.finished = true;
    stream.arrived = true;
    stream.file.close();
    if (stream.consumer == LoadConsumer::variables) deliverVariables(stream);
}

void LoadRequests::deliverVariables(UrlStream& stream) {
    DisplayObject* clip = nullptr;
    if (stream.level >= 0) {
        MovieStream* level = player_.findLevel(stream.level);
        clip = level ? level->clip : nullptr;
    } else if (ScriptObject* object = findClipByPath(player_, stream.clipPath)) {
        clip = object->clip;
    }
    ScriptEngine& engine = player_.scripts().engine;
    ScriptObject* object = clip ? player_.scripts().clipObject(clip) : nullptr;
    if (!object) return;  // the target went while the text arrived
    decodeVariablesInto(engine, object, stream.text, versionOf(player_, *clip) >= 6);
    stream.text.clear();
    raiseClipEvent(player_.displayList, *clip, kClipEventData);
}

void LoadRequests::reportProgress(UrlStream& stream) {
    ScriptEngine& engine = player_.scripts().engine;
    ScriptObject* object = referencedObject(engine, stream.dataObject);
    if (!object) return;
    if (stream.consumer == LoadConsumer::sound) {
        reportSoundProgress(player_, object, stream.bytesLoaded, stream.bytesTotal);
        soundBytesArrived(player_, object, stream.text);
        return;
    }
    static constexpr std::string_view kNames[] = {"_bytesLoaded", "_bytesTotal"};
    const int64_t values[] = {stream.bytesLoaded, stream.bytesTotal};
    for (size_t i = 0; i < 2; ++i) {
        AtomRef name = AtomRef::adopt(internText(engine.atoms, kNames[i]));
        if (!name.get()) continue;
        const ScriptValue value =
            values[i] < 0 ? ScriptValue() : ScriptValue::number(static_cast<double>(values[i]));
        setMember(engine, object, name.get(), value, kPropertyNotEnumerated);
    }
}

void LoadRequests::deliverData(UrlStream& stream) {
    ScriptEngine& engine = player_.scripts().engine;
    ScriptObject* object = referencedObject(engine, stream.dataObject);
    if (object && stream.consumer == LoadConsumer::sound) {
        deliverLoadedSound(player_, object, stream.text, stream.arrived);
        stream.text.clear();
        return;
    }
    if (!object || !engine.caller || !player_.actionsEnabled) return;
    AtomRef name = AtomRef::adopt(internText(engine.atoms, "onData"));
    if (!name.get()) return;
    const ScriptValue method = getMember(engine, object, name.get(), false);
    const ScriptValue text = stream.arrived ? makeString(engine, stream.text) : ScriptValue();
    stream.text.clear();
    engine.caller->callFunction(engine, object, method, &text, 1);
}

bool LoadRequests::placeClipMovie(UrlStream& stream) {
    ScriptObject* object = findClipByPath(player_, stream.clipPath);
    DisplayObject* clip = object ? object->clip : nullptr;
    if (!clip) return false;
    // Loads still feeding the clip go: the newer movie takes its place.
    for (auto& other : streams_) {
        if (other.get() != &stream && other->consumer == LoadConsumer::movieIntoClip && other->begun &&
            other->clipPath == stream.clipPath) {
            other->finished = true;
        }
    }
    MovieStream* movie = player_.loadIntoClip(*clip);
    if (!movie) return false;
    movie->url = stream.url.text;
    movie->sourceUrl = stream.url.text;
    stream.clipMovie = movie;
    stream.clipTimeline = movie;
    loaderEvents_.started(stream);
    return true;
}

MovieStream* LoadRequests::fedMovie(const UrlStream& stream) {
    switch (stream.consumer) {
    case LoadConsumer::library: return player_.libraryNumbered(stream.level);
    case LoadConsumer::movieIntoLevel: return player_.findLevel(stream.level);
    case LoadConsumer::movieIntoClip: return clipMovieOf(stream);
    default: return nullptr;
    }
}

MovieStream* LoadRequests::clipMovieOf(const UrlStream& stream) {
    ScriptObject* object = findClipByPath(player_, stream.clipPath);
    DisplayObject* clip = object ? object->clip : nullptr;
    return clip && clip->thread == stream.clipTimeline ? stream.clipMovie : nullptr;
}

void LoadRequests::abortLevelLoads(int32_t level, const UrlStream* except) {
    for (auto& stream : streams_) {
        if (stream.get() != except && stream->consumer == LoadConsumer::movieIntoLevel && stream->level == level &&
            stream->begun) {
            stream->finished = true;
        }
    }
}

}  // namespace vexa
