#include "ui/bitbtn.h"

#include "ui/accessible_interfaces.h"
#include "ui/glyphs.h"
#include "ui/key_rules.h"

#include <QKeyEvent>
#include <QShortcutEvent>

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    InstallInterfaces();
    // Auto-default leaves the one-pixel margin in which the classic style draws the default frame,
    // and makes a focused default button take Enter itself.
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool TBitBtn::event(QEvent* event) {
    // An ambiguous access key goes on to Qt, which moves the focus instead of clicking.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

void TBitBtn::SetGlyph(const GlyphData& glyph) {
    // Only the address is kept, so the glyph data must outlive the button.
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
    // Palette changes can arrive before SetGlyph, while glyph_ is still null.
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
