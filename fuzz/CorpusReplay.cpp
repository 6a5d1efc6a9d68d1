// Runs the fuzz target over every file of the folders given, as libFuzzer would run its corpus, so that
// the normal test run catches a regression on inputs the fuzzer once found. With --mutations N it also
// runs N mutations of every input (bit flips, byte changes, cuts, insertions, repeats), drawn from a fixed
// seed (--seed S), so the batch is the same in every run and on every machine.
//
//   corpus_replay [--mutations N] [--seed S] folder...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Raw engine output, not a distribution: the same numbers with every standard library.
std::size_t Below(std::mt19937& random, std::size_t bound) { return bound == 0 ? 0 : random() % bound; }

std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> bytes, std::mt19937& random) {
    static constexpr std::uint8_t telling[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x21, 0x2C, 0x3B, 0xF9, 0xFE};
    const int steps = 1 + static_cast<int>(Below(random, 4));
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = Below(random, bytes.size());
        const std::size_t run = 1 + Below(random, 8);
        switch (Below(random, 7)) {
            case 0:
                if (!bytes.empty()) bytes[at] ^= static_cast<std::uint8_t>(1u << Below(random, 8));
                break;
            case 1:
                if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(random());
                break;
            case 2:
                if (!bytes.empty()) bytes[at] = telling[Below(random, std::size(telling))];
                break;
            case 3:
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + run)));
                break;
            case 4:
                for (std::size_t i = 0; i < run; ++i)
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
                break;
            case 5: bytes.resize(at); break;
            default: {
                const std::size_t end = std::min(bytes.size(), at + run);
                const std::vector<std::uint8_t> chunk(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                      bytes.begin() + static_cast<std::ptrdiff_t>(end));
                const std::size_t to = Below(random, bytes.size() + 1);
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(to), chunk.begin(), chunk.end());
            }
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    long mutations = 0;
    unsigned long seed = 1;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--mutations" && i + 1 < argc) {
            mutations = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        if (argument == "--seed" && i + 1 < argc) {
            seed = std::strtoul(argv[++i], nullptr, 10);
            continue;
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], error))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "cannot read the corpus folder %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no corpus inputs found\n");
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    for (const auto& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        for (long i = 0; i < mutations; ++i) {
            const std::vector<std::uint8_t> mutated = Mutate(bytes, random);
            LLVMFuzzerTestOneInput(mutated.data(), mutated.size());
        }
    }
    std::printf("%zu corpus inputs replayed, with %ld mutations each\n", inputs.size(), mutations);
    return 0;
}
