#pragma once

#include "app/application.h"
#include "fare/fare_calculation.h"
#include "ui/bitbtn.h"
#include "ui/edit.h"
#include "ui/form1_layout.h"
#include "ui/key_rules.h"
#include "ui/label.h"
#include "ui/panel_label.h"

#include <array>

// The class of the controls a row of the stored form builds.
template <ControlClass> struct ControlClassType;
template <> struct ControlClassType<ControlClass::Panel> { using type = TPanel; };
template <> struct ControlClassType<ControlClass::Label> { using type = TLabel; };
template <> struct ControlClassType<ControlClass::Edit> { using type = TEdit; };
template <> struct ControlClassType<ControlClass::BitBtn> { using type = TBitBtn; };
template <ControlClass cls> using ControlType = typename ControlClassType<cls>::type;

// The window with its settings and every control of the stored form built. As a base, it is
// complete before any member of the fare window is initialised.
class BuiltForm1 : public TForm {
public:
    explicit BuiltForm1(QWidget* parent);

    // The control built for a row of the stored form.
    QWidget* Control(ControlId id) const { return controls_[RowIndex(id)]; }

protected:
    // The built control of a row, as the class its row names.
    template <ControlId id> ControlType<RowOf(id).cls>* Built() const {
        return static_cast<ControlType<RowOf(id).cls>*>(Control(id));
    }

private:
    std::array<QWidget*, ControlCount> controls_{};
};

// The fare window. Its controls come from the stored form (form1_layout); it shows the fare
// operations' texts through IFareView and forwards its events to them. Each of its fields reads
// only what the base built, so their order is free.
class TForm1 : public BuiltForm1, public IFareView {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Fields of the stored form, in its order.
    TPanel* const Panel1 = Built<ControlId::Panel1>();
    TLabel* const Label1 = Built<ControlId::Label1>();
    TLabel* const Label2 = Built<ControlId::Label2>();
    TPanel* const Panel2 = Built<ControlId::Panel2>();
    TPanel* const Panel3 = Built<ControlId::Panel3>();
    TLabel* const Label3 = Built<ControlId::Label3>();
    TLabel* const Label4 = Built<ControlId::Label4>();
    TEdit* const Edit1 = Built<ControlId::Edit1>();
    TEdit* const Edit2 = Built<ControlId::Edit2>();
    TLabel* const Label5 = Built<ControlId::Label5>();
    TLabel* const Label6 = Built<ControlId::Label6>();
    TPanel* const Panel4 = Built<ControlId::Panel4>();
    TLabel* const Label7 = Built<ControlId::Label7>();
    TPanel* const Panel5 = Built<ControlId::Panel5>();
    TLabel* const Label8 = Built<ControlId::Label8>();
    TBitBtn* const BitBtn1 = Built<ControlId::BitBtn1>();
    TBitBtn* const BitBtn2 = Built<ControlId::BitBtn2>();
    TBitBtn* const BitBtn3 = Built<ControlId::BitBtn3>();

private:
    // The buttons, for what they all share: the focus and the default frame.
    const std::array<TBitBtn*, 3> buttons_{Built<ControlId::BitBtn1>(), Built<ControlId::BitBtn2>(),
                                           Built<ControlId::BitBtn3>()};
    // The letter marked in Close's caption, which is the one place that names it.
    const Qt::Key closeKey_ = AccessKey(*Built<ControlId::BitBtn3>());

public:
    // Handlers: each forwards to the fare operations and catches nothing. They run through the
    // application's dispatch (clicks) or start-up (FormCreate), which show an escaped Exception.
    void FormCreate() override; // clears the entries, then shows the prices
    void BitBtn1Click();        // clears the entries
    void BitBtn2Click();        // calculates the total

    std::string GeneralCountText() const override;
    void SetGeneralCountText(std::string_view text) override;
    std::string StudentCountText() const override;
    void SetStudentCountText(std::string_view text) override;
    void SetTotalText(std::string_view text) override;
    void SetGeneralPriceText(std::string_view text) override;
    void SetStudentPriceText(std::string_view text) override;
    void ShowNotice(std::string_view text) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateDefaultButton(QWidget* focused);
    TBitBtn* FocusedButton() const;

    QMetaObject::Connection focusTracking_;
};
