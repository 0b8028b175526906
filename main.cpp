#include "app/application.h"
#include "app/exit_deadline.h"
#include "app/platform_start.h"
#include "app/silent_buses.h"
#include "app/standard_streams.h"
#include "app/termination_signals.h"
#include "ui/form1.h"

#include <memory>

// The start-up, in the order that each step needs.
int main(int argc, char** argv) {
    // First: a descriptor opened while a standard stream is closed would take its number.
    OpenClosedStandardStreams();
    // Before any diagnostic: stderr may be a pipe whose reader has gone.
    IgnoreBrokenPipes();
    // Before the signal handlers, which start it: a start-up stuck after a signal still ends.
    PrepareExitDeadline();
    // Before the bus probes, which may take half a second: the signals end the program with 0.
    TerminationSignals termination;
    // Before the application object, whose accessibility bridge would wait for a silent bus.
    LeaveOutSilentBuses();
    // Just before the display is opened: without one, a line says why, and the exit code is 1.
    PlatformStart platformStart;
    // Opens the display, then lets the held messages go and watches the signals.
    TApplication app(argc, argv, termination, platformStart);
    return app.Run([] { return std::make_unique<TForm1>(); });
}
