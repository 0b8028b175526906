#pragma once

#include <QFont>
#include <QLabel>

// The largest size of `font`, no larger than it, in which `text` fits `width` pixels.
QFont FittingFont(const QFont& font, const QString& text, int width);

// A caption on its parent's colour, top left, never wrapped.
class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // How far the caption is drawn above the top: 0 unless its ink would pass the bottom.
    int Lift() const;
};
