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
    // Qt also says that a plugin that found no display would not load; only these explain it.
    bool x11Failed = false;
    bool waylandFailed = false;
};

void NoX11Display(const QString& text, Diagnosis& diagnosis) {
    diagnosis.x11Failed = true;
    const QString display = text.mid(text.lastIndexOf(u' ') + 1);
    if (!display.isEmpty()) {
        diagnosis.causes << QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
        return;
    }
    diagnosis.causes << (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                             ? QStringLiteral("DISPLAY and WAYLAND_DISPLAY are unset")
                             : QStringLiteral("DISPLAY is unset"));
}

void NoWaylandDisplay(const QString& text, Diagnosis& diagnosis) {
    diagnosis.waylandFailed = true;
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
    diagnosis.causes << (socket.isEmpty() ? QStringLiteral("WAYLAND_DISPLAY is unset and ") + cause
                                          : cause);
}

void PluginMissing(const QString& text, Diagnosis& diagnosis) {
    diagnosis.displayOnly = false;
    QString cause = QStringLiteral("Qt has no platform plugin \"%1\"").arg(Quoted(text));
    if (const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM"); !platform.isEmpty()) {
        cause += QStringLiteral(", which QT_QPA_PLATFORM=%1 asks for").arg(platform);
    }
    diagnosis.causes << cause;
}

void PluginNotLoading(const QString& text, Diagnosis& diagnosis) {
    const QString plugin = Quoted(text);
    const bool explained =
        plugin == QLatin1String("xcb")
            ? diagnosis.x11Failed
            : plugin.startsWith(QLatin1String("wayland")) && diagnosis.waylandFailed;
    if (!explained) {
        diagnosis.displayOnly = false;
        diagnosis.causes << QStringLiteral(
                                "Qt's platform plugin \"%1\" was found but would not load")
                                .arg(plugin);
    }
}

// Qt's messages on the way to a failed start, by how they begin, each with what it tells.
struct Reading {
    const char* prefix;
    void (*read)(const QString& text, Diagnosis& diagnosis);
};

constexpr Reading Readings[] = {
    {"could not connect to display", NoX11Display},
    {"Failed to create wl_display", NoWaylandDisplay},
    {"Could not find the Qt platform plugin", PluginMissing},
    {"Could not load the Qt platform plugin", PluginNotLoading},
};

Diagnosis Diagnose(const std::vector<HeldMessage>& messages) {
    Diagnosis diagnosis;
    for (const HeldMessage& message : messages) {
        for (const Reading& reading : Readings) {
            if (message.text.startsWith(QLatin1String(reading.prefix))) {
                reading.read(message.text, diagnosis);
                break;
            }
        }
    }
    if (diagnosis.causes.isEmpty()) {
        diagnosis.displayOnly = false;
    }
    return diagnosis;
}

std::vector<HeldMessage> TakeHeld() {
    std::vector<HeldMessage> messages;
    const std::lock_guard lock(held_mutex);
    messages.swap(held);
    return messages;
}

// What the user is told of a failed start: one line for a missing display; for anything else,
// Qt's own explanation first (for a plugin it lists those it has), then the cause.
QByteArray Report(const Diagnosis& diagnosis, const std::vector<HeldMessage>& messages) {
    if (diagnosis.displayOnly) {
        return "kippu: no display to open: " +
               diagnosis.causes.join(QStringLiteral("; ")).toLocal8Bit();
    }
    QByteArray report;
    for (const HeldMessage& message : messages) {
        report +=
            qFormatLogMessage(message.type, message.Context(), message.text).toLocal8Bit() + '\n';
    }
    return report + "kippu: cannot start: " +
           (diagnosis.causes.isEmpty() ? QStringLiteral("see Qt's message above")
                                       : diagnosis.causes.join(QStringLiteral("; ")))
               .toLocal8Bit();
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard lock(held_mutex);
        held.push_back({type, QByteArray(context.category), text});
        return;
    }
    // Only the platform integration is made fatal here; returning would abort.
    std::vector<HeldMessage> messages = TakeHeld();
    const Diagnosis diagnosis = Diagnose(messages);
    messages.push_back({type, QByteArray(context.category), text});
    std::fprintf(stderr, "%s\n", Report(diagnosis, messages).constData());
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
    for (const HeldMessage& message : TakeHeld()) {
        handler(message.type, message.Context(), message.text);
    }
}
