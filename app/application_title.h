#pragma once

#include <string>
#include <string_view>

// Longest title kept, in characters.
inline constexpr int MaxTitleLength = 255;

// The application's title from the executable's path: the file name after the last '/', cut at
// its first '.', every character after the first lowercased, at most MaxTitleLength characters.
// UTF-8 characters stay whole.
std::string DeriveApplicationTitle(std::string_view executablePath);
