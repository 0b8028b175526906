#include "ui/form1_layout.h"

namespace {

using enum ControlId;
using enum ControlClass;
using enum ControlFont;

constexpr Qt::Alignment Centre = Qt::AlignHCenter;
constexpr Qt::Alignment Right = Qt::AlignRight;

} // namespace

// clang-format off
const std::array<ControlRow, ControlCount> Form1Controls = {{
    // id     name      class   parent    left top  w    h     text          font    align   single  kind                tab a11y name, description
    {Panel1,  "Panel1", Panel,  NoParent, {16, 16, 473, 169},  "",           Window, Centre, false, ButtonKind::None,    0, nullptr, nullptr},
    {Label1,  "Label1", Label,  Panel1,   {24, 32, 66, 33},    "一般",       Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {Label2,  "Label2", Label,  Panel1,   {24, 88, 66, 33},    "学生",       Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {Panel2,  "Panel2", Panel,  Panel1,   {96, 80, 121, 41},   "Panel2",     Large,  Right,  false, ButtonKind::None,    0, nullptr, "学生 料金"},
    {Panel3,  "Panel3", Panel,  Panel1,   {96, 33, 121, 41},   "Panel3",     Large,  Right,  false, ButtonKind::None,    1, nullptr, "一般 料金"},
    {Label3,  "Label3", Label,  Panel1,   {224, 32, 33, 33},   "円",         Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {Label4,  "Label4", Label,  Panel1,   {224, 88, 33, 33},   "円",         Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {Edit1,   "Edit1",  Edit,   Panel1,   {272, 24, 121, 41},  "Edit1",      Large,  {},     false, ButtonKind::None,    2, "一般 枚数", nullptr},
    {Edit2,   "Edit2",  Edit,   Panel1,   {272, 80, 121, 41},  "Edit2",      Large,  {},     false, ButtonKind::None,    3, "学生 枚数", nullptr},
    {Label5,  "Label5", Label,  Panel1,   {400, 24, 33, 33},   "枚",         Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {Label6,  "Label6", Label,  Panel1,   {400, 80, 33, 33},   "枚",         Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {Panel4,  "Panel4", Panel,  NoParent, {48, 208, 273, 145}, "",           Window, Centre, false, ButtonKind::None,    1, nullptr, nullptr},
    {Label7,  "Label7", Label,  Panel4,   {24, 16, 132, 33},   "合計料金",   Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {Panel5,  "Panel5", Panel,  Panel4,   {32, 72, 145, 41},   "abcd",       Large,  Right,  true,  ButtonKind::None,    0, nullptr, "合計料金"},
    {Label8,  "Label8", Label,  Panel4,   {184, 80, 33, 33},   "円",         Large,  {},     false, ButtonKind::None,   -1, nullptr, nullptr},
    {BitBtn1, "BitBtn1", BitBtn, NoParent, {360, 216, 105, 41}, "クリア",    Window, {},     false, ButtonKind::Custom,  2, nullptr, nullptr},
    {BitBtn2, "BitBtn2", BitBtn, NoParent, {360, 264, 105, 41}, "OK",        Window, {},     false, ButtonKind::Ok,      3, nullptr, nullptr},
    {BitBtn3, "BitBtn3", BitBtn, NoParent, {360, 312, 105, 41}, "閉じる(&C)", Window, {},    false, ButtonKind::Close,   4, nullptr, nullptr},
}};
// clang-format on
