#pragma once

#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

// The player binary run by a test as a user runs it: its own environment
// (home, data and runtime directories in the test's temporary directory), its
// log read line by line through a FIFO named by the logfile option, and every
// wait bounded, so that a hanging player fails the test instead of hanging it.
class TPlayerProcess {
 public:
  // Starts the player with the arguments; env entries replace or add
  // variables of the test's own environment. With logFifo, a FIFO at that
  // path is made and passed as "-lf" before the other arguments.
  TPlayerProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                 const std::string& logFifo = std::string());
  ~TPlayerProcess();
  TPlayerProcess(const TPlayerProcess&) = delete;
  TPlayerProcess& operator=(const TPlayerProcess&) = delete;

  // Reads the log until a line contains the text; false when the player
  // closed the log or the bound passed first. Everything read is kept.
  bool WaitForLogLine(const std::string& text, int timeoutMs = 60000);
  const std::string& Log() const { return m_log; }
  // The exit code (255 for -1), or -1000 when the player did not end within
  // the bound (it is killed then) and -2000 when a signal ended it.
  int WaitForExit(int timeoutMs = 60000);
  void Signal(int signal);
  std::string Stderr() const;
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_logFd = -1;
  bool m_exited = false;
  int m_exitCode = -1;
  std::string m_log;
  std::string m_stderrPath;
};

// An X server of the test's own (Xvfb on a display number it picks itself),
// which the test can stop under a running player. Every wait is bounded.
class TPrivateXServer {
 public:
  TPrivateXServer();
  ~TPrivateXServer();
  TPrivateXServer(const TPrivateXServer&) = delete;
  TPrivateXServer& operator=(const TPrivateXServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Display() const { return m_display; }
  // Ends the server and waits for it.
  void Stop();

 private:
  void Start();

  pid_t m_pid = -1;
  std::string m_display;
};

// Asks the X window of process pid whose name is caption to close, as a
// window manager's close button does; false when no such window exists.
bool CloseWindowByCaption(const std::string& caption, pid_t pid);

// Presses and releases the key (an X key symbol) in the X window of process
// pid whose name is caption, as the keyboard does; false when no such window
// exists.
bool PressKeyByCaption(const std::string& caption, pid_t pid, unsigned long keySymbol);
