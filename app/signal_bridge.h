#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread. The handler only writes a
// byte to a socket pair; a QSocketNotifier on the other end emits Received from the event loop.
// One instance per process.
class SignalBridge : public QObject {
    Q_OBJECT

public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

signals:
    void Received();

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
};
