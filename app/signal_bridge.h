#pragma once

#include <QObject>

class QSocketNotifier;

// Makes SIGTERM, SIGINT and SIGHUP end the program normally, with exit code 0, from the moment it
// is called until the process exits: the handler only records the signal and writes a byte to a
// socket pair for the event loop, and stays in place to the end, so a later signal changes
// nothing. Where no event loop has ended the program half a second after the first signal (one
// that never started, or is stuck), the process ends itself with exit code 0. Call it in main once
// the standard streams are open (OpenClosedStandardStreams), before the application object
// connects to the display; calling it again does nothing. Where no socket pair can be made, it says
// so in one line on stderr and leaves the signals' default action.
void CatchTerminationSignals();

// True once one of those signals has arrived. Safe to read on any thread.
bool TerminationSignalReceived();

// Hands the recorded signals to the event loop: Received is emitted on the GUI thread, also for a
// signal that arrived before the bridge existed. Catches the signals itself if main did not.
class SignalBridge : public QObject {
    Q_OBJECT

public:
    explicit SignalBridge(QObject* parent = nullptr);

signals:
    void Received();

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
};
