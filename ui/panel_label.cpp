#include "ui/panel_label.h"

#include "ui/accessible_interfaces.h"
#include "ui/classic_style.h"
#include "ui/device_pixels.h"
#include "ui/label.h"

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int BevelWidth = 1;
constexpr int SingleBorderWidth = 2;

// An action of the context menu, with its shortcut in the column that Qt's own menus show, worded
// as the entries' menus word it: Qt's line edit translates its texts in its own context.
QAction* AddAction(QMenu& menu, const char* text, QKeySequence::StandardKey key) {
    // The tab makes QMenu show what follows as shortcut text in its own column. It is text only
    // and binds no key; keyPressEvent handles the keys themselves.
    return menu.addAction(QCoreApplication::translate("QLineEdit", text) + u'\t' +
                          QKeySequence(key).toString(QKeySequence::NativeText));
}

} // namespace

TPanel::TPanel(QWidget* parent) : QLabel(parent) {
    InstallInterfaces();
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::setText(const QString& text) {
    const bool changed = text != this->text();
    QLabel::setText(text);
    if (changed) {
        // Lays the new caption out for the selection, with nothing selected.
        setSelection(0, 0);
    }
}

void TPanel::SetSingleBorder(bool single) {
    singleBorder_ = single;
    update();
}

QRect TPanel::CaptionRect() const {
    // With the border the inset is 1 + 2 = 3, so a 100 by 30 panel leaves 94 by 24 for the
    // caption; without it, 98 by 28.
    const int inset = BevelWidth + (singleBorder_ ? SingleBorderWidth : 0);
    return rect().adjusted(inset, inset, -inset, -inset);
}

// Away from a ratio of 1 the lines are drawn on device pixels, which may cover more of the panel
// than its logical pixels do.
QRect TPanel::InkRect(qreal ratio) const {
    const int lines = BevelWidth + (singleBorder_ ? SingleBorderWidth : 0);
    return InsideEdgeOnDevicePixels(rect(), *this, ratio, lines);
}

QFont TPanel::CaptionFont() const {
    return CaptionFont(devicePixelRatioF());
}

QFont TPanel::CaptionFont(qreal ratio) const {
    return FittingFont(font(), text(), std::min(CaptionRect().width(), InkRect(ratio).width()));
}

void TPanel::LayOutCaption(QTextLayout& layout, qreal ratio) const {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    layout.setText(text());
    const QFont font = CaptionFont(ratio);
    layout.setFont(font);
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
    const qreal top = room.top() + (room.height() - line.height()) / 2;
    // Laid out so, the caption may still reach a line: the lines drawn on device pixels may cover
    // more than the logical ones, and a centred line's box leaves room below the baseline for the
    // usual Japanese fonts but not for one whose ascent is taller than its size, such as Noto Sans
    // CJK's (1.16 em). The caption moves in by what of it, across, or of its ink, down, would lie
    // on a line, never past the other side.
    const QRect inkRoom = InkRect(ratio);
    const auto inward = [](qreal past, qreal spare) {
        return std::clamp(past, 0.0, std::max(spare, 0.0));
    };
    const qreal left = inward(x + width - (inkRoom.right() + 1), x - inkRoom.left());
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text());
    const qreal baseline = top + line.ascent();
    const qreal lift = inward(baseline + ink.bottom() - (inkRoom.bottom() + 1),
                              baseline + ink.top() - inkRoom.top());
    layout.setPosition(QPointF(x - left, top - lift));
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (singleBorder_) {
        DrawClassicEdge(painter, EdgeKind::Bevel, rect(), this, palette(),
                        {{QPalette::Dark, QPalette::Light},
                         {QPalette::Shadow, QPalette::Midlight},
                         {QPalette::Light, QPalette::Dark}},
                        {QPalette::Button});
    } else {
        DrawClassicEdge(painter, EdgeKind::Bevel, rect(), this, palette(),
                        {{QPalette::Light, QPalette::Dark}}, {QPalette::Button});
    }
    if (text().isEmpty()) {
        return;
    }
    QTextLayout layout;
    LayOutCaption(layout, painter.device()->devicePixelRatio());
    QList<QTextLayout::FormatRange> selection;
    if (hasSelectedText()) {
        QTextLayout::FormatRange range;
        range.start = selectionStart();
        range.length = static_cast<int>(selectedText().size());
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selection << range;
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    layout.draw(&painter, QPointF(), selection);
}

// QLabel keeps the selection: it gives the panel click focus only, so that Tab passes it by,
// copies and selects all with the keys, and drops the selection with a new caption or when the
// focus goes, but not for the context menu or another window. The mouse is the panel's own: Qt
// would hit-test and draw the selection in the label's own font where QLabel lays the caption out,
// not in the fitted font where the panel draws it.
void TPanel::SetSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    if (selectable) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
    }
}

