#include "ui/controls.h"

#include "ui/contrast.h"
#include "ui/glyphs.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QTextLayout>
#include <QTimerEvent>
#include <QValidator>
#include <qdrawutil.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int BevelWidth = 1;
// Between a button's glyph and its caption, as QPushButton sizes it.
constexpr int GlyphSpacing = 4;
constexpr int SingleBorderWidth = 2;

// Cuts what was just put in at its first zero character, as the platform's entry ends a text
// there. The text before held none, so the zero lies in the part that ends at the cursor: text
// inserted at the cursor, or the whole of a text that was set.
class ZeroEndsText : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const qsizetype zero = input.indexOf(QChar(u'\0'));
        if (zero >= 0) {
            const qsizetype insertedEnd = pos > zero ? pos : input.size();
            input.remove(zero, insertedEnd - zero);
            pos = static_cast<int>(zero);
        }
        return Acceptable;
    }
};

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
    return nullptr;
}

// By the first control that needs its own interface, once for the whole program.
void InstallInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(InterfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

// The classic bevels and default frame are drawn in the shadow, dark, midlight and light colours,
// which on a dark face hardly show against it or the window. There each stands out from both by
// 3:1: the lit edges in the caption's colour, the shaded ones a mid grey, so that a raised button
// still looks raised.
QPalette ReadableBevels(const QPalette& colours) {
    constexpr double Readable = 3.0;
    const QColor face = colours.color(QPalette::Button);
    const QColor window = colours.color(QPalette::Window);
    const auto standOut = [&](QPalette::ColorRole role) {
        const QColor onFace = LightenedFrom(colours.color(role), face, Readable);
        return IsDark(window) ? LightenedFrom(onFace, window, Readable) : onFace;
    };
    QPalette readable(colours);
    readable.setColor(QPalette::Light, colours.color(QPalette::ButtonText));
    readable.setColor(QPalette::Midlight, standOut(QPalette::Midlight));
    readable.setColor(QPalette::Dark, standOut(QPalette::Dark));
    readable.setColor(QPalette::Shadow, standOut(QPalette::Shadow));
    return readable;
}

// An action of the context menu, with its shortcut in the column that Qt's own menus show, worded
// as the entries' menus word it: Qt's line edit translates its texts in its own context.
QAction* AddAction(QMenu& menu, const char* text, QKeySequence::StandardKey key) {
    return menu.addAction(QCoreApplication::translate("QLineEdit", text) + u'\t' +
                          QKeySequence(key).toString(QKeySequence::NativeText));
}

// The id of the timer by which Qt's line control `control` blinks the cursor: the one it runs at
// half the cursor's flash time. 0 while there is none, or more than one, of that interval.
int BlinkTimerId(QObject& control) {
    const int interval = QApplication::cursorFlashTime() / 2;
    int found = 0;
    for (const QAbstractEventDispatcher::TimerInfo& timer :
         QAbstractEventDispatcher::instance(control.thread())->registeredTimers(&control)) {
        if (timer.interval == interval) {
            if (found != 0) {
                return 0;
            }
            found = timer.timerId;
        }
    }
    return found;
}

} // namespace

TPanel::TPanel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetSingleBorder(bool single) {
    singleBorder_ = single;
    update();
}

QRect TPanel::CaptionRect() const {
    const int inset = BevelWidth + (singleBorder_ ? SingleBorderWidth : 0);
    return rect().adjusted(inset, inset, -inset, -inset);
}

QFont TPanel::CaptionFont() const {
    return FittingFont(font(), text(), CaptionRect().width());
}

void TPanel::LayOutCaption(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    layout.setText(text());
    layout.setFont(CaptionFont());
    layout.setTextOption(option);
    const QRect room = CaptionRect();
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(room.width());
    }
    layout.endLayout();
    if (!line.isValid()) {
        return;
    }
    const qreal width = line.naturalTextWidth();
    qreal x = room.left();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment());
    if (horizontal & Qt::AlignRight) {
        x = room.left() + room.width() - width;
    } else if (horizontal & Qt::AlignHCenter) {
        x = room.left() + (room.width() - width) / 2;
    }
    layout.setPosition(QPointF(x, room.top() + (room.height() - line.height()) / 2));
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect bevel = rect();
    if (singleBorder_) {
        qDrawWinPanel(&painter, bevel, palette(), true);
        bevel.adjust(SingleBorderWidth, SingleBorderWidth, -SingleBorderWidth, -SingleBorderWidth);
    }
    qDrawShadePanel(&painter, bevel, palette(), false, BevelWidth,
                    &palette().brush(QPalette::Button));
    if (text().isEmpty()) {
        return;
    }
    QTextLayout layout;
    LayOutCaption(layout);
    QList<QTextLayout::FormatRange> selection;
    if (HasSelection()) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(qMin(anchor_, cursor_));
        range.length = static_cast<int>(qAbs(cursor_ - anchor_));
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selection << range;
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    layout.draw(&painter, QPointF(), selection);
}

