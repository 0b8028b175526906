#pragma once

#include "app/application.h"

// A bare main window for the application tests: the main window's
// caption and client size, none of its controls.
class StandInForm : public TForm {
public:
    StandInForm() {
        setWindowTitle(QStringLiteral("Form1"));
        resize(520, 381);
    }
};
