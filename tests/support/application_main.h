#pragma once

#include "app/application.h"
#include "app/platform_start.h"
#include "app/termination_signals.h"

#include <QTest>

// Runs the test object `Test` on kippu's own application object, whose dispatch the window's
// buttons go through. Closing a window under test does not end the run.
template <typename Test> int RunOnApplication(int argc, char** argv) {
    TerminationSignals termination;
    PlatformStart platformStart;
    TApplication app(argc, argv, termination, platformStart);
    app.setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
