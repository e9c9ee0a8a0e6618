// Reads every include of src/ and checks the layers: each folder includes only the
// folders below it, the platform interfaces know only base, and only the desktop player
// knows a platform backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vexa {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = fs::path(VEXA_SOURCE_DIR) / "src";

// Every folder of src/ and the folders it may include besides its own. A new folder
// must be given its place here.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"base", {}},
    {"platform", {"base"}},
    {"resources", {"base"}},
    {"render", {"base", "platform"}},
    {"sound", {"base", "platform"}},
    {"movie", {"base", "platform", "render", "sound"}},
    {"script", {"base", "platform", "render", "sound", "movie"}},
    {"text", {"base", "platform", "render", "sound", "movie", "script"}},
    {"player", {"base", "platform", "render", "sound", "movie", "script", "text"}},
    {"host", {"base", "platform", "render", "sound", "movie", "script", "text", "player"}},
    {"cli", {"base", "platform", "render", "sound", "movie", "script", "text", "player", "host"}},
    {"desktop", {"base", "platform", "render", "sound", "movie", "script", "text", "player", "host", "resources", "platform/gtk"}},
    {"platform/gtk", {"base", "platform", "resources"}},
};

// The folder a path below src/ belongs to: its first part, or platform/BACKEND for the
// backends of the platform layer.
std::string folderOf(const fs::path& relative) {
    auto part = relative.begin();
    if (part == relative.end()) return std::string();
    std::string first = part->string();
    if (first != "platform") return first;
    ++part;
    auto next = part;
    if (next == relative.end() || ++next == relative.end()) return first;  // a file of platform/ itself
    return first + "/" + part->string();
}

struct Include {
    std::string file;
    int line;
    std::string target;
    bool angled;
};

std::vector<Include> includesOf(const fs::path& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::smatch match;
        if (std::regex_search(text, match, kInclude)) {
            out.push_back(Include{fs::relative(file, kSourceDir).string(), number, match[2].str(), match[1].str() == "<"});
        }
    }
    return out;
}

std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir)) {
        std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp" || extension == ".inc")) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// The problems of one include, as a line naming file and line; empty when allowed.
std::string problemOf(const Include& include, const std::string& from) {
    const std::string where = "src/" + include.file + ":" + std::to_string(include.line) + ": ";
    if (include.angled) {
        // The windowing toolkit belongs to its backend alone.
        bool toolkit = include.target.rfind("gtk/", 0) == 0 || include.target.rfind("gdk/", 0) == 0;
        if (toolkit && from != "platform/gtk") return where + "only platform/gtk may include <" + include.target + ">";
        return std::string();
    }
    if (!fs::exists(kSourceDir / include.target)) {
        return where + "\"" + include.target + "\" is not a file below src/ (includes are written from src/)";
    }
    std::string to = folderOf(include.target);
    if (to == from) return std::string();
    auto allowed = kMayInclude.find(from);
    if (allowed == kMayInclude.end() || !allowed->second.count(to)) {
        return where + from + " must not include \"" + include.target + "\" (" + to + ")";
    }
    return std::string();
}

TEST(Layers, EveryFolderHasAPlace) {
    for (const fs::path& file : sourceFiles()) {
        std::string folder = folderOf(fs::relative(file, kSourceDir));
        EXPECT_TRUE(kMayInclude.count(folder)) << fs::relative(file, kSourceDir).string() << ": folder " << folder
                                               << " has no place in the layers";
    }
}

TEST(Layers, EveryIncludeGoesToALowerLayer) {
    size_t checked = 0;
    for (const fs::path& file : sourceFiles()) {
        std::string from = folderOf(fs::relative(file, kSourceDir));
        for (const Include& include : includesOf(file)) {
            ++checked;
            std::string problem = problemOf(include, from);
            EXPECT_TRUE(problem.empty()) << problem;
        }
    }
    // The walk saw the tree (a wrong source folder would pass vacuously).
    EXPECT_GT(checked, 500u);
}

TEST(Layers, TheRuleCatchesUpwardIncludes) {
    struct Case {
        const char* from;
        Include include;
        bool allowed;
    };
    const Case cases[] = {
        {"render", {"render/x.cpp", 3, "movie/levels.h", false}, false},
        {"movie", {"movie/x.cpp", 4, "player/player.h", false}, false},
        {"script", {"script/x.cpp", 5, "movie/levels.h", false}, true},
        {"platform", {"platform/x.h", 6, "render/render_target.h", false}, false},
        {"cli", {"cli/x.cpp", 7, "desktop/projector_host.h", false}, false},
        {"cli", {"cli/x.cpp", 8, "platform/gtk/gtk_platform.h", false}, false},
        {"desktop", {"desktop/x.cpp", 9, "platform/gtk/gtk_platform.h", false}, true},
        {"player", {"player/x.cpp", 10, "gtk/gtk.h", true}, false},
        {"movie", {"movie/x.cpp", 11, "vector", true}, true},
    };
    for (const Case& c : cases) {
        std::string problem = problemOf(c.include, c.from);
        EXPECT_EQ(problem.empty(), c.allowed) << c.include.target << " from " << c.from << ": " << problem;
        if (!c.allowed) {
            EXPECT_NE(problem.find("src/" + c.include.file + ":" + std::to_string(c.include.line)), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vexa
