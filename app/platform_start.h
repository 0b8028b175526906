#pragma once

// Watches the connection to the display while the application object is constructed. Qt ends a
// process that cannot open a display with a fatal message and abort(); this turns that into one
// line on stderr, saying where kippu looks for a display, and exit code 1. Other messages of the
// start-up are held back and passed on once the display is open.
class PlatformStart {
public:
    PlatformStart();
    ~PlatformStart();

    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

    // The platform is up: messages go their usual way again.
    void Opened();
};
