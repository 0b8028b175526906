#include "ui/label.h"

#include "ui/accessible_interfaces.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

QFont FittingFont(const QFont& font, const QString& text, int width) {
    QFont fitting = font;
    int pixelSize = font.pixelSize();
    while (pixelSize > 1 && QFontMetrics(fitting).horizontalAdvance(text) > width) {
        fitting.setPixelSize(--pixelSize);
    }
    return fitting;
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    InstallInterfaces();
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setFocusPolicy(Qt::NoFocus);
}

// The labels are as high as their font's size, which leaves room below the baseline for the
// usual Japanese fonts but not for one whose ascent is taller than its size, such as Noto Sans
// CJK's (1.16 em): the line is lifted by what would be cut off, never past the ink's top.
int TLabel::Lift() const {
    const QFontMetrics metrics(font());
    const QRect ink = metrics.tightBoundingRect(text());
    const int baseline = contentsRect().top() + metrics.ascent();
    const int below = baseline + ink.bottom() - (height() - 1);
    return std::clamp(below, 0, std::max(baseline + ink.top(), 0));
}

void TLabel::paintEvent(QPaintEvent* event) {
    const int lift = Lift();
    if (lift == 0) {
        QLabel::paintEvent(event);
        return;
    }
    // The text is clipped to the rectangle it is drawn in, so that moves up, not the painter.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect().adjusted(0, -lift, 0, 0),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), text(), foregroundRole());
}
