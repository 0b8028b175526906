#include "app/group_separator.h"

#include "fare/amount_format.h"

#include <QByteArray>
#include <QLocale>
#include <QtCore/private/qlocale_p.h>

#include <string_view>

void LoadGroupSeparator() {
    const QByteArray separator = QLocale::system().groupSeparator().toUtf8();
    SetGroupSeparator(GroupSeparatorFor(
        std::string_view(separator.constData(), static_cast<std::size_t>(separator.size()))));
}

void ReloadSystemLocale() {
    // Qt offers no public refresh: creating and destroying a system-locale backend marks the
    // cached system locale stale, and the next query reads the environment again.
    const QSystemLocale refresh;
}
