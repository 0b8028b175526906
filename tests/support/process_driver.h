#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <csignal>

// Starting kippu or a probe program and watching it from outside: its environment, what /proc
// shows of it, the lines it writes, how it ended, and a private X server to show it on.

// Guards against a hang only; nothing is measured.
inline constexpr int PatienceMs = 20'000;

inline QProcessEnvironment OffscreenEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

// True once the process has its handler for `signal` in place, as /proc reports it.
inline bool Catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (signal - 1)) & 1U;
        }
    }
    return false;
}

inline QByteArray ProcFile(qint64 pid, const QString& name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The GUI thread waits in the event loop.
inline bool Idle(qint64 pid) {
    return ProcFile(pid, QStringLiteral("wchan")).contains("poll");
}

// Once the process has its handler for `signal` in place and its GUI thread has been seen waiting
// in the event loop; false when not within the patience. Idle comes and goes as events arrive:
// QTRY_VERIFY, which looks again after the condition held, would fail on a busy machine whenever
// an event woke the thread in between.
inline bool WaitUntilIdle(qint64 pid, int signal = SIGTERM) {
    QElapsedTimer waited;
    waited.start();
    while (!(Catches(pid, signal) && Idle(pid))) {
        if (waited.elapsed() > PatienceMs) {
            return false;
        }
        QThread::usleep(1'000);
    }
    return true;
}

inline QString Outcome(const QProcess& program) {
    if (program.exitStatus() != QProcess::NormalExit) {
        return QStringLiteral("killed");
    }
    return QStringLiteral("exit %1").arg(program.exitCode());
}

inline bool WaitForLine(QProcess& process, const QByteArray& line) {
    QByteArray seen;
    while (process.waitForReadyRead(PatienceMs)) {
        seen += process.readAllStandardOutput();
        if (seen.split('\n').contains(line)) {
            return true;
        }
    }
    return false;
}

// Waits until the process has written `text` to stderr.
inline bool WaitForError(QProcess& process, const QByteArray& text) {
    process.setReadChannel(QProcess::StandardError);
    QByteArray seen;
    while (!seen.contains(text) && process.waitForReadyRead(PatienceMs)) {
        seen += process.readAllStandardError();
    }
    return seen.contains(text);
}

// The cases that go beyond the offscreen platform skip, naming the package, where a build has only
// what building needs.
inline bool HasXvfb() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

// A private X server on a free display, for as long as the object lives.
class PrivateXServer {
public:
    PrivateXServer() {
        // Xvfb picks a free display and writes its number to the descriptor given.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("640x480x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (server_.waitForStarted(PatienceMs) && server_.waitForReadyRead(PatienceMs)) {
            display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
        }
    }
    ~PrivateXServer() {
        server_.terminate();
        server_.waitForFinished(PatienceMs);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when the server did not start.
    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// The environment of a start with no display but what `display` and `platform` name, and a
// runtime folder of its own, where a Wayland socket would be; in the C locale unless `locale`
// names another.
inline QProcessEnvironment DisplayEnvironment(const QString& runtime, const QString& platform,
                                              const QString& display, const QString& locale = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (!locale.isEmpty()) {
        environment.insert(QStringLiteral("LC_ALL"), locale);
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    return environment;
}
