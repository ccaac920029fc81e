/*
 * Starts a player or an X server as a child process and drives it from outside, by signals and by
 * events sent to its window. A player's log comes back through a fifo and its standard error
 * through a temporary file; WaitForLogLine and WaitForExit append to the same log text. The exit
 * code is kept once the child is reaped, and no signal goes to its process number after that. The
 * window functions open an X connection of their own for each call and find the window by caption
 * and process.
 */
#include "player_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Monotonic, so a change of the system's clock cannot stretch or cut a timeout.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

TPlayerProcess::TPlayerProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                               const std::string& logFifo) {
  std::vector<std::string> argv = {NRPLAYER_PATH};
  if (!logFifo.empty()) {
    // mkfifo fails on a path that exists, so an earlier run's fifo has to go first.
    unlink(logFifo.c_str());
    if (mkfifo(logFifo.c_str(), 0600) == 0) {
      // Opened before the player, so its open for writing does not block.
      m_logFd = open(logFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    // The log option goes before the caller's arguments: with fifo f and arguments -w g, the
    // player gets -lf f -w g.
    argv.push_back("-lf");
    argv.push_back(logFifo);
  }
  argv.insert(argv.end(), args.begin(), args.end());

  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Assigned after the inherited variables, so the caller's values win and each name appears once.
  for (const auto& [name, value] : env) variables[name] = value;
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : variables) envStrings.push_back(name + "=" + value);

  char stderrTemplate[] = "/tmp/nrplayer_stderr_XXXXXX";
  const int errFd = mkstemp(stderrTemplate);
  m_stderrPath = stderrTemplate;

  // Both arrays are built before the fork: the child then only makes system calls, since another
  // thread of the test process could have held the allocator's lock at the fork. The pointers
  // refer into argv and envStrings, which must not change from here on.
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<char*> cenv;
  for (std::string& e : envStrings) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  m_pid = fork();
  if (m_pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execve(cargv[0], cargv.data(), cenv.data());
    // Reached only if execve fails; _exit keeps the child from running the test process's exit
    // handlers and flushing its copied buffers.
    _exit(127);
  }
  close(errFd);
  if (m_pid > 0) {
    // This descriptor becomes readable when the child ends, which lets poll wait for the end
    // together with the log or a timeout.
    m_pidFd = int(syscall(SYS_pidfd_open, m_pid, 0));
  }
}

TPlayerProcess::~TPlayerProcess() {
  // A child that was not waited for is killed and reaped, so no test leaves a player running or a
  // zombie behind.
  if (m_pid > 0 && !m_exited) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_pidFd >= 0) close(m_pidFd);
  if (m_logFd >= 0) close(m_logFd);
  if (!m_stderrPath.empty()) unlink(m_stderrPath.c_str());
}

bool TPlayerProcess::WaitForLogLine(const std::string& text, int timeoutMs) {
  if (m_logFd < 0) return false;
  const int64_t end = NowMs() + timeoutMs;
  char buffer[4096];
  // The search covers the whole log gathered so far, so a line that arrived during an earlier wait
  // is found at once. A text that never comes turns the call into a pause that still collects the
  // log.
  while (m_log.find(text) == std::string::npos) {
    const int64_t left = end - NowMs();
    if (left <= 0) return false;
    pollfd fds[2] = {{m_logFd, POLLIN, 0}, {m_pidFd, POLLIN, 0}};
    if (poll(fds, m_pidFd >= 0 ? 2 : 1, int(left)) < 0 && errno != EINTR) return false;
    // Read before the two end conditions are looked at, so what the player wrote just before its
    // end is still collected; the descriptor does not block when nothing is there.
    const ssize_t n = read(m_logFd, buffer, sizeof buffer);
    if (n > 0) {
      m_log.append(buffer, size_t(n));
    } else if (n == 0 && (fds[0].revents & POLLHUP) != 0) {
      return false;  // the player closed its log
    } else if ((fds[1].revents & POLLIN) != 0) {
      return false;  // the player ended
    }
  }
  return true;
}

int TPlayerProcess::WaitForExit(int timeoutMs) {
  // A child can be reaped only once; later calls get the stored code.
  if (m_exited) return m_exitCode;
  if (m_pid <= 0) return -1000;
  pollfd fd = {m_pidFd, POLLIN, 0};
  // On a timeout the player is killed and -1000 returned, a value no real exit code (0 to 255) can
  // equal.
  if (m_pidFd < 0 || poll(&fd, 1, timeoutMs) <= 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_exited = true;
    m_exitCode = -1000;
    return m_exitCode;
  }
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_exited = true;
  // A death by signal gives -2000, so it cannot pass for an exit code either.
  m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2000;
  // The player has ended, so this takes what is left in the fifo and stops when it is empty or
  // closed.
  if (m_logFd >= 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(m_logFd, buffer, sizeof buffer)) > 0) m_log.append(buffer, size_t(n));
  }
  return m_exitCode;
}

