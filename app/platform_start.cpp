#include "app/platform_start.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;

    // The context Qt gave, as far as it is kept: the category, which Qt prints before the text.
    QMessageLogContext Context() const {
        return {nullptr, 0, nullptr, category.isNull() ? nullptr : category.constData()};
    }
};

std::mutex held_mutex;
std::vector<HeldMessage> held;
QtMessageHandler previous = nullptr;

// The text between the first pair of double quotes: the plugin a message names.
QString Quoted(const QString& text) {
    const qsizetype open = text.indexOf(u'"');
    const qsizetype close = text.indexOf(u'"', open + 1);
    return open < 0 || close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

// Why the start-up failed, read from what Qt said on the way. Each platform plugin that could not
// reach its display says so in its own words before Qt gives up; anything else that failed
// (a plugin missing or not loading, any other fatal) is not a missing display.
struct Diagnosis {
    QStringList causes;
    bool displayOnly = true;
};

QString X11Cause(const QString& text) {
    const QString display = text.mid(text.lastIndexOf(u' ') + 1);
    if (!display.isEmpty()) {
        return QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
    }
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
               ? QStringLiteral("DISPLAY and WAYLAND_DISPLAY are unset")
               : QStringLiteral("DISPLAY is unset");
}

QString WaylandCause(const QString& text) {
    // Qt ends the message with the system's reason in parentheses, in the user's language.
    const qsizetype open = text.indexOf(u'(');
    const QString reason = open < 0 ? QString() : text.mid(open + 1).chopped(1);
    // Without WAYLAND_DISPLAY the Wayland library tries wayland-0.
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString where = socket.isEmpty() ? QStringLiteral("wayland-0")
                                           : QStringLiteral("WAYLAND_DISPLAY=%1").arg(socket);
    const QString cause =
        reason == qt_error_string(ECONNREFUSED)
            ? QStringLiteral("the Wayland compositor at %1 refused the connection").arg(where)
            : QStringLiteral("no Wayland compositor answers at %1 (%2)").arg(where, reason);
    return socket.isEmpty() ? QStringLiteral("WAYLAND_DISPLAY is unset and ") + cause : cause;
}

Diagnosis Diagnose(const std::vector<HeldMessage>& messages) {
    Diagnosis diagnosis;
    bool x11Failed = false;
    bool waylandFailed = false;
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (const HeldMessage& message : messages) {
        const QString& text = message.text;
        if (text.startsWith(QLatin1String("could not connect to display"))) {
            x11Failed = true;
            diagnosis.causes << X11Cause(text);
        } else if (text.startsWith(QLatin1String("Failed to create wl_display"))) {
            waylandFailed = true;
            diagnosis.causes << WaylandCause(text);
        } else if (text.startsWith(QLatin1String("Could not find the Qt platform plugin"))) {
            diagnosis.displayOnly = false;
            QString cause = QStringLiteral("Qt has no platform plugin \"%1\"").arg(Quoted(text));
            if (!platform.isEmpty()) {
                cause += QStringLiteral(", which QT_QPA_PLATFORM=%1 asks for").arg(platform);
            }
            diagnosis.causes << cause;
        } else if (text.startsWith(QLatin1String("Could not load the Qt platform plugin"))) {
            // Also said of a plugin that loaded but found no display; only then is it explained.
            const QString plugin = Quoted(text);
            const bool explained =
                plugin == QLatin1String("xcb")
                    ? x11Failed
                    : plugin.startsWith(QLatin1String("wayland")) && waylandFailed;
            if (!explained) {
                diagnosis.displayOnly = false;
                diagnosis.causes << QStringLiteral(
                                        "Qt's platform plugin \"%1\" was found but would not load")
                                        .arg(plugin);
            }
        }
    }
    if (diagnosis.causes.isEmpty()) {
        diagnosis.displayOnly = false;
    }
    return diagnosis;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard lock(held_mutex);
        held.push_back({type, QByteArray(context.category), text});
        return;
    }
    // Only the platform integration is made fatal here; returning would abort.
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(held_mutex);
        messages.swap(held);
    }
    const Diagnosis diagnosis = Diagnose(messages);
    QByteArray report;
    if (diagnosis.displayOnly) {
        report = "kippu: no display to open: " +
                 diagnosis.causes.join(QStringLiteral("; ")).toLocal8Bit();
    } else {
        // Qt's own explanation first: for a plugin it lists those it has.
        messages.push_back({type, QByteArray(context.category), text});
        for (const HeldMessage& message : messages) {
            report +=
                qFormatLogMessage(message.type, message.Context(), message.text).toLocal8Bit() +
                '\n';
        }
        report += "kippu: cannot start: " + (diagnosis.causes.isEmpty()
                                                 ? QStringLiteral("see Qt's message above")
                                                 : diagnosis.causes.join(QStringLiteral("; ")))
                                                .toLocal8Bit();
    }
    std::fprintf(stderr, "%s\n", report.constData());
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
    for (const HeldMessage& message : messages) {
        handler(message.type, message.Context(), message.text);
    }
}
