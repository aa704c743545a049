// Runs one fuzz target over every file of its committed corpus, regression inputs included, so
// the ordinary test build checks them without clang or libFuzzer.
// Usage: quivelta_fuzz_replay <target> <corpus folder>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Targets.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder>\n", argv[0]);
        return 2;
    }
    const fuzz::TargetFunction run = fuzz::FindTarget(argv[1]);
    if (run == nullptr) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2], error))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    if (error || inputs.empty()) {
        std::fprintf(stderr, "no inputs in %s\n", argv[2]);
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());

    for (const std::filesystem::path& path : inputs) {
        // Named before it runs, so a crash shows which input it was.
        std::printf("%s\n", path.filename().c_str());
        std::fflush(stdout);
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
        run(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs of %s replayed\n", inputs.size(), argv[1]);
    return 0;
}
