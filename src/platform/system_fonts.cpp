/*
 * Finds fonts through fontconfig and opens them with FreeType behind a single process-wide
 * FontSystem guarded by its mutex. Lookups start both libraries on first use and cache their
 * answers: family presence by lowercased name, faces by style key and by file and index, so one
 * face of a file is opened once and SystemFace objects are never freed. systemFaceFor finds a face
 * that has a character, trying recent fallbacks before asking fontconfig. systemAdvance and
 * systemOutline load unscaled glyphs in font units and hand outlines to an OutlineSink as moves,
 * lines and quadratics.
 */
#include "platform/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vexa {

// A FreeType face with the metrics read once when it was opened.
struct SystemFace {
    FT_Face face = nullptr;
    SystemFaceMetrics metrics;
};

namespace {

// The fallback faces searched before fontconfig is asked; the oldest is dropped when a new one
// comes.
constexpr size_t kFallbackFaces = 16;

struct FontSystem {
    std::mutex lock;
    FT_Library library = nullptr;
    // Set before either library starts, so a failed start is never tried again and every later
    // call sees no library.
    bool started = false;
    // Keeps false answers too.
    std::unordered_map<std::string, bool> installed;
    std::map<std::string, SystemFace*> facesByStyle;         // "bold italic family"
    // Keyed by file and index because one collection file holds several faces; a file that failed
    // to open is kept as nullptr.
    std::map<std::pair<std::string, int>, SystemFace*> facesByFile;
    std::deque<SystemFace*> fallbacks;                       // newest last
    // The last character no font had; only this one is remembered, and asking for it again skips
    // the fontconfig sort.
    uint32_t lastUnmapped = 0xFFFFFFFF;
};

FontSystem& fonts() {
    // On the heap and never deleted, so faces handed out stay valid until the process ends, even
    // in other static destructors.
    static FontSystem* system = new FontSystem();  // lives as long as the process
    return *system;
}

// False when fontconfig or FreeType could not start.
bool start(FontSystem& system) {
    if (!system.started) {
        system.started = true;
        if (!FcInit()) return false;
        if (FT_Init_FreeType(&system.library) != 0) system.library = nullptr;
    }
    return system.library != nullptr;
}

// Only ASCII A to Z change, so "Arial" and "ARIAL" share cache entries.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

SystemFace* openFace(FontSystem& system, const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto found = system.facesByFile.find(key);
    if (found != system.facesByFile.end()) return found->second;
    FT_Face face = nullptr;
    // A file FreeType cannot open gives nullptr, which is cached like a face.
    if (FT_New_Face(system.library, file.c_str(), index, &face) != 0) face = nullptr;
    SystemFace* made = nullptr;
    if (face) {
        made = new SystemFace();
        made->face = face;
        SystemFaceMetrics& m = made->metrics;
        // 1000 units per em when the face reports none.
        m.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
        m.ascent = face->ascender;
        // Descent is kept positive: a FreeType descender of -200 becomes 200.
        m.descent = -face->descender;
        // The Windows ascent and descent of the OS/2 table, when there is one.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
            // Used only when the two add up to more than zero; otherwise FreeType's values stay.
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                m.ascent = os2->usWinAscent;
                m.descent = os2->usWinDescent;
            }
        }
    }
    system.facesByFile[key] = made;
    return made;
}

SystemFace* faceOfPattern(FontSystem& system, FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    // The index stays 0 when the pattern has none.
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return openFace(system, reinterpret_cast<const char*>(file), index);
}

// Splits a cubic piece at its middle and sends each half as one quadratic.
void cubicAsQuadratics(const OutlineSink& sink, FT_Vector p0, FT_Vector c1, FT_Vector c2, FT_Vector p3) {
    // Integer halves in font units, truncated toward zero.
    auto mid = [](FT_Vector a, FT_Vector b) { return FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    FT_Vector ab = mid(p0, c1), bc = mid(c1, c2), cd = mid(c2, p3);
    FT_Vector abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
    auto quad = [&](FT_Vector q0, FT_Vector q1, FT_Vector q2, FT_Vector q3) {
        // The control point that matches the cubic's tangents on average.
        FT_Vector control{(3 * (q1.x + q2.x) - q0.x - q3.x) / 4, (3 * (q1.y + q2.y) - q0.y - q3.y) / 4};
        sink.quadTo(sink.context, static_cast<int32_t>(control.x), static_cast<int32_t>(control.y),
                    static_cast<int32_t>(q3.x), static_cast<int32_t>(q3.y));
    };
    // The halves split at the parameter 1/2, and m is the point they share.
    quad(p0, ab, abc, m);
    quad(m, bcd, cd, p3);
}

struct DecomposeState {
    const OutlineSink* sink;
    // The pen's position, needed because FreeType's cubic callback does not give the start point
    // of the piece.
    FT_Vector current;
};

}  // namespace

