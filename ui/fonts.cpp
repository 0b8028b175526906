#include "ui/fonts.h"

#include <QFontDatabase>

#include <cstdio>

namespace {

// A sans-serif face for the digits and Latin letters at least: fontconfig's first guess for the
// unknown stored name, and even for its sans-serif alias where no configuration orders it, can be
// a serif or symbol face.
QString LatinSubstitute() {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                                  QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")}) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QStringList JapaneseSubstitutes() {
    // Without a substitute, fontconfig hands Qt a Latin font for the stored name and the captions
    // turn into boxes or a mix of fonts. fontconfig reports a family's name in the locale's
    // language, hence both names of those that have a Japanese one: the choice must not depend
    // on the locale.
    static const QStringList known = {
        QStringLiteral("IPAPGothic"),          QStringLiteral("IPA Pゴシック"),
        QStringLiteral("VL PGothic"),          QStringLiteral("VL Pゴシック"),
        QStringLiteral("Noto Sans CJK JP"),    QStringLiteral("TakaoPGothic"),
        QStringLiteral("Takao Pゴシック"),     QStringLiteral("Source Han Sans JP"),
        QStringLiteral("IPAexGothic"),         QStringLiteral("IPAexゴシック"),
        QStringLiteral("Droid Sans Japanese"),
    };
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    QStringList substitutes;
    for (const QString& family : known) {
        if (japanese.contains(family, Qt::CaseInsensitive)) {
            substitutes.append(family);
        }
    }
    QStringList fixedPitch;
    for (const QString& family : japanese) {
        if (substitutes.contains(family, Qt::CaseInsensitive)) {
            continue;
        }
        (QFontDatabase::isFixedPitch(family) ? fixedPitch : substitutes).append(family);
    }
    return substitutes + fixedPitch;
}

QString MissingJapaneseFontNotice() {
    return QStringLiteral("kippu: no installed font has Japanese characters, so the window's "
                          "captions show as empty boxes; install the package fonts-ipafont-gothic");
}

namespace {

// The face that draws the stored family, once its substitutes are in place: the first of them.
const QString& DrawingFamily() {
    static const QString family = [] {
        QStringList substitutes = JapaneseSubstitutes();
        if (substitutes.isEmpty()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(MissingJapaneseFontNotice()));
            substitutes.append(LatinSubstitute());
        }
        QFont::insertSubstitutions(StoredFontFamily, substitutes);
        return substitutes.first();
    }();
    return family;
}

} // namespace

void InstallFontSubstitutes() {
    DrawingFamily();
}

QFont StoredFont(int pixelHeight) {
    // Named by the face that draws it, not by the stored name: for a family it has to substitute,
    // Qt asks fontconfig for a list of fallbacks (a sort of every installed font) for each family
    // and script it meets, several times over for one window. A character the face lacks comes
    // from fontconfig's fallbacks for the face, rather than from the next substitute.
    QFont font(DrawingFamily());
    font.setPixelSize(pixelHeight);
    return font;
}
