#pragma once

#include <QFont>
#include <QLabel>

class QMenu;
class QTextLayout;

// A panel: a raised one-pixel bevel on the button face with its caption on one line, centred
// vertically. Built on QLabel so that screen readers get the caption as the accessible name,
// exactly as for a label; it paints itself.
class TPanel : public QLabel {
public:
    explicit TPanel(QWidget* parent = nullptr);

    // A new caption leaves nothing selected. QLabel would keep the old caption's selection until
    // it next lays the caption out, which it never does for a panel that draws its caption itself.
    void setText(const QString& text);

    // Adds the sunken 3-D edge around the panel.
    void SetSingleBorder(bool single);

    // Where the caption is laid out: inside the edge and the bevel.
    QRect CaptionRect() const;
    // Where its ink may lie at a device pixel ratio of `ratio`: inside the edge's and the bevel's
    // lines as drawn there, each the ratio rounded wide.
    QRect InkRect(qreal ratio) const;
    // The font the caption is drawn in, at the panel's device pixel ratio or at `ratio`: the
    // panel's own, or a smaller size of it when the caption would not fit, so that no digit of an
    // amount is ever cut off.
    QFont CaptionFont() const;
    QFont CaptionFont(qreal ratio) const;

    // Lets the user select the caption with the mouse (a drag, or a double click for all of it)
    // and copy it with Ctrl+C or the context menu. A click gives the panel the keyboard focus
    // that copying needs; Tab never stops on it, and keys it does not use go to the window.
    void SetSelectable(bool selectable);
    // Selects the whole caption. QLabel's selectedText() is what is selected, exactly as shown.
    void SelectAll();
    // The context menu of a selectable panel: コピー and すべてを選択, in Qt's words for the
    // desktop's language. The caller owns it.
    QMenu* CreateContextMenu();

    // Makes the panel a live region for screen readers, before it is first shown: Announce then
    // has them present what the panel holds, its captions and displays in reading order, without
    // the keyboard focus moving. A hidden panel announces nothing.
    void MakeLiveRegion();
    bool IsLiveRegion() const { return liveRegion_; }
    // Makes the panel, before it is first shown, a group of the controls on it for screen readers
    // rather than a text: Qt presents a label as read-only, and screen readers that present a
    // control with its containers would call the entries on it read-only.
    void MakeGroup();
    bool IsGroup() const { return group_; }
    void Announce();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Lays the caption out on one line where it is drawn; a click and the drawing share it.
    void LayOutCaption(QTextLayout& layout, qreal ratio) const;
    bool Selects(const QMouseEvent& event) const;
    qsizetype PositionAt(qreal x) const;
    void Select(qsizetype anchor, qsizetype cursor);
    void ShareSelection() const;

    bool singleBorder_ = false;
    bool liveRegion_ = false;
    bool group_ = false;
    // Where the mouse's selection started, in characters of the caption.
    qsizetype anchor_ = 0;
};
