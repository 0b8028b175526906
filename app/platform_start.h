#pragma once

// Watches the connection to the display while the application object opens it, from just before
// its construction until Opened. Qt ends a process whose platform plugin cannot start with a fatal
// message and abort(); this ends it with exit code 1 instead. kippu then looks at the displays
// itself, without reading Qt's texts: when none of those the platforms would use answers, one line
// on stderr says which variables are unset or what did not answer; for any other cause, such as a
// platform plugin missing or not loading, Qt's own messages come first and a last line points to
// them. Other messages of the start-up are held back, since they would only be noise beside that
// line, and passed on once the display is open. One per process.
class PlatformStart {
public:
    PlatformStart();
    ~PlatformStart();

    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

    // The platform is up: messages go their usual way again.
    void Opened();
};
