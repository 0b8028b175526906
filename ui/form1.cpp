#include "ui/form1.h"

#include "app/boxes.h"
#include "ui/accessible_interfaces.h"
#include "ui/classic_style.h"
#include "ui/fonts.h"
#include "ui/glyphs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A lone surrogate has no UTF-8 form; Qt would write '?' for it, where the entry shows U+FFFD.
// The fare operations quote what the entry shows.
std::string ToUtf8(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (text.at(i).isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text.toUtf8().toStdString();
}

// The row's font and text on `control`. The font goes on first: the text is otherwise laid out in
// the window's font first, for nothing.
template <class Control> Control* Captioned(const ControlRow& row, Control* control) {
    if (row.font == ControlFont::Large) {
        control->setFont(StoredFont(Form1Window.largeFontPixelHeight));
    }
    control->setText(QString::fromUtf8(row.text));
    return control;
}

QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
    switch (row.cls) {
    case ControlClass::Panel: {
        auto* panel = new TPanel(parent);
        panel->setAlignment(row.alignment | Qt::AlignVCenter);
        panel->SetSingleBorder(row.singleBorder);
        // Before anything asks for its screen-reader view: Qt keeps the first one made.
        if (row.use == PanelUse::Live) {
            panel->MakeLiveRegion();
        } else if (std::ranges::any_of(Form1Controls, [&](const ControlRow& other) {
                       return other.parent == row.id;
                   })) {
            panel->MakeGroup();
        }
        panel->SetSelectable(row.use == PanelUse::Copyable);
        return Captioned(row, panel);
    }
    case ControlClass::Label:
        return Captioned(row, new TLabel(parent));
    case ControlClass::Edit:
        return Captioned(row, new TEdit(parent));
    case ControlClass::BitBtn: {
        auto* button = Captioned(row, new TBitBtn(parent));
        button->SetGlyph(*row.glyph);
        return button;
    }
    }
    return nullptr;
}

// The window's own settings. Its font and the classic style that it and its controls are drawn in
// are the application's, so that the boxes look as the window does.
void ApplyWindowSettings(QWidget& form) {
    InstallFontSubstitutes();
    form.setWindowTitle(QString::fromUtf8(Form1Window.caption));
    const QFont font = StoredFont(Form1Window.fontPixelHeight);
    QApplication::setFont(font);
    form.setFont(font);
    form.setBackgroundRole(QPalette::Button);
    form.setAutoFillBackground(true);
    form.resize(Form1Window.clientSize);
    UseClassicStyle();
}

// What a row gives its control whatever the control's class.
void ApplyCommonProperties(const ControlRow& row, QWidget& control) {
    control.setObjectName(QString::fromUtf8(row.name));
    control.setGeometry(row.geometry);
    if (row.accessibleName != nullptr) {
        control.setAccessibleName(QString::fromUtf8(row.accessibleName));
    }
    if (row.accessibleDescription != nullptr) {
        control.setAccessibleDescription(QString::fromUtf8(row.accessibleDescription));
    }
}

// Controls in focus order: depth first, each parent before its children, siblings by tab order.
void AppendInTabOrder(std::optional<ControlId> parent, std::vector<ControlId>& order) {
    std::vector<const ControlRow*> children;
    for (const ControlRow& row : Form1Controls) {
        if (row.parent == parent && row.tabOrder >= 0) {
            children.push_back(&row);
        }
    }
    std::ranges::sort(children, {}, &ControlRow::tabOrder);
    for (const ControlRow* child : children) {
        order.push_back(child->id);
        AppendInTabOrder(child->id, order);
    }
}

// Every control that can take the focus, a click-only one included, takes its place in the
// chain, so that Tab goes on from it to the next tab stop of the list.
void ChainTabOrder(const std::array<QWidget*, ControlCount>& controls) {
    std::vector<ControlId> order;
    AppendInTabOrder(NoParent, order);
    QWidget* previous = nullptr;
    for (const ControlId id : order) {
        QWidget* control = controls[RowIndex(id)];
        if (control->focusPolicy() != Qt::NoFocus) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, control);
            }
            previous = control;
        }
    }
}

} // namespace

