#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>

// The stored form of the fare window: window settings and one row per control. Nothing else
// describes the window; TForm1 builds itself from these tables.

enum class ControlClass { Panel, Label, Edit, BitBtn };

// Fonts of the form: the window's own (12 px) or the large one (33 px) of the captions and texts.
enum class ControlFont { Window, Large };

enum class ButtonKind { None, Custom, Ok, Close };

// Controls in their field order.
enum class ControlId {
    Panel1,
    Label1,
    Label2,
    Panel2,
    Panel3,
    Label3,
    Label4,
    Edit1,
    Edit2,
    Label5,
    Label6,
    Panel4,
    Label7,
    Panel5,
    Label8,
    BitBtn1,
    BitBtn2,
    BitBtn3
};
inline constexpr std::size_t ControlCount = 18;

// The window itself as a parent.
inline constexpr ControlId NoParent = static_cast<ControlId>(ControlCount);

struct ControlRow {
    ControlId id;
    const char* name;
    ControlClass cls;
    ControlId parent;
    QRect geometry;   // relative to the parent
    const char* text; // UTF-8; for buttons the caption their kind shows
    ControlFont font;
    Qt::Alignment alignment; // panels' caption
    bool singleBorder;
    ButtonKind kind;
    int tabOrder; // within the parent; -1 for controls that take no focus
    // For screen readers; null where Qt's own is right. A display keeps its text as the name, as a
    // label does, so its caption goes into the description.
    const char* accessibleName;
    const char* accessibleDescription;
};

struct WindowSettings {
    const char* caption;
    QSize clientSize;
    int fontPixelHeight;
    int largeFontPixelHeight;
};

inline constexpr WindowSettings Form1Window{"Form1", {520, 381}, 12, 33};

extern const std::array<ControlRow, ControlCount> Form1Controls;
