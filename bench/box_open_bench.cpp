// How long the error box takes from the call until it is up and painted, for messages of growing
// length. Run under the offscreen platform: `make bench-boxes`.
#include "app/application.h"
#include "app/boxes.h"
#include "app/message_dialog.h"
#include "fare/exception.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 7;

// Milliseconds from ShowErrorBox until its box has painted once.
double OpenOnce(const std::string& message) {
    QElapsedTimer clock;
    double openedMs = -1;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->repaint();
            openedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            box->close();
        }
    });
    clock.start();
    ShowErrorBox(EConvertError(message));
    return openedMs;
}

} // namespace

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    const std::string kana = "あ"; // three bytes, one character
    for (const int characters : {100, 10'000, 100'000, 1'000'000}) {
        std::string message;
        message.reserve(static_cast<std::size_t>(characters) * kana.size());
        for (int i = 0; i < characters; ++i) {
            message += kana;
        }
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) {
            times.push_back(OpenOnce(message));
        }
        std::sort(times.begin(), times.end());
        std::printf("%9d characters: median %7.1f ms, worst %7.1f ms (%d runs)\n", characters,
                    times[times.size() / 2], times.back(), Runs);
    }
    return 0;
}
