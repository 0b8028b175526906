#pragma once

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

// What Qt's Japanese catalogue, as installed, gives for `source` in the context in which Qt's own
// line edit translates its menu; empty when the catalogue or the text is missing. Read apart from
// the application's translators, so that a test compares the program against the catalogue.
inline QString QtJapanese(const char* source) {
    QTranslator catalogue;
    if (!catalogue.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return {};
    }
    return catalogue.translate("QLineEdit", source);
}
