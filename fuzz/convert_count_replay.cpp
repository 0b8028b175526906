// Replays saved fuzz inputs through the fuzzer's check, with the normal compiler and no libFuzzer,
// so that every input the fuzzer was ever given or found stays checked by the test suite.
//   convert_count_replay FOLDER|FILE...
// Prints each input that disagrees, then the counts; fails on a disagreement or on no input at all.
#include "fuzz/convert_count_check.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> Inputs(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given = argv[i];
        if (!std::filesystem::is_directory(given)) {
            inputs.push_back(given);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(given)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    int mismatches = 0;
    const std::vector<std::filesystem::path> inputs = Inputs(argc, argv);
    for (const auto& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
            ++mismatches;
            continue;
        }
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        if (const std::string mismatch = ConvertCountMismatch(text); !mismatch.empty()) {
            std::printf("%s: %s\n", path.c_str(), mismatch.c_str());
            ++mismatches;
        }
    }
    std::printf("%zu inputs replayed, %d failed\n", inputs.size(), mismatches);
    return mismatches == 0 && !inputs.empty() ? 0 : 1;
}
