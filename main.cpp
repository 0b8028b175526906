#include "app/application.h"
#include "app/stand_in_form.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    return application.Run([] { return std::make_unique<StandInForm>(); });
}
