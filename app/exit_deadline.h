#pragma once

// The bound on how long a termination signal may wait: once started, the process ends itself with
// exit code 0 half a second later. The event loop normally ends the program within milliseconds
// of a signal; one that never started, or is stuck in a blocking call (to a bus that does not
// answer, say), would keep the signal waiting for good. Nothing is stored anywhere, so nothing is
// lost by ending at once.

// Makes the timer, unarmed; call it before the handlers that start it are installed. Where no
// timer can be made, StartExitDeadline does nothing and a stuck loop keeps the signals waiting, as
// in any program.
void PrepareExitDeadline();

// Arms the timer made by PrepareExitDeadline. Safe in a signal handler.
void StartExitDeadline();
