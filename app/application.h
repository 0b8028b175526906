#pragma once

#include "app/silent_buses.h"

#include <QApplication>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <memory>

class Exception;
class PlatformStart;
class TerminationSignals;

// A form of the application: a top-level window whose create handler runs once it and all its
// controls exist, before it is first shown.
class TForm : public QWidget {
public:
    using QWidget::QWidget;

    virtual void FormCreate() {}
};

// Builds the main form; may throw an Exception when it cannot be built.
using FormFactory = std::function<std::unique_ptr<TForm>()>;

// The application object: silent buses left out, title, start-up, the dispatch that reports escaped
// exceptions, the reaction to locale changes and to termination signals. Once its base has opened
// the display, it lets the messages that `platformStart` held go and watches `termination`: a
// signal then closes open boxes as cancelled and the windows, ends every event loop, and Run
// returns 0. It reads the locale's digit-group separator, derives the title, which also names the
// application (the X window class), and loads Qt's Japanese texts; the main window keeps its own
// caption.
class TApplication : private SilentBusesLeftOut, public QApplication {
public:
    TApplication(int& argc, char** argv, TerminationSignals& termination,
                 PlatformStart& platformStart);
    ~TApplication() override;

    // The one application object, never null: called while none exists, it says so on stderr and
    // aborts.
    static TApplication* Instance();

    // Puts Qt's Japanese catalogue (qtbase_ja) from `directory` in place of any loaded before, so
    // that Qt's own texts, such as the entries' context menu, are Japanese whatever the
    // desktop's language. Without the catalogue there, Qt's English texts stay; returns false.
    bool LoadQtTexts(const QString& directory);

    // Creates the main form, runs its FormCreate, shows it and runs the loop until it is closed.
    // An Exception from creating or first showing the form is shown in the error box and ends
    // the start; one from FormCreate is shown and the start goes on. Always returns 0.
    int Run(const FormFactory& createForm);

    // Runs one event handler. An Exception escaping it is shown in the error box and the loop
    // goes on; nothing of it reaches Qt's frames.
    void Dispatch(const std::function<void()>& handler);

    // Last-resort net: an Exception that an event handler lets escape past Dispatch is shown in
    // the error box and the event counts as handled.
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    // LocaleChange reads the digit-group separator again.
    bool event(QEvent* event) override;

private:
    friend const QString& ApplicationTitle();

    TerminationSignals& termination_;
    // Derived once, from the executable's path; the application name is set from it.
    const QString title_;
    QTranslator qtTexts_;
};

// The title the application object derived: the caption of both boxes.
const QString& ApplicationTitle();
