#pragma once

#include <QPushButton>

struct GlyphData;

// A push button with a glyph left of its caption, centred together, 4 pixels apart, the glyph
// drawn as GlyphIcon draws it for the button's face and caption colours.
class TBitBtn : public QPushButton {
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    void SetGlyph(const GlyphData& glyph);

protected:
    void changeEvent(QEvent* event) override;
    // The access key presses the button at once, like a click, rather than animating it first.
    bool event(QEvent* event) override;
    // Only a plain Enter presses the button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowGlyph();

    const GlyphData* glyph_ = nullptr;
};
