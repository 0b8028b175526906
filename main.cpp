#include "app/application.h"
#include "app/lifetime.h"
#include "app/silent_buses.h"
#include "app/standard_streams.h"
#include "ui/form1.h"

#include <memory>

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    IgnoreBrokenPipes();
    Lifetime lifetime;
    LeaveOutSilentBuses();
    TApplication app(argc, argv, lifetime);
    return app.Run([] { return std::make_unique<TForm1>(); });
}
