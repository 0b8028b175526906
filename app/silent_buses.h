#pragma once

#include <chrono>
#include <string_view>

class TerminationSignals;

// True when the D-Bus server named by `address` (an address list, as in DBUS_SESSION_BUS_ADDRESS)
// takes no connection within `bound`, or accepts one and then says nothing for the rest of it:
// libdbus, which Qt and GTK connect through, would wait for it for good. The entries are tried in
// libdbus's order, up to the first that accepts: Unix sockets by path or abstract name, and TCP
// by host and port (nonce-tcp sending its nonce first, as libdbus does). Any other kind, or an
// entry libdbus would reject, ends the search as not silent, since only libdbus can tell.
bool IsSilentBus(std::string_view address, std::chrono::milliseconds bound);

// Replaces the address of a session or accessibility bus that is silent (as above, for a quarter of
// a second) by one that fails at once, and says so in one line on stderr. The accessibility bridges
// of Qt and GTK connect to those buses while the window is built and would block there; without
// them the window comes up, without accessibility. The probes may take half a second, so it asks
// for the termination signals, which must already end the program with 0 by then.
void LeaveOutSilentBuses(const TerminationSignals& inPlace);

// Leaves out the silent buses as it is constructed. The application object derives from it
// before QApplication, whose accessibility bridge would already wait for them, so that order
// cannot be got wrong.
class SilentBusesLeftOut {
public:
    explicit SilentBusesLeftOut(const TerminationSignals& inPlace) { LeaveOutSilentBuses(inPlace); }
};
