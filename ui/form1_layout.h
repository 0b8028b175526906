#pragma once

#include "ui/glyphs.h"

#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

// The stored form of the fare window: window settings and one row per control. Nothing else
// describes the window; TForm1 builds itself from these tables, and its fields take their classes
// from them.

enum class ControlClass { Panel, Label, Edit, BitBtn };

// Fonts of the form: the window's own (12 px) or the large one (33 px) of the captions and texts.
enum class ControlFont { Window, Large };

// What a panel offers besides showing its caption.
enum class PanelUse {
    Plain,
    Copyable, // its caption can be selected with the mouse and copied
    Live,     // announced to screen readers, with all it holds, when the window changes it
};

// Controls in their field order; a row's id is its index in Form1Controls.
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

// The window itself as a parent.
inline constexpr std::optional<ControlId> NoParent = std::nullopt;

struct ControlRow {
    ControlId id;
    const char* name;
    ControlClass cls;
    std::optional<ControlId> parent;
    QRect geometry;   // relative to the parent
    const char* text; // UTF-8; for buttons the caption their kind shows
    ControlFont font;
    Qt::Alignment alignment; // panels' caption
    bool singleBorder;
    PanelUse use;
    const GlyphData* glyph; // buttons: the one their kind gives, or their stored one
    int tabOrder;           // within the parent; -1 for controls that take no focus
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

// The rows name their ids, classes, fonts and panel uses unqualified.
namespace stored_form {

using enum ControlId;
using enum ControlClass;
using enum ControlFont;
using enum PanelUse;

inline constexpr Qt::Alignment Centre = Qt::AlignHCenter;
inline constexpr Qt::Alignment Right = Qt::AlignRight;

// clang-format off
inline constexpr std::array Form1Controls = std::to_array<ControlRow>({
    // id     name      class   parent    left top  w    h     text          font    align   single  use       glyph          tab a11y name, description
    {Panel1,  "Panel1", Panel,  NoParent, {16, 16, 473, 169},  "",           Window, Centre, false, Plain,    nullptr,        0, nullptr, nullptr},
    {Label1,  "Label1", Label,  Panel1,   {24, 32, 66, 33},    "一般",       Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {Label2,  "Label2", Label,  Panel1,   {24, 88, 66, 33},    "学生",       Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {Panel2,  "Panel2", Panel,  Panel1,   {96, 80, 121, 41},   "Panel2",     Large,  Right,  false, Plain,    nullptr,        0, nullptr, "学生 料金"},
    {Panel3,  "Panel3", Panel,  Panel1,   {96, 33, 121, 41},   "Panel3",     Large,  Right,  false, Plain,    nullptr,        1, nullptr, "一般 料金"},
    {Label3,  "Label3", Label,  Panel1,   {224, 32, 33, 33},   "円",         Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {Label4,  "Label4", Label,  Panel1,   {224, 88, 33, 33},   "円",         Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {Edit1,   "Edit1",  Edit,   Panel1,   {272, 24, 121, 41},  "Edit1",      Large,  {},     false, Plain,    nullptr,        2, "一般 枚数", nullptr},
    {Edit2,   "Edit2",  Edit,   Panel1,   {272, 80, 121, 41},  "Edit2",      Large,  {},     false, Plain,    nullptr,        3, "学生 枚数", nullptr},
    {Label5,  "Label5", Label,  Panel1,   {400, 24, 33, 33},   "枚",         Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {Label6,  "Label6", Label,  Panel1,   {400, 80, 33, 33},   "枚",         Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {Panel4,  "Panel4", Panel,  NoParent, {48, 208, 273, 145}, "",           Window, Centre, false, Live,     nullptr,        1, nullptr, nullptr},
    {Label7,  "Label7", Label,  Panel4,   {24, 16, 132, 33},   "合計料金",   Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {Panel5,  "Panel5", Panel,  Panel4,   {32, 72, 145, 41},   "abcd",       Large,  Right,  true,  Copyable, nullptr,        0, nullptr, "合計料金"},
    {Label8,  "Label8", Label,  Panel4,   {184, 80, 33, 33},   "円",         Large,  {},     false, Plain,    nullptr,       -1, nullptr, nullptr},
    {BitBtn1, "BitBtn1", BitBtn, NoParent, {360, 216, 105, 41}, "クリア",    Window, {},     false, Plain,    &BitBtn1Glyph,  2, nullptr, nullptr},
    {BitBtn2, "BitBtn2", BitBtn, NoParent, {360, 264, 105, 41}, "OK",        Window, {},     false, Plain,    &OkGlyph,       3, nullptr, nullptr},
    {BitBtn3, "BitBtn3", BitBtn, NoParent, {360, 312, 105, 41}, "閉じる(&C)", Window, {},    false, Plain,    &CloseGlyph,    4, nullptr, nullptr},
});
// clang-format on

} // namespace stored_form

using stored_form::Form1Controls;
inline constexpr std::size_t ControlCount = Form1Controls.size();

constexpr std::size_t RowIndex(ControlId id) {
    return static_cast<std::size_t>(id);
}

// Row i has id i, so that an id finds its row and its built control by index.
constexpr bool IdsAreRowIndices(std::span<const ControlRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (RowIndex(rows[i].id) != i) {
            return false;
        }
    }
    return true;
}

// Every parent comes before its children: the window builds the rows in order, and a child
// whose parent does not exist yet would become a window of its own.
constexpr bool ParentsPrecedeChildren(std::span<const ControlRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].parent && RowIndex(*rows[i].parent) >= i) {
            return false;
        }
    }
    return true;
}

// No two children of one parent share a tab order; controls that take no focus have none.
constexpr bool TabOrdersUniqueWithinParent(std::span<const ControlRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[i].tabOrder >= 0 && rows[i].tabOrder == rows[j].tabOrder &&
                rows[i].parent == rows[j].parent) {
                return false;
            }
        }
    }
    return true;
}

constexpr const ControlRow& RowOf(ControlId id) {
    return Form1Controls[RowIndex(id)];
}