void TPanel::SetSelectable(bool selectable) {
    selectable_ = selectable;
    // Click focus only: Tab passes the panel by.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (selectable) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
    }
    Select(0, 0);
}

bool TPanel::HasSelection() const {
    return anchor_ != cursor_ && selectedCaption_ == text();
}

QString TPanel::SelectedText() const {
    if (!HasSelection()) {
        return {};
    }
    return text().mid(qMin(anchor_, cursor_), qAbs(cursor_ - anchor_));
}

void TPanel::Select(qsizetype anchor, qsizetype cursor) {
    const qsizetype end = text().size();
    anchor_ = qBound(0, anchor, end);
    cursor_ = qBound(0, cursor, end);
    selectedCaption_ = text();
    update();
}

void TPanel::SelectAll() {
    Select(0, text().size());
}

qsizetype TPanel::PositionAt(qreal x) const {
    QTextLayout layout;
    LayOutCaption(layout);
    if (layout.lineCount() == 0) {
        return 0;
    }
    return layout.lineAt(0).xToCursor(x - layout.position().x());
}

void TPanel::Copy() const {
    if (HasSelection()) {
        QGuiApplication::clipboard()->setText(SelectedText());
    }
}

QMenu* TPanel::CreateContextMenu() {
    auto* menu = new QMenu(this);
    QAction* copy = AddAction(*menu, "&Copy", QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, [this] { Copy(); });
    menu->addSeparator();
    QAction* all = AddAction(*menu, "Select All", QKeySequence::SelectAll);
    all->setEnabled(!text().isEmpty());
    connect(all, &QAction::triggered, this, [this] { SelectAll(); });
    return menu;
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    const qsizetype at = PositionAt(event->position().x());
    Select(at, at);
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!selectable_ || !(event->buttons() & Qt::LeftButton)) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    Select(anchor_, PositionAt(event->position().x()));
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    ShareSelection();
}

// An amount is one word: a double click takes all of it, separators and sign included.
void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    SelectAll();
    ShareSelection();
}

// What the mouse selects is also the desktop's selection, for a middle click elsewhere.
void TPanel::ShareSelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(SelectedText(), QClipboard::Selection);
    }
}

void TPanel::contextMenuEvent(QContextMenuEvent* event) {
    if (!selectable_) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TPanel::keyPressEvent(QKeyEvent* event) {
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else {
        QLabel::keyPressEvent(event);
    }
}

// The selection goes with the focus, as in an entry; the context menu and another window taking
// the focus for a while leave it.
void TPanel::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        Select(0, 0);
    }
    QLabel::focusOutEvent(event);
}

void TPanel::MakeLiveRegion() {
    InstallInterfaces();
    liveRegion_ = true;
}

// Shown again, the notification is presented again: Qt 6.4 has no other way to have a screen
// reader speak a change away from the focus.
void TPanel::Announce() {
    if (liveRegion_ && isVisible()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

QFont FittingFont(const QFont& font, const QString& text, int width) {
    QFont fitting = font;
    int pixelSize = font.pixelSize();
    while (pixelSize > 1 && QFontMetrics(fitting).horizontalAdvance(text) > width) {
        fitting.setPixelSize(--pixelSize);
    }
    return fitting;
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setFocusPolicy(Qt::NoFocus);
}

bool IsEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool IsPlainEnter(const QKeyEvent& event) {
    return IsEnter(event) && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

HeldModifiers Held(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    return {command, !command && (modifiers & Qt::AltModifier) != 0};
}

bool IsAltCharacter(const QKeyEvent& event) {
    return Held(event).alt && !event.text().isEmpty() && event.text().front().isPrint();
}

Qt::Key AccessKey(const QPushButton& button) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(button.text());
    return mnemonic.isEmpty() ? Qt::Key_unknown : mnemonic[0].key();
}

bool BlockedByModal(const QWidget& widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != widget.window();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    InstallInterfaces();
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
    setValidator(new ZeroEndsText(this));
    const auto forget = [this] { looks_.Forget(); };
    connect(this, &QLineEdit::textChanged, this, forget);
    connect(this, &QLineEdit::cursorPositionChanged, this, forget);
    connect(this, &QLineEdit::selectionChanged, this, forget);
    // Qt restarts the blinking with the cursor shown, without a tick.
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, forget);
    for (QObject* child : children()) {
        if (qstrcmp(child->metaObject()->className(), "QWidgetLineControl") == 0) {
            lineControl_ = child;
            child->installEventFilter(this);
        }
    }
}

// A tick of the blink timer either shows the other kept look, in place of Qt's blink, or keeps
// the look shown now and lets Qt turn to the other phase. Rendering here rather than after a
// paint ties each look to the tick it shows, however busy the machine.
bool TEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineControl_ || event->type() != QEvent::Timer ||
        static_cast<QTimerEvent*>(event)->timerId() != BlinkTimerId(*lineControl_)) {
        return QLineEdit::eventFilter(watched, event);
    }
    if (looks_.Complete()) {
        looks_.Tick();
        ++blinksFromLooks_;
        update(looks_.CursorRect());
        return true;
    }
    KeepLook();
    looks_.Tick();
    return false;
}

