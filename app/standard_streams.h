#pragma once

// Opens /dev/null on each of standard input, output and error that is closed, so that no
// descriptor the program opens later takes its number and receives what is meant for the stream:
// a launcher, a service or a script may start the program with any of them closed. Call it first
// thing in main, before anything opens a descriptor.
void OpenClosedStandardStreams();

// Ignores SIGPIPE, so that writing to a pipe whose reader has gone fails with EPIPE instead of
// ending the program: a launcher whose log reader has quit leaves stderr such a pipe, and a
// warning must never kill the program. Qt's sockets and its D-Bus connections expect the same.
// Children the program starts inherit it, as they inherit the streams.
void IgnoreBrokenPipes();