void TPlayerProcess::Signal(int signal) {
  if (m_pid > 0 && !m_exited) kill(m_pid, signal);
}

std::string TPlayerProcess::Stderr() const {
  std::ifstream in(m_stderrPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TPrivateXServer::TPrivateXServer() {
  // A server that announced its display but takes no connection (a display
  // number that another server's leftovers hold) is replaced by a new one.
  for (int attempt = 0; attempt < 3 && m_display.empty(); ++attempt) {
    Start();
    if (m_display.empty()) continue;
    ::Display* display = XOpenDisplay(m_display.c_str());
    if (display != nullptr) {
      XCloseDisplay(display);
    } else {
      Stop();
    }
  }
}

void TPrivateXServer::Start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  m_pid = fork();
  if (m_pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // The display number comes back on descriptor 3.
    dup2(fds[1], 3);
    // With -displayfd the server picks a free display number itself. Without -noreset it would
    // reset as soon as its last client disconnects, which the constructor's trial connection
    // already does.
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset", nullptr);
    _exit(127);
  }
  // With the parent's copy of the write end closed, read returns 0 if the server ends without
  // announcing a display, instead of waiting for the time limit.
  close(fds[1]);
  if (m_pid < 0) {
    close(fds[0]);
    return;
  }
  std::string number;
  const int64_t end = NowMs() + 30000;
  char buffer[32];
  // The number may arrive in pieces and is complete only with its newline: "99\n" becomes display
  // ":99".
  while (number.find('\n') == std::string::npos) {
    const int64_t left = end - NowMs();
    pollfd fd = {fds[0], POLLIN, 0};
    if (left <= 0 || poll(&fd, 1, int(left)) <= 0) break;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, size_t(n));
  }
  close(fds[0]);
  if (number.find('\n') != std::string::npos) {
    m_display = ":" + number.substr(0, number.find('\n'));
  } else {
    Stop();
  }
}

TPrivateXServer::~TPrivateXServer() { Stop(); }

// May be called repeatedly: m_pid is reset after the server is reaped. The emptied display name is
// what makes the constructor try again.
void TPrivateXServer::Stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  m_display.clear();
}

namespace {

// The process that made a window, from the _NET_WM_PID property SDL sets;
// -1 without one.
long WindowProcess(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands out 32-bit property items as an array of long, even where long has 64 bits, hence
    // the cast.
    if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// Tests run side by side on one display, so several players may show the
// same caption: the window must also belong to the given process.
Window FindWindow(Display* display, Window window, const std::string& caption, pid_t pid) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    const bool match = caption == name && WindowProcess(display, window) == long(pid);
    XFree(name);
    if (match) return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    // Depth first through the subwindows, ending at the first match.
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindWindow(display, children[i], caption, pid);
    if (children != nullptr) XFree(children);
  }
  return found;
}

// Other tests' windows on the same display may go while the tree is walked;
// Xlib's default handler would end this process on the BadWindow that follows.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool CloseWindowByCaption(const std::string& caption, pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const Window window = FindWindow(display, DefaultRootWindow(display), caption, pid);
  if (window != 0) {
    // The message a window manager sends for its close button. It only asks: the window stays
    // until the player acts on it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }
  // Waits until the server has handled the requests, so that their errors arrive while
  // IgnoreXError is still installed; the previous handler comes back only after the connection is
  // closed.
  XSync(display, False);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return window != 0;
}

bool PressKeyByCaption(const std::string& caption, pid_t pid, unsigned long keySymbol) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const Window window = FindWindow(display, DefaultRootWindow(display), caption, pid);
  if (window != 0) {
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.display = display;
      event.xkey.window = window;
      event.xkey.root = DefaultRootWindow(display);
      event.xkey.time = CurrentTime;
      event.xkey.same_screen = True;
      // Events carry the key code of this display's keyboard mapping, so the symbol is translated
      // first.
      event.xkey.keycode = XKeysymToKeycode(display, KeySym(keySymbol));
      XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
  }
  XSync(display, False);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  // Tells that a window was found, not that the player acted on the key; callers that repeat the
  // press can stop once the window is gone.
  return window != 0;
}
