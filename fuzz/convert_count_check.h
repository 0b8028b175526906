#pragma once

#include <string>
#include <string_view>

// Checks ConvertCount on `text` against a deliberately different reading of the same syntax:
// 64-bit arithmetic with explicit range checks instead of the 32-bit digit limits. Empty when
// the two agree, value and message; otherwise what each said.
std::string ConvertCountMismatch(std::string_view text);
