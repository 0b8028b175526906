#pragma once

#include "app/application.h"
#include "app/platform_start.h"
#include "app/termination_signals.h"
#include "fare/amount_format.h"

#include <QTest>

// Runs the test object `Test` on kippu's own application object, whose dispatch the window's
// buttons go through. Closing a window under test does not end the run. Amounts are read with the
// comma, whatever the test machine's locale says.
template <typename Test> int RunOnApplication(int argc, char** argv) {
    TerminationSignals termination;
    PlatformStart platformStart;
    TApplication app(argc, argv, termination, platformStart);
    app.setQuitOnLastWindowClosed(false);
    SetGroupSeparator(',');
    Test test;
    return QTest::qExec(&test, argc, argv);
}
