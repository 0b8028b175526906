#pragma once

#include "app/application.h"
#include "fare/fare_calculation.h"
#include "ui/controls.h"
#include "ui/form1_layout.h"

#include <array>

// The fare window. Its controls come from the stored form (form1_layout); it shows the fare
// operations' texts through IFareView and forwards its events to them.
class TForm1 : public TForm, public IFareView {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Fields of the stored form, in its order.
    TPanel* Panel1;
    TLabel* Label1;
    TLabel* Label2;
    TPanel* Panel2;
    TPanel* Panel3;
    TLabel* Label3;
    TLabel* Label4;
    TEdit* Edit1;
    TEdit* Edit2;
    TLabel* Label5;
    TLabel* Label6;
    TPanel* Panel4;
    TLabel* Label7;
    TPanel* Panel5;
    TLabel* Label8;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;

    // The control built for a row of the stored form.
    QWidget* Control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }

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

private:
    void BuildControls();
    void UpdateDefaultButton(QWidget* focused);
    TBitBtn* FocusedButton() const;

    std::array<QWidget*, ControlCount> controls_{};
    QMetaObject::Connection focusTracking_;
};
