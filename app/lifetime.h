#pragma once

#include "app/platform_start.h"

#include <functional>

class QObject;

// The process around the application object: built in main right after IgnoreBrokenPipes,
// before the application object, and kept to the end of main. From its construction on, SIGTERM,
// SIGINT and SIGHUP end the program normally, with exit code 0: the handler only records the signal
// and wakes the event loop, and stays in place until the process exits, so a later signal changes
// nothing. Where no event loop has ended the program half a second after the first signal (one that
// never started, or is stuck), the process ends itself with exit code 0. Where no socket pair can
// be made, one line on stderr says so and the signals keep their default action. Qt's messages are
// held back from its construction until Opened, or until it ends, and a start-up without a display
// ends as PlatformStart says. One per process.
class Lifetime {
public:
    Lifetime();

    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // True once a termination signal has arrived. Safe to read on any thread.
    bool Ending() const;

    // The application object has opened its display: the held messages go out, and `ended` runs
    // once on the GUI thread as soon as its event loop sees a termination signal, also one that
    // arrived before. The watch on the signals belongs to `application`.
    void Opened(QObject* application, std::function<void()> ended);

private:
    PlatformStart platformStart_;
};
