#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The window's font family as stored with the form.
inline const QString StoredFontFamily = QStringLiteral("ＭＳ Ｐゴシック");

// The installed families that can draw the stored family's Japanese text, best first: the
// proportional gothics this program knows by name, then any other family that fontconfig says
// covers Japanese, proportional before fixed-pitch. Empty when none is installed.
QStringList JapaneseSubstitutes();

// The line said on stderr when JapaneseSubstitutes is empty: what shows and what to install.
QString MissingJapaneseFontNotice();

// Maps the stored family to JapaneseSubstitutes, once for the whole program. When there is none,
// says MissingJapaneseFontNotice on stderr and maps it to the desktop's general font.
void InstallFontSubstitutes();

// The stored family at a character height in pixels, named by the face that the stored name
// gives, its first substitute; installs the substitutes first where they are not yet.
QFont StoredFont(int pixelHeight);
