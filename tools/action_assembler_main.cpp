// vexa_asm: the action assembler as a build-time tool.
//   vexa_asm INPUT.txt -o OUTPUT.bin      assemble
//   vexa_asm -d INPUT.bin [-o OUTPUT.txt] disassemble (to standard output without -o)
//   vexa_asm --library INPUT.txt... -o OUTPUT.cpp
//                                         the built-in library: the texts assembled in order
//                                         as one block, wrapped in the library movie,
//                                         compressed and written as a source file
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/action_assembler.h"
#include "tools/library_movie.h"
#include "script/action_text/action_disassembler.h"

namespace {

// Prints the three command forms and returns 1, the same exit status that an assembly error gives.
int usage() {
    std::fprintf(stderr,
                 "usage: vexa_asm INPUT -o OUTPUT | vexa_asm -d INPUT [-o OUTPUT] | vexa_asm --library INPUT... -o OUTPUT\n");
    return 1;
}

// Reads the whole file in binary mode, so line endings reach the assembler unchanged; returns
// false only when the file cannot be opened.
bool readAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The stream state is tested after the write, so a failure to open or to write both give false.
bool writeAll(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool readOrComplain(const std::string& path, std::string& out) {
    if (readAll(path, out)) return true;
    std::fprintf(stderr, "vexa_asm: cannot read %s\n", path.c_str());
    return false;
}

// Returns the process exit status directly: 0 on success, 2 for an input or output failure.
int writeOrComplain(const std::string& path, const void* data, size_t size) {
    if (writeAll(path, data, size)) return 0;
    std::fprintf(stderr, "vexa_asm: cannot write %s\n", path.c_str());
    return 2;
}

// Reads every input before assembling anything and returns 2 at the first unreadable one; an
// assembly error returns 1 and names the text and the line within it.
int buildLibrary(const std::vector<std::string>& inputs, const std::string& output) {
    std::vector<vexa::tools::SourceText> sources;
    for (const std::string& input : inputs) {
        // The entry is added first and then filled in place, so its name stays beside its text for
        // error reports from assembleSources.
        sources.push_back({input, std::string()});
        if (!readOrComplain(input, sources.back().text)) return 2;
    }
    vexa::tools::AssembleResult result = vexa::tools::assembleSources(sources);
    if (!result.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", result.source.c_str(), result.line, result.error.c_str());
        return 1;
    }
    // The zero byte is added once, after the whole assembled block, so the block ends with its end
    // code as libraryMovie expects.
    result.bytes.push_back(0);  // the end code closes the block
    std::vector<uint8_t> compressed = vexa::tools::zlibCompress(vexa::tools::libraryMovie(result.bytes));
    if (compressed.empty()) {
        std::fprintf(stderr, "vexa_asm: cannot compress the library\n");
        return 2;
    }
    std::string text = vexa::tools::librarySource(compressed);
    return writeOrComplain(output, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    bool disassemble = false;
    bool library = false;
    std::vector<std::string> inputs;
    std::string output;
    // Options may come in any order and a later "-o" replaces an earlier one; a "-o" with nothing
    // after it, or any other argument starting with '-', gives the usage message (e.g. "vexa_asm
    // a.txt -o").
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-d") disassemble = true;
        else if (arg == "--library") library = true;
        else if (arg == "-o" && i + 1 < argc) output = argv[++i];
        else if (!arg.empty() && arg[0] != '-') inputs.push_back(arg);
        else return usage();
    }
    // Library mode needs at least one input and "-o", and cannot be combined with "-d".
    if (library) return disassemble || inputs.empty() || output.empty() ? usage() : buildLibrary(inputs, output);
    // The other modes take exactly one input; assembling needs "-o", while disassembling may leave
    // it out.
    if (inputs.size() != 1 || (!disassemble && output.empty())) return usage();
    const std::string& input = inputs.front();
    std::string data;
    if (!readOrComplain(input, data)) return 2;
    if (disassemble) {
        // The file's bytes are handed over as they are, as action bytes without any movie or tag
        // framing.
        std::string text = vexa::disassembleActions(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        if (output.empty()) {
            std::cout << text;
            return 0;
        }
        return writeOrComplain(output, text.data(), text.size());
    }
    vexa::tools::AssembleResult result = vexa::tools::assembleActions(data);
    if (!result.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), result.line, result.error.c_str());
        return 1;
    }
    return writeOrComplain(output, result.bytes.data(), result.bytes.size());
}