// Whatever reaches the entry (keys, the mouse, the input method, focus, the window's activation,
// palette, font, size, style) may change how it looks; blinking sends it nothing but the paint.
bool TEdit::event(QEvent* event) {
    if (event->type() != QEvent::Paint) {
        looks_.Forget();
    }
    return QLineEdit::event(event);
}

// The whole entry as Qt paints it now, on a transparent ground like the window's backing store
// below it.
void TEdit::KeepLook() {
    if (looks_.Current() != nullptr || echoMode() != Normal || !hasFocus()) {
        return;
    }
    const BlinkLooks::Stamp stamp = looks_.Now();
    QPixmap look(size() * devicePixelRatio());
    look.setDevicePixelRatio(devicePixelRatio());
    look.fill(Qt::transparent);
    paintingLook_ = true;
    render(&look, QPoint(), QRegion(), RenderFlags());
    paintingLook_ = false;
    looks_.Keep(stamp, std::move(look), cursorRect());
}

void TEdit::paintEvent(QPaintEvent* event) {
    if (paintingLook_) {
        QLineEdit::paintEvent(event);
        return;
    }
    // A blink repaints the cursor's rectangle and nothing else; anything larger is a change.
    const QPixmap* look = looks_.Current();
    if (!hasFocus() || !looks_.CursorRect().contains(event->region().boundingRect())) {
        looks_.Forget();
        look = nullptr;
    }
    if (look == nullptr) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, *look);
}

void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    const bool byMouse = reason == Qt::MouseFocusReason;
    // Coming back to the window returns the focus without touching the selection.
    const bool byActivation =
        reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (!byMouse && !byActivation) {
        selectAll();
    }
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (IsAltCharacter(*event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TClassicStyle::TClassicStyle(QStyle* classic) : QProxyStyle(classic) {}

void TClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if ((element == PE_FrameDefaultButton || element == PE_PanelButtonCommand) &&
        button != nullptr && IsDark(option->palette.color(QPalette::Button))) {
        QStyleOptionButton readable(*button);
        readable.palette = ReadableBevels(option->palette);
        if (element == PE_FrameDefaultButton) {
            // Drawn in the shadow colour: the frame stands out as the caption does.
            readable.palette.setColor(QPalette::Shadow,
                                      option->palette.color(QPalette::ButtonText));
        }
        QProxyStyle::drawPrimitive(element, &readable, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TClassicStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonLabel || button == nullptr || button->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The icon as the classic style asks for it, and where it puts it.
    QIcon::Mode mode = (button->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (button->state & State_HasFocus)) {
        mode = QIcon::Active;
    }
    const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
    const qreal ratio = painter->device()->devicePixelRatio();
    const QPixmap pixmap = button->icon.pixmap(button->iconSize, ratio, mode, state);
    const QSize logical = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (styleHint(SH_UnderlineShortcut, button, widget) == 0) {
        flags |= Qt::TextHideMnemonic;
    }
    int labelWidth = logical.width();
    if (!button->text.isEmpty()) {
        labelWidth += button->fontMetrics.boundingRect(button->rect, flags, button->text).width() +
                      GlyphSpacing;
    }
    const QRect contents = button->rect;
    QRect iconRect(contents.x() + (contents.width() - labelWidth) / 2,
                   contents.y() + (contents.height() - logical.height()) / 2, logical.width(),
                   logical.height());
    iconRect = visualRect(button->direction, contents, iconRect);
    if (button->state & (State_On | State_Sunken)) {
        iconRect.translate(pixelMetric(PM_ButtonShiftHorizontal, button, widget),
                           pixelMetric(PM_ButtonShiftVertical, button, widget));
    }

    // The caption where the classic style puts it, beside a blank of the icon's size.
    QPixmap blank(pixmap.size());
    blank.fill(Qt::transparent);
    blank.setDevicePixelRatio(pixmap.devicePixelRatio());
    QStyleOptionButton captionOnly(*button);
    captionOnly.icon = QIcon(blank);
    QProxyStyle::drawControl(element, &captionOnly, painter, widget);

    DrawOnDevicePixels(*painter, iconRect.topLeft(), pixmap);
}

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    // Auto-default leaves the one-pixel margin in which the classic style draws the default frame,
    // and makes a focused default button take Enter itself.
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool TBitBtn::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

void TBitBtn::SetGlyph(const GlyphData& glyph) {
    glyph_ = &glyph;
    setIconSize(GlyphImage(glyph, 0).size());
    ShowGlyph();
}

void TBitBtn::ShowGlyph() {
    const QPalette& colours = palette();
    setIcon(
        GlyphIcon(*glyph_, colours.color(QPalette::Button), colours.color(QPalette::ButtonText)));
}

void TBitBtn::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && glyph_ != nullptr) {
        ShowGlyph();
    }
    QPushButton::changeEvent(event);
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event) && !IsPlainEnter(*event)) {
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}
