// vexa_asm: the action assembler as a build-time tool.
//   vexa_asm INPUT.txt -o OUTPUT.bin      assemble
//   vexa_asm -d INPUT.bin [-o OUTPUT.txt] disassemble (to standard output without -o)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/action_assembler.h"
#include "script/action_text/action_disassembler.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: vexa_asm INPUT -o OUTPUT | vexa_asm -d INPUT [-o OUTPUT]\n");
    return 1;
}

bool readAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeAll(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    bool disassemble = false;
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-d") disassemble = true;
        else if (arg == "-o" && i + 1 < argc) output = argv[++i];
        else if (input.empty() && !arg.empty() && arg[0] != '-') input = arg;
        else return usage();
    }
    if (input.empty() || (!disassemble && output.empty())) return usage();
    std::string data;
    if (!readAll(input, data)) {
        std::fprintf(stderr, "vexa_asm: cannot read %s\n", input.c_str());
        return 2;
    }
    if (disassemble) {
        std::string text = vexa::disassembleActions(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        if (output.empty()) {
            std::cout << text;
            return 0;
        }
        if (!writeAll(output, text.data(), text.size())) {
            std::fprintf(stderr, "vexa_asm: cannot write %s\n", output.c_str());
            return 2;
        }
        return 0;
    }
    vexa::tools::AssembleResult result = vexa::tools::assembleActions(data);
    if (!result.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), result.line, result.error.c_str());
        return 1;
    }
    if (!writeAll(output, result.bytes.data(), result.bytes.size())) {
        std::fprintf(stderr, "vexa_asm: cannot write %s\n", output.c_str());
        return 2;
    }
    return 0;
}
