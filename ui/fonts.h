#pragma once

#include <QFont>
#include <QString>

// The window's font family as stored with the form.
inline const QString StoredFontFamily = QStringLiteral("ＭＳ Ｐゴシック");

// Maps the stored family to an installed Japanese proportional gothic. Idempotent.
void InstallFontSubstitutes();

// The stored family at a character height in pixels.
QFont StoredFont(int pixelHeight);