TForm1::TForm1(QWidget* parent) : BuiltForm1(parent) {
    // Clicks arrive through Qt's frames, which an exception must never cross. Assistive
    // technology presses buttons that a box keeps the keys and the mouse from; behind a box a
    // press does nothing, so that no handler is entered again before it has finished.
    const auto onClick = [this](TBitBtn* button, const std::function<void()>& handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            if (!BlockedByModal(*this)) {
                TApplication::Instance()->Dispatch(handler);
            }
        });
    };
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(BitBtn2, [this] { BitBtn2Click(); });
    onClick(BitBtn3, [this] { close(); });
    focusTracking_ = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget*, QWidget* now) { UpdateDefaultButton(now); });
    UpdateDefaultButton(Edit1);
    Edit1->setFocus(Qt::OtherFocusReason);
}

// The controls' destruction moves the focus; by then this is no longer a TForm1.
TForm1::~TForm1() {
    disconnect(focusTracking_);
}

// Builds the controls, row by row, each in its parent, on a window that already has its settings.
BuiltForm1::BuiltForm1(QWidget* parent) : TForm(parent) {
    InstallInterfaces();
    ApplyWindowSettings(*this);
    for (const ControlRow& row : Form1Controls) {
        QWidget* parentControl = row.parent ? controls_[RowIndex(*row.parent)] : this;
        QWidget* control = CreateControl(row, parentControl);
        ApplyCommonProperties(row, *control);
        controls_[RowIndex(row.id)] = control;
    }
    ChainTabOrder(controls_);
}

void TForm1::FormCreate() {
    BitBtn1Click();
    ShowPrices(*this);
}

void TForm1::BitBtn1Click() {
    ClearEntries(*this);
}

void TForm1::BitBtn2Click() {
    CalculateTotal(*this);
}

std::string TForm1::GeneralCountText() const {
    return ToUtf8(Edit1->text());
}

void TForm1::SetGeneralCountText(std::string_view text) {
    Edit1->setText(FromUtf8(text));
}

std::string TForm1::StudentCountText() const {
    return ToUtf8(Edit2->text());
}

void TForm1::SetStudentCountText(std::string_view text) {
    Edit2->setText(FromUtf8(text));
}

void TForm1::SetTotalText(std::string_view text) {
    Panel5->setText(FromUtf8(text));
    Panel4->Announce();
}

void TForm1::SetGeneralPriceText(std::string_view text) {
    Panel3->setText(FromUtf8(text));
}

void TForm1::SetStudentPriceText(std::string_view text) {
    Panel2->setText(FromUtf8(text));
}

void TForm1::ShowNotice(std::string_view text) {
    ::ShowNotice(FromUtf8(text));
}

TBitBtn* TForm1::FocusedButton() const {
    const auto focused = std::ranges::find_if(buttons_, &QWidget::hasFocus);
    return focused != buttons_.end() ? *focused : nullptr;
}

// The button that Enter would press carries the default frame: the focused button, or OK while
// an entry has the focus.
void TForm1::UpdateDefaultButton(QWidget* focused) {
    if (focused == nullptr || focused->window() != this) {
        return;
    }
    const auto onButton = std::ranges::find(buttons_, focused);
    TBitBtn* const target = onButton != buttons_.end() ? *onButton : BitBtn2;
    for (TBitBtn* button : buttons_) {
        button->setDefault(button == target);
    }
}

// Qt's default-button handling works only in dialogs; the entries and buttons leave these keys
// unhandled, so they arrive here.
void TForm1::keyPressEvent(QKeyEvent* event) {
    TBitBtn* focusedButton = FocusedButton();
    if (IsPlainEnter(*event)) {
        (focusedButton != nullptr ? focusedButton : BitBtn2)->click();
        return;
    }
    // A character goes to the access keys from a button, and from anywhere when typed with Alt
    // held; the one access key is Close's, in either case (Shift or Caps Lock).
    const HeldModifiers held = Held(*event);
    if (event->key() == closeKey_ && !held.command && (held.alt || focusedButton != nullptr)) {
        BitBtn3->click();
        return;
    }
    if (IsAltCharacter(*event)) {
        return; // no other access key: the character changes nothing
    }
    TForm::keyPressEvent(event);
}

// Qt refuses a window system's close of a window behind a modal box, but the Wayland plugin
// closes the window directly, which would end the program under the box. A close from the
// application itself (a signal, the session's end) closes the box first, so it still goes through.
void TForm1::closeEvent(QCloseEvent* event) {
    if (QApplication::activeModalWidget() != nullptr) {
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}
