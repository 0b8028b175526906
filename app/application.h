#pragma once

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

class Exception;

// A form of the application: a top-level window whose create handler runs once it and all its
// controls exist, before it is first shown.
class TForm : public QWidget {
public:
    using QWidget::QWidget;

    virtual void FormCreate() {}
};

// Builds the main form; may throw an Exception when it cannot be built.
using FormFactory = std::function<std::unique_ptr<TForm>()>;

// The application object: title, start-up, the dispatch that reports escaped exceptions, the
// reaction to locale changes and to termination signals.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* Instance();

    // Caption of both boxes; derived once from the executable's path.
    const QString& Title() const;

    // Creates the main form, shows it and runs the loop until it is closed. Always returns 0.
    int Run(const FormFactory& createForm);

    // Runs one event handler. An Exception escaping it is shown in the error box and the loop
    // goes on; nothing of it reaches Qt's frames.
    void Dispatch(const std::function<void()>& handler);

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    QString title_;
};

// Shorthand for TApplication::Instance()->Title().
const QString& ApplicationTitle();
