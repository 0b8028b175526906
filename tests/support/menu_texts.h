#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// A context menu's entries as shown, without the shortcut column; separators left out. Takes the
// menu and deletes it.
inline QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    delete menu;
    return texts;
}
