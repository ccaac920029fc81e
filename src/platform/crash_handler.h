// The crash report written when the process dies of a fault or an abort.
#pragma once

// Writes a crash report when the process dies of a fault (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE) or an abort (SIGABRT, which an uncaught exception ends in),
// then lets it die of that signal. The report is a text file named after the
// application plus ".dmp" with the signal, the fault address, the executable
// line and a backtrace; two lines saying where it went are written to the log
// descriptor. The handler makes only async-signal-safe calls: every text it
// needs is prepared here beforehand. SIGTERM and SIGINT are left alone.

// Installs the handler once, before anything else runs, with the base name of
// the report ("Application" when null). Stack overflows are caught on an
// alternate signal stack of the calling thread. False when it was installed
// already; nothing changes then.
bool InstallCrashHandler(const char* applicationName);

// Makes the report go to directory + application name + ".dmp". The directory
// is UTF-8 and ends with "/"; until this is called the report goes to the
// working directory. A path longer than PATH_MAX makes the report fail as a
// file that cannot be created. Call after InstallCrashHandler.
void SetDumpDirectory(const char* directory);

// Where the two log lines go at a crash: the open log file's descriptor once
// there is one; the standard error stream before.
void SetCrashLogDescriptor(int fd);

// Writes the text and a line end to the log descriptor and, when that is not
// the standard error stream, to the standard error stream as well. Uses only
// async-signal-safe calls: for ends of the process that may run no
// destructor and take no lock.
void WriteEmergencyLine(const char* text);
