#include "ui/fonts.h"

#include <QStringList>

void InstallFontSubstitutes() {
    // Without this, fontconfig hands Qt a Latin font for the stored name and the captions turn
    // into boxes or a mix of fonts. The first installed family of the list wins.
    if (!QFont::substitutes(StoredFontFamily).isEmpty()) {
        return;
    }
    QFont::insertSubstitutions(StoredFontFamily,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("TakaoPGothic")});
}

QFont StoredFont(int pixelHeight) {
    QFont font(StoredFontFamily);
    font.setPixelSize(pixelHeight);
    return font;
}
