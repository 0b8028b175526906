/*
 * Runs the fare window's operations purely through IFareView, keeping no state between calls. The
 * total is worked out from texts read afresh, and a conversion error passes through to the caller
 * before any total is written.
 */
#include "fare/fare_calculation.h"

namespace {

// Step shared by both entries: an empty entry is 0 and shows it; anything else must convert.
Count ReadCount(const std::string& text, void (IFareView::*write)(std::string_view),
                IFareView& view) {
    if (text.empty()) {
        (view.*write)("0");
        return 0;
    }
    return ConvertCount(text);
}

} // namespace

void ClearEntries(IFareView& view) {
    view.SetGeneralCountText("");
    view.SetStudentCountText("");
    view.SetTotalText("0");
}

void ShowPrices(IFareView& view) {
    view.SetStudentPriceText(FormatAmount(PricePattern, StudentPrice));
    view.SetGeneralPriceText(FormatAmount(PricePattern, GeneralPrice));
}

void CalculateTotal(IFareView& view) {
    const Count general = ReadCount(view.GeneralCountText(), &IFareView::SetGeneralCountText, view);
    const Count student = ReadCount(view.StudentCountText(), &IFareView::SetStudentCountText, view);
    // The prices are 64-bit, so each count is widened before multiplying: 2 general and 3 student
    // tickets give 4000 + 4800 = 8800.
    const Amount total = general * GeneralPrice + student * StudentPrice;
    if (total == 0) {
        view.ShowNotice(ZeroTotalNotice);
    }
    view.SetTotalText(FormatAmount(TotalPattern, total));
}