void TPanel::Select(qsizetype anchor, qsizetype cursor) {
    setSelection(static_cast<int>(qMin(anchor, cursor)), static_cast<int>(qAbs(cursor - anchor)));
    update();
}

void TPanel::SelectAll() {
    Select(0, text().size());
}

qsizetype TPanel::PositionAt(qreal x) const {
    QTextLayout layout;
    LayOutCaption(layout, devicePixelRatioF());
    if (layout.lineCount() == 0) {
        return 0;
    }
    return layout.lineAt(0).xToCursor(x - layout.position().x());
}

// QLabel's own menu is private, worded in the rich text's context rather than the entries', and
// carries icons that the entries' own do not.
QMenu* TPanel::CreateContextMenu() {
    auto* menu = new QMenu(this);
    QAction* copy = AddAction(*menu, "&Copy", QKeySequence::Copy);
    copy->setEnabled(hasSelectedText());
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(selectedText()); });
    menu->addSeparator();
    QAction* all = AddAction(*menu, "Select All", QKeySequence::SelectAll);
    all->setEnabled(!text().isEmpty());
    connect(all, &QAction::triggered, this, [this] { SelectAll(); });
    return menu;
}

// The mouse selects with the left button: the one pressed, released or double-clicked, or held
// while it moves.
bool TPanel::Selects(const QMouseEvent& event) const {
    const bool left = event.type() == QEvent::MouseMove ? (event.buttons() & Qt::LeftButton) != 0
                                                        : event.button() == Qt::LeftButton;
    return (textInteractionFlags() & Qt::TextSelectableByMouse) && left;
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    if (!Selects(*event)) {
        QLabel::mousePressEvent(event);
        return;
    }
    anchor_ = PositionAt(event->position().x());
    Select(anchor_, anchor_);
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!Selects(*event)) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // The anchor stays where the press put it; only the cursor follows the mouse, in either
    // direction.
    Select(anchor_, PositionAt(event->position().x()));
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (!Selects(*event)) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // After a plain click nothing is selected, so this leaves the desktop's selection alone.
    ShareSelection();
}

// An amount is one word: a double click takes all of it, separators and sign included, where Qt's
// would take the digits between two separators.
void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!Selects(*event)) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    SelectAll();
    ShareSelection();
}

// What the mouse selects is also the desktop's selection, for a middle click elsewhere.
void TPanel::ShareSelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void TPanel::contextMenuEvent(QContextMenuEvent* event) {
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TPanel::MakeLiveRegion() {
    InstallInterfaces();
    liveRegion_ = true;
}

void TPanel::MakeGroup() {
    InstallInterfaces();
    group_ = true;
}

// Shown again, the notification is presented again: Qt 6.4 has no other way to have a screen
// reader speak a change away from the focus.
void TPanel::Announce() {
    // The event can live on the stack because updateAccessibility is done with it on return.
    if (liveRegion_ && isVisible()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}
