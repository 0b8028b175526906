#pragma once

#include "fare/amount_format.h"
#include "fare/convert_count.h"

#include <string>
#include <string_view>

// The fare table: yen per ticket.
inline constexpr Amount GeneralPrice = 2'000;
inline constexpr Amount StudentPrice = 1'600;

// Shown instead of a result when the total is zero.
inline constexpr std::string_view ZeroTotalNotice = "枚数を入力してください";

// What the fare operations see of the window. Texts are read and written whole, unaltered.
class IFareView {
public:
    virtual ~IFareView() = default;

    virtual std::string GeneralCountText() const = 0;
    virtual void SetGeneralCountText(std::string_view text) = 0;
    virtual std::string StudentCountText() const = 0;
    virtual void SetStudentCountText(std::string_view text) = 0;
    virtual void SetTotalText(std::string_view text) = 0;
    virtual void SetGeneralPriceText(std::string_view text) = 0;
    virtual void SetStudentPriceText(std::string_view text) = 0;
    // Shows `text` in the application's modal notice box; returns once the user dismissed it.
    virtual void ShowNotice(std::string_view text) = 0;
};

// Empties both count entries and resets the total to "0".
void ClearEntries(IFareView& view);

// Writes the two unit prices, the student price first.
void ShowPrices(IFareView& view);

// Turns the two count texts into the total charge. An empty entry counts 0 and is rewritten "0";
// a zero total shows ZeroTotalNotice before the total is written. Throws EConvertError for an
// invalid count, leaving what the steps before it wrote.
void CalculateTotal(IFareView& view);
