#pragma once

#include "app/application.h"

// Placeholder main window until the real one exists: an empty window with the main window's
// caption and client size.
class StandInForm : public TForm {
public:
    StandInForm() {
        setWindowTitle(QStringLiteral("Form1"));
        resize(520, 381);
    }
};
