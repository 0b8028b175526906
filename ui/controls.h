#pragma once

#include "ui/blink_looks.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

struct GlyphData;
class QMenu;
class QTextLayout;

// A panel: a raised one-pixel bevel on the button face with its caption on one line, centred
// vertically. Built on QLabel so that screen readers get the caption as the accessible name,
// exactly as for a label; it paints itself.
class TPanel : public QLabel {
public:
    explicit TPanel(QWidget* parent = nullptr);

    // Adds the sunken 3-D edge around the panel.
    void SetSingleBorder(bool single);

    // Where the caption may be drawn: inside the edge and the bevel.
    QRect CaptionRect() const;
    // The font the caption is drawn in: the panel's own, or a smaller size of it when the caption
    // would not fit, so that no digit of an amount is ever cut off.
    QFont CaptionFont() const;

    // Lets the user select the caption with the mouse (a drag, or a double click for all of it)
    // and copy it with Ctrl+C or the context menu. A click gives the panel the keyboard focus
    // that copying needs; Tab never stops on it, and keys it does not use go to the window.
    void SetSelectable(bool selectable);
    // The selected part of the caption, exactly as shown; empty when nothing is selected.
    QString SelectedText() const;
    void SelectAll();
    // The context menu of a selectable panel: コピー and すべてを選択, in Qt's words for the
    // desktop's language. The caller owns it.
    QMenu* CreateContextMenu();

    // Makes the panel a live region for screen readers, before it is first shown: Announce then
    // has them present what the panel holds, its captions and displays in reading order, without
    // the keyboard focus moving. A hidden panel announces nothing.
    void MakeLiveRegion();
    bool IsLiveRegion() const { return liveRegion_; }
    void Announce();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Lays the caption out on one line where it is drawn; a click and the drawing share it.
    void LayOutCaption(QTextLayout& layout) const;
    qsizetype PositionAt(qreal x) const;
    bool HasSelection() const;
    void Select(qsizetype anchor, qsizetype cursor);
    void Copy() const;
    void ShareSelection() const;

    bool singleBorder_ = false;
    bool selectable_ = false;
    bool liveRegion_ = false;
    // The selection runs from the anchor to the cursor, in characters of the caption it was made
    // on; a new caption leaves nothing selected.
    qsizetype anchor_ = 0;
    qsizetype cursor_ = 0;
    QString selectedCaption_;
};

// The largest size of `font`, no larger than it, in which `text` fits `width` pixels.
QFont FittingFont(const QFont& font, const QString& text, int width);

// A caption on its parent's colour, top left, never wrapped.
class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent = nullptr);
};

// True for Return or keypad Enter, whatever is held with it.
bool IsEnter(const QKeyEvent& event);

// True for Enter with no modifier held but the keypad's: the only Enter that presses a button.
bool IsPlainEnter(const QKeyEvent& event);

// The modifiers that decide where a key goes: with Ctrl or Meta held it is a command, never a
// character or an access key; with Alt held (and no command modifier) a character is an access key.
struct HeldModifiers {
    bool command;
    bool alt;
};
HeldModifiers Held(const QKeyEvent& event);

// True for a character typed with Alt held (Shift aside, no Ctrl): such a character belongs to the
// window's access keys, never to the text.
bool IsAltCharacter(const QKeyEvent& event);

// The key marked with '&' in a button's caption, Qt::Key_unknown when none is.
Qt::Key AccessKey(const QPushButton& button);

// True while a modal box blocks the window of `widget`. The keyboard and the mouse cannot reach
// the window then; its buttons' presses and its entries' edits from assistive technology are
// refused too.
bool BlockedByModal(const QWidget& widget);

// A single-line entry with no length limit. Focus that arrives by the keyboard selects the whole
// text; a click places the cursor. A text that is set, pasted, dropped or committed ends at its
// first zero character, so what the entry shows is all that is read from it. Characters typed
// with Alt held are left to the window. Assistive technology reads it as Qt's own entry, but can
// change neither its text nor its cursor while a modal box blocks its window.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr);

    // How many blinks were shown from the kept looks, without Qt's own blink and painting.
    int BlinksFromLooks() const { return blinksFromLooks_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Each blink of the cursor repaints only its rectangle, but Qt's blink measures the cursor's
    // place in the whole text and its painting measures the whole text, which a text of millions
    // of characters turns into a busy core. So the two looks of the entry that blinking
    // alternates, as Qt paints them, are kept until anything about the entry changes, and once
    // both are kept a blink shows the other one without Qt.
    void KeepLook();

    BlinkLooks looks_;
    // Qt's line control inside the entry, which owns the blink timer.
    QObject* lineControl_ = nullptr;
    bool paintingLook_ = false;
    int blinksFromLooks_ = 0;
};

// The classic look of the window's controls. On a dark button face, where the usual black and dark
// grey lines would hardly show, the default frame is drawn in the button text's colour and the
// bevels in colours that stand out from the face and the window.
class TClassicStyle : public QProxyStyle {
public:
    // Takes `classic`, the classic style itself.
    explicit TClassicStyle(QStyle* classic);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // A button's icon lands on whole device pixels, as its pixmap is: the classic style would
    // stretch it over a whole number of logical pixels, which at a fractional device pixel ratio
    // resamples it and blurs pixel art.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// A push button with a glyph left of its caption, centred together, 4 pixels apart. On a dark
// button face the glyph's black strokes are drawn in the button text's colour.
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
