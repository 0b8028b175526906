#include "app/application.h"
#include "ui/form1.h"

#include <memory>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    return app.Run([] { return std::make_unique<TForm1>(); });
}
