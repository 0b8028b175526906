#include "app/application_title.h"

#include <QString>

std::string DeriveApplicationTitle(std::string_view executablePath) {
    // '/' and '.' never occur inside a multi-byte UTF-8 sequence, so byte searches are safe.
    const auto slash = executablePath.rfind('/');
    std::string_view name =
        slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find('.'));

    const QString whole = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QString title;
    int characters = 0;
    for (qsizetype i = 0; i < whole.size() && characters < MaxTitleLength; ++characters) {
        const qsizetype length = whole.at(i).isHighSurrogate() && i + 1 < whole.size() &&
                                         whole.at(i + 1).isLowSurrogate()
                                     ? 2
                                     : 1;
        const QString character = whole.mid(i, length);
        title += characters == 0 ? character : character.toLower();
        i += length;
    }
    return title.toStdString();
}
