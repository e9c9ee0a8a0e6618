// Stand-in for libFuzzer in builds without it: feeds the target a fixed number of
// pseudo-random inputs (a fixed seed, so every run is the same) plus any files named
// on the command line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) size_t vexaFuzzSeed(std::vector<uint8_t>& out, unsigned index);

int main(int argc, char** argv) {
    unsigned runs = 1000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        unsigned long n = std::strtoul(argv[i], &end, 10);
        if (end && *end == 0) runs = static_cast<unsigned>(n);
        else files.emplace_back(argv[i]);
    }
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::mt19937 random(12345);
    std::vector<uint8_t> seed;
    for (unsigned i = 0; i < runs; ++i) {
        std::vector<uint8_t> input;
        // Mutate a well-formed seed when the target offers one, else use plain noise.
        if (vexaFuzzSeed && vexaFuzzSeed(seed, i) > 0) {
            input = seed;
            unsigned flips = 1 + random() % 8;
            for (unsigned f = 0; f < flips && !input.empty(); ++f) {
                size_t at = random() % input.size();
                switch (random() % 3) {
                case 0: input[at] = static_cast<uint8_t>(random()); break;
                case 1: input.resize(at); break;
                default: input.insert(input.begin() + at, static_cast<uint8_t>(random())); break;
                }
            }
        } else {
            input.resize(random() % 512);
            for (uint8_t& b : input) b = static_cast<uint8_t>(random());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("replayed %u inputs\n", runs + static_cast<unsigned>(files.size()));
    return 0;
}
