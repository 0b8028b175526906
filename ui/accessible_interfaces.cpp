#include "ui/accessible_interfaces.h"

#include "ui/edit.h"
#include "ui/key_rules.h"
#include "ui/panel_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextLayout>

namespace {

// Qt's own interface for an entry changes it whatever blocks its window, so assistive technology
// could change a count behind a box. This one reads as Qt's does and changes nothing while the
// entry's window is blocked.
class EntryInterface : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EntryInterface(TEdit* entry) : QAccessibleWidget(entry, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(QString)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? Entry()->text() : QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override {
        if (type != QAccessible::Value) {
            QAccessibleWidget::setText(type, text);
        } else if (Changeable()) {
            Entry()->setText(text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.readOnly = Entry()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void doAction(const QString& action) override {
        if (Changeable()) {
            QAccessibleWidget::doAction(action);
        }
    }

    // With nothing selected, both ends are -1, as Qt's own interface gives them.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0) {
            *start = Entry()->selectionStart();
            *end = *start + static_cast<int>(Entry()->selectedText().size());
        }
    }

    int selectionCount() const override { return Entry()->hasSelectedText() ? 1 : 0; }

    void addSelection(int start, int end) override { setSelection(0, start, end); }

    void removeSelection(int index) override {
        if (index == 0 && Changeable()) {
            Entry()->deselect();
        }
    }

    void setSelection(int index, int start, int end) override {
        if (index == 0 && Changeable()) {
            Entry()->setSelection(start, end - start);
        }
    }

    int cursorPosition() const override { return Entry()->cursorPosition(); }

    void setCursorPosition(int position) override {
        if (Changeable()) {
            Entry()->setCursorPosition(position);
        }
    }

    QString text(int start, int end) const override {
        return Entry()->text().mid(start, end - start);
    }

    int characterCount() const override { return static_cast<int>(Entry()->text().size()); }

    // Where Qt's own interface puts a character: along the unscrolled line of text, at the top
    // of the entry, one UTF-16 unit wide. Laid out up to that character only, so that a long
    // text costs no more than the part before it.
    QRect characterRect(int offset) const override {
        const QString character = text(offset, offset + 1);
        if (offset < 0 || character.isEmpty()) {
            return {};
        }
        QTextLayout layout(Entry()->text().left(offset + 1), Entry()->font());
        QTextOption option;
        option.setTextDirection(Entry()->layoutDirection());
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QFontMetrics metrics(Entry()->font());
        const QPoint topLeft(static_cast<int>(line.cursorToX(offset)),
                             Entry()->textMargins().top());
        return {Entry()->mapToGlobal(topLeft),
                QSize(metrics.horizontalAdvance(character), metrics.height())};
    }

    int offsetAtPoint(const QPoint& point) const override {
        return Entry()->cursorPositionAt(Entry()->mapFromGlobal(point));
    }

    void scrollToSubstring(int start, int end) override {
        if (Changeable()) {
            Entry()->setCursorPosition(end);
            Entry()->setCursorPosition(start);
        }
    }

    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }

    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

    void replaceText(int start, int end, const QString& text) override {
        if (Changeable()) {
            Entry()->setText(Entry()->text().replace(start, end - start, text));
        }
    }

private:
    TEdit* Entry() const { return static_cast<TEdit*>(widget()); }
    bool Changeable() const { return !BlockedByModal(*Entry()); }
};

QAccessibleInterface* InterfaceFor(const QString&, QObject* object) {
    if (auto* entry = dynamic_cast<TEdit*>(object)) {
        return new EntryInterface(entry);
    }
    // As a notification, which screen readers present each time it is shown, wherever the focus is.
    auto* panel = dynamic_cast<TPanel*>(object);
    if (panel != nullptr && panel->IsLiveRegion()) {
        return new QAccessibleWidget(panel, QAccessible::Notification);
    }
    if (panel != nullptr && panel->IsGroup()) {
        return new QAccessibleWidget(panel, QAccessible::Grouping);
    }
    return nullptr;
}

} // namespace

void InstallInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(InterfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}
