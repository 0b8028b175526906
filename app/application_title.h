#pragma once

#include <QString>

// Longest title kept, in characters.
inline constexpr int MaxTitleLength = 255;

// The application's title from the executable's path: the file name after the last '/', cut at
// its first '.', every character after the first lowercased, at most MaxTitleLength characters.
// A character outside the Basic Multilingual Plane counts as one and stays whole.
QString DeriveApplicationTitle(const QString& executablePath);
