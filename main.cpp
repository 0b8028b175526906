#include "app/application.h"
#include "app/platform_start.h"
#include "app/standard_streams.h"
#include "app/termination_signals.h"
#include "ui/form1.h"

#include <memory>

// The start-up. Each step takes what it needs from the steps before it; the streams come first,
// since a descriptor opened while a standard stream is closed would take its number, and stderr
// may be a pipe whose reader has gone.
int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    IgnoreBrokenPipes();
    TerminationSignals termination;
    PlatformStart platformStart;
    // Leaves out silent buses, opens the display, then lets the held messages go and watches the
    // signals.
    TApplication app(argc, argv, termination, platformStart);
    const int exitCode = app.Run([] { return std::make_unique<TForm1>(); });
    termination.BoundTeardown(exitCode);
    return exitCode;
}
