/*
 * Cuts the path down to a bare name, then builds the title from it character by character.
 */
#include "app/application_title.h"

QString DeriveApplicationTitle(const QString& executablePath) {
    QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
        name.truncate(dot);
    }

    QString title;
    int characters = 0;
    // i counts UTF-16 units, the other counter whole characters: a surrogate pair moves i by 2 but
    // uses one of the 255.
    for (qsizetype i = 0; i < name.size() && characters < MaxTitleLength; ++characters) {
        const qsizetype length =
            name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = name.mid(i, length);
        title += characters == 0 ? character : character.toLower();
        i += length;
    }
    return title;
}
