#include "app/application.h"
#include "app/signal_bridge.h"
#include "ui/form1.h"

#include <memory>

int main(int argc, char** argv) {
    CatchTerminationSignals();
    TApplication app(argc, argv);
    return app.Run([] { return std::make_unique<TForm1>(); });
}
