#include "app/platform_start.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    QString text;
};

std::mutex held_mutex;
std::vector<HeldMessage> held;
QtMessageHandler previous = nullptr;

QByteArray Describe(const char* variable) {
    const QByteArray value = qgetenv(variable);
    return QByteArray(variable) + (value.isEmpty() ? QByteArray(" unset") : "=" + value);
}

void Hold(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard lock(held_mutex);
        held.push_back({type, text});
        return;
    }
    // Only the platform integration is made fatal here; returning would abort.
    QByteArray line = "kippu: no display to open; kippu looks for one in " +
                      Describe("WAYLAND_DISPLAY") + " (Wayland) and " + Describe("DISPLAY") +
                      " (X11)";
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        line += ", through " + Describe("QT_QPA_PLATFORM");
    }
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

PlatformStart::PlatformStart() {
    previous = qInstallMessageHandler(Hold);
}

PlatformStart::~PlatformStart() {
    Opened();
}

void PlatformStart::Opened() {
    if (previous == nullptr) {
        return;
    }
    const QtMessageHandler handler = previous;
    qInstallMessageHandler(handler);
    previous = nullptr;
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(held_mutex);
        messages.swap(held);
    }
    const QMessageLogContext context;
    for (const HeldMessage& message : messages) {
        handler(message.type, context, message.text);
    }
}
