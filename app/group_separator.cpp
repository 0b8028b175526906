#include "app/group_separator.h"

#include "fare/amount_format.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <string_view>

namespace {

// The numeric locale as the C library picks it. QLocale::system() would say the same but keeps
// what it read at start-up.
QLocale NumericLocale() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty()) {
            return QLocale(QString::fromLocal8Bit(name));
        }
    }
    return QLocale::c();
}

} // namespace

void LoadGroupSeparator() {
    const QByteArray separator = NumericLocale().groupSeparator().toUtf8();
    SetGroupSeparator(GroupSeparatorFor(
        std::string_view(separator.constData(), static_cast<std::size_t>(separator.size()))));
}
