#include "ui/accessible_interfaces.h"

#include "app/application.h"
#include "ui/bitbtn.h"
#include "ui/edit.h"
#include "ui/key_rules.h"
#include "ui/label.h"
#include "ui/panel_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// On X11 assistive technology measures the screen in the X server's pixels, and Qt's bridge passes
// on the rectangles the interfaces give, which Qt gives in its scaled ones. Elsewhere there is no
// global place to give (Wayland) or no scaling between the two, and rectangles stay as Qt has them.
// The screen of `widget` where its places are to be given in the server's pixels, or null.
const QScreen* ServerScreen(const QWidget& widget) {
    return QGuiApplication::platformName() == QLatin1String("xcb") ? widget.screen() : nullptr;
}

// A point of the screen from Qt's scaled pixels to the server's: Qt scales about the screen's top
// left corner, which both share.
QPointF ToServer(const QScreen& screen, const QPointF& point) {
    const QPointF origin = screen.geometry().topLeft();
    return origin + (point - origin) * screen.devicePixelRatio();
}

QPoint FromServer(const QWidget& widget, const QPoint& point) {
    const QScreen* screen = ServerScreen(widget);
    if (screen == nullptr) {
        return point;
    }
    const QPointF origin = screen->geometry().topLeft();
    return (origin + (QPointF(point) - origin) / screen->devicePixelRatio()).toPoint();
}

// Each edge rounded on its own, as the device pixels the rectangle is painted on.
QRect OnScreen(const QWidget& widget, const QRect& rect) {
    const QScreen* screen = ServerScreen(widget);
    if (rect.isEmpty() || screen == nullptr) {
        return rect;
    }
    const QPointF topLeft = ToServer(*screen, rect.topLeft());
    const QPointF end =
        ToServer(*screen, QPointF(rect.x() + rect.width(), rect.y() + rect.height()));
    const QPoint first(static_cast<int>(std::lround(topLeft.x())),
                       static_cast<int>(std::lround(topLeft.y())));
    return {first, QPoint(static_cast<int>(std::lround(end.x())) - 1,
                          static_cast<int>(std::lround(end.y())) - 1)};
}

// Qt's own view of a widget, placed in the server's pixels. Every control of the window and the
// window itself use it, so that hit-testing, which compares the children's rectangles with a
// point the screen reader asks about, finds the same control as the rectangles show.
class PlacedWidget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QRect rect() const override { return OnScreen(*widget(), QAccessibleWidget::rect()); }
};

// Without the mnemonic marks, "&&" read as "&", as Qt reads a caption.
QString WithoutMnemonics(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

// A button as Qt's own view of a plain push button reads and presses it.
class ButtonInterface : public PlacedWidget {
public:
    explicit ButtonInterface(TBitBtn* button) : PlacedWidget(button, QAccessible::Button) {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text type) const override {
        QString text;
        if (type == QAccessible::Accelerator) {
            text =
                Button()->isDefault()
                    ? QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText)
                    : QKeySequence::mnemonic(Button()->text()).toString(QKeySequence::NativeText);
        } else if (type == QAccessible::Name) {
            text = widget()->accessibleName();
            if (text.isEmpty()) {
                text = WithoutMnemonics(Button()->text());
            }
        }
        return text.isEmpty() ? PlacedWidget::text(type) : text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = PlacedWidget::state();
        state.pressed = Button()->isDown();
        state.defaultButton = Button()->isDefault();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << pressAction();
        }
        return names << PlacedWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) {
            return;
        }
        if (action == pressAction()) {
            Button()->animateClick();
        } else {
            PlacedWidget::doAction(action);
        }
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        return action == pressAction() ? QStringList{Button()->shortcut().toString()}
                                       : QStringList{};
    }

private:
    TBitBtn* Button() const { return static_cast<TBitBtn*>(widget()); }
};

// A caption as Qt's own view of a label reads it: static text named by what it shows.
class CaptionInterface : public PlacedWidget, public QAccessibleImageInterface {
public:
    explicit CaptionInterface(QLabel* label) : PlacedWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ImageInterface ? static_cast<QAccessibleImageInterface*>(this)
                                                   : PlacedWidget::interface_cast(type);
    }

    QAccessible::Role role() const override {
        return Label()->pixmap().isNull() ? PlacedWidget::role() : QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State state = PlacedWidget::state();
        state.readOnly = true;
        return state;
    }

    QString text(QAccessible::Text type) const override {
        QString text;
        if (type == QAccessible::Name) {
            text = widget()->accessibleName();
            if (text.isEmpty()) {
                text = Label()->text();
                if (Label()->textFormat() == Qt::RichText ||
                    (Label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                    QTextDocument document;
                    document.setHtml(text);
                    text = document.toPlainText();
                }
                if (Label()->buddy() != nullptr) {
                    text = WithoutMnemonics(text);
                }
            }
        }
        return text.isEmpty() ? PlacedWidget::text(type) : text;
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto relations = PlacedWidget::relations(match);
        if (match & QAccessible::Labelled) {
            if (QAccessibleInterface* buddy =
                    QAccessible::queryAccessibleInterface(Label()->buddy())) {
                relations.emplace_back(buddy, QAccessible::Labelled);
            }
        }
        return relations;
    }

    QString imageDescription() const override { return widget()->toolTip(); }
    QSize imageSize() const override { return Label()->pixmap().size(); }
    QPoint imagePosition() const override {
        return Label()->pixmap().isNull() ? QPoint() : rect().topLeft();
    }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

// Qt's own interface for an entry changes it whatever blocks its window, so assistive technology
// could change a count behind a box. This one reads as Qt's does and changes nothing while the
// entry's window is blocked.
class EntryInterface : public PlacedWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EntryInterface(TEdit* entry) : PlacedWidget(entry, QAccessible::EditableText) {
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
            return PlacedWidget::interface_cast(type);
        }
    }

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? Entry()->text() : PlacedWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override {
        if (type != QAccessible::Value) {
            PlacedWidget::setText(type, text);
        } else if (Changeable()) {
            Entry()->setText(text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = PlacedWidget::state();
        state.editable = true;
        state.readOnly = Entry()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void doAction(const QString& action) override {
        if (Changeable()) {
            PlacedWidget::doAction(action);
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
        return OnScreen(*Entry(), {Entry()->mapToGlobal(topLeft),
                                   QSize(metrics.horizontalAdvance(character), metrics.height())});
    }

    int offsetAtPoint(const QPoint& point) const override {
        return Entry()->cursorPositionAt(Entry()->mapFromGlobal(FromServer(*Entry(), point)));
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
        return new PlacedWidget(panel, QAccessible::Notification);
    }
    // A group, not a caption: screen readers that present a control with its containers would
    // call the entries on a read-only caption read-only.
    if (panel != nullptr && panel->IsGroup()) {
        return new PlacedWidget(panel, QAccessible::Grouping);
    }
    if (panel != nullptr || dynamic_cast<TLabel*>(object) != nullptr) {
        return new CaptionInterface(static_cast<QLabel*>(object));
    }
    if (auto* button = dynamic_cast<TBitBtn*>(object)) {
        return new ButtonInterface(button);
    }
    if (auto* form = dynamic_cast<TForm*>(object)) {
        return new PlacedWidget(form);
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
