// libFuzzer's entry: any disagreement of ConvertCount with the reference is a crash.
#include "fuzz/convert_count_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string mismatch = ConvertCountMismatch({reinterpret_cast<const char*>(data), size});
    if (!mismatch.empty()) {
        std::fprintf(stderr, "ConvertCount: %s\n", mismatch.c_str());
        std::abort();
    }
    return 0;
}
