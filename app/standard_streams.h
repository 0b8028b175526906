#pragma once

// Opens /dev/null on each of standard input, output and error that is closed, so that no
// descriptor the program opens later takes its number and receives what is meant for the stream:
// a launcher, a service or a script may start the program with any of them closed. Call it first
// thing in main, before anything opens a descriptor.
void OpenClosedStandardStreams();