// Each lowercased name is looked up once and its answer kept, false included; an empty name, or
// libraries that cannot start, give false.
bool systemFamilyInstalled(std::string_view family) {
    FontSystem& system = fonts();
    std::lock_guard guard(system.lock);
    std::string key = lowerAscii(family);
    auto found = system.installed.find(key);
    if (found != system.installed.end()) return found->second;
    bool present = false;
    if (start(system) && !key.empty()) {
        FcPattern* pattern = FcPatternCreate();
        std::string name(family);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* list = FcFontList(nullptr, pattern, objects);
        present = list && list->nfont > 0;
        if (list) FcFontSetDestroy(list);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    // Cached even when false.
    system.installed[key] = present;
    return present;
}

// Every family name known to fontconfig, sorted and without repeats; empty when the libraries
// cannot start. Nothing is cached.
std::vector<std::string> systemFamilies() {
    FontSystem& system = fonts();
    std::lock_guard guard(system.lock);
    std::vector<std::string> names;
    if (!start(system)) return names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* list = FcFontList(nullptr, pattern, objects);
    for (int i = 0; list && i < list->nfont; ++i) {
        // A font may carry its family in several languages: every name counts.
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(list->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            names.emplace_back(reinterpret_cast<const char*>(family));
        }
    }
    if (list) FcFontSetDestroy(list);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(names.begin(), names.end());
    // Several faces of one family (bold, italic and so on) each list its name.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The key joins the style and the lowercased family: bold upright "Arial" gives "b-arial".
// fontconfig returns its nearest font, which may be of another family; an empty family leaves the
// choice to its defaults. The answer, nullptr included, is cached.
SystemFace* systemFace(std::string_view family, bool bold, bool italic) {
    FontSystem& system = fonts();
    std::lock_guard guard(system.lock);
    if (!start(system)) return nullptr;
    std::string key = std::string(bold ? "b" : "-") + (italic ? "i" : "-") + lowerAscii(family);
    auto found = system.facesByStyle.find(key);
    if (found != system.facesByStyle.end()) return found->second;
    FcPattern* pattern = FcPatternCreate();
    std::string name(family);
    if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's substitutions and then the defaults fill in the pattern before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    SystemFace* face = match ? faceOfPattern(system, match) : nullptr;
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    system.facesByStyle[key] = face;
    return face;
}

SystemFace* systemFaceFor(SystemFace* face, uint32_t character) {
    // A null face, or one that has the character, is returned without taking the lock.
    if (!face || FT_Get_Char_Index(face->face, character) != 0) return face;
    FontSystem& system = fonts();
    std::lock_guard guard(system.lock);
    for (SystemFace* fallback : system.fallbacks) {
        if (FT_Get_Char_Index(fallback->face, character) != 0) return fallback;
    }
    // Reached only after the fallbacks failed; the last character nothing had returns the face
    // without another sort.
    if (character == system.lastUnmapped) return face;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    SystemFace* chosen = nullptr;
    for (int i = 0; sorted && i < sorted->nfont && !chosen; ++i) {
        FcCharSet* has = nullptr;
        // The FreeType lookup at 1000 confirms the glyph, since the character set is fontconfig's
        // view of the font.
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, character)) {
            continue;
        }
        SystemFace* candidate = faceOfPattern(system, sorted->fonts[i]);
        if (candidate && FT_Get_Char_Index(candidate->face, character) != 0) chosen = candidate;
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    // The face without the glyph is returned when no font has it.
    if (!chosen) {
        system.lastUnmapped = character;
        return face;
    }
    // The seventeenth fallback pushes out the oldest.
    if (system.fallbacks.size() >= kFallbackFaces) system.fallbacks.pop_front();
    system.fallbacks.push_back(chosen);
    return chosen;
}

SystemFaceMetrics systemFaceMetrics(const SystemFace* face) { return face ? face->metrics : SystemFaceMetrics(); }

// The advance in unscaled font units, because of FT_LOAD_NO_SCALE; 0 when there is no face, no
// glyph or loading fails.
int32_t systemAdvance(SystemFace* face, uint32_t character) {
    if (!face) return 0;
    FT_UInt index = FT_Get_Char_Index(face->face, character);
    if (index == 0) return 0;
    if (FT_Load_Glyph(face->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
    return static_cast<int32_t>(face->face->glyph->advance.x);
}

// False for a missing face or glyph, a failed load or a glyph that is not an outline; points go to
// the sink in font units.
bool systemOutline(SystemFace* face, uint32_t character, const OutlineSink& sink) {
    if (!face) return false;
    FT_UInt index = FT_Get_Char_Index(face->face, character);
    if (index == 0) return false;
    if (FT_Load_Glyph(face->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    if (face->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline_Funcs funcs{};
    // Each callback returns 0 so FreeType goes on with the outline.
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* state = static_cast<DecomposeState*>(user);
        state->sink->moveTo(state->sink->context, static_cast<int32_t>(to->x), static_cast<int32_t>(to->y));
        state->current = *to;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        auto* state = static_cast<DecomposeState*>(user);
        state->sink->lineTo(state->sink->context, static_cast<int32_t>(to->x), static_cast<int32_t>(to->y));
        state->current = *to;
        return 0;
    };
    // FreeType's conic pieces are already quadratic and pass straight through.
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* state = static_cast<DecomposeState*>(user);
        state->sink->quadTo(state->sink->context, static_cast<int32_t>(control->x), static_cast<int32_t>(control->y),
                            static_cast<int32_t>(to->x), static_cast<int32_t>(to->y));
        state->current = *to;
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* state = static_cast<DecomposeState*>(user);
        cubicAsQuadratics(*state->sink, state->current, *c1, *c2, *to);
        state->current = *to;
        return 0;
    };
    // current starts at the origin; every contour opens with move_to, which sets it.
    DecomposeState state{&sink, {0, 0}};
    return FT_Outline_Decompose(&face->face->glyph->outline, &funcs, &state) == 0;
}

}  // namespace vexa
