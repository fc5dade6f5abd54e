/*
 * Starts, waits for, lists and ends other programs with fork, exec and /proc. The start functions
 * all pass through Start, which finds the program and working folder and then calls the installed
 * starter or Spawn. Spawn returns only once exec has succeeded or failed, which it learns from a
 * pipe that a successful exec closes. A detached program is a grandchild, so WaitProcess cannot
 * collect it; EndProcess and ProcessExists need only a pid, whether or not it is a child's.
 */
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/checked_number.h"
#include "platform/files.h"
#include "platform/responder.h"
#include "platform/text.h"

extern char** environ;

namespace plat {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && AsciiLower(std::string(s.substr(s.size() - tail.size()))) == tail;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Reads what the child wrote to the status pipe until every writer has closed it.
std::string ReadAll(int fd) {
  std::string out;
  char buf[64];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// In the child, before exec: only async-signal-safe calls.
[[noreturn]] void FailChild(int statusFd) {
  int e = errno;
  [[maybe_unused]] ssize_t n = ::write(statusFd, &e, sizeof e);
  ::_exit(127);
}

[[noreturn]] void ExecChild(const char* path, char* const* argv, const char* dir, bool quiet, int statusFd) {
  if (quiet) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) FailChild(statusFd);
    for (int fd = 0; fd <= 2; ++fd)
      if (::dup2(null, fd) < 0) FailChild(statusFd);
    if (null > 2) ::close(null);
  }
  // The signal mask and an ignored SIGPIPE would survive exec, so both are put back to their
  // defaults.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, nullptr);
  // Nothing of ours but the status pipe (itself closed by exec) reaches the program.
  ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
  if (dir && ::chdir(dir) != 0) FailChild(statusFd);
  ::execve(path, argv, environ);
  FailChild(statusFd);
}

// Returns the pid, or 0 with the error filled in. Everything that allocates happens before fork:
// in a child of a threaded program another thread's heap lock may stay held for good.
int Spawn(const std::string& path, const std::vector<std::string>& args, const std::string& dir, bool detached,
          bool quiet, std::string* error) {
  std::vector<std::string> store;
  store.reserve(args.size() + 1);
  store.push_back(path);
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Taken once store is full, since growth would move the strings and leave these pointers
  // dangling.
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* cdir = dir.empty() ? nullptr : dir.c_str();

  // The status pipe carries an errno when the chdir or exec fails; exec closes it otherwise.
  // A detached start reports the grandchild's id on a second pipe.
  int status[2] = {-1, -1}, ids[2] = {-1, -1};
  if (::pipe2(status, O_CLOEXEC) != 0 || (detached && ::pipe2(ids, O_CLOEXEC) != 0)) {
    SetError(error, std::string("cannot start: ") + std::strerror(errno));
    for (int fd : {status[0], status[1], ids[0], ids[1]})
      if (fd >= 0) ::close(fd);
    return 0;
  }
  pid_t child = ::fork();
  if (child < 0) {
    int e = errno;
    for (int fd : {status[0], status[1], ids[0], ids[1]})
      if (fd >= 0) ::close(fd);
    SetError(error, std::string("cannot start: ") + std::strerror(e));
    return 0;
  }
  if (child == 0) {
    ::close(status[0]);
    if (!detached) ExecChild(path.c_str(), argv.data(), cdir, quiet, status[1]);
    // Detached: a grandchild runs the program and is handed to init when we leave.
    ::close(ids[0]);
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::close(ids[1]);
      ExecChild(path.c_str(), argv.data(), cdir, quiet, status[1]);
    }
    // The sign tells the parent which it got: an id above 0, or a failed fork's errno negated
    // (EAGAIN, 11, is sent as -11).
    int report = grandchild > 0 ? grandchild : -errno;
    [[maybe_unused]] ssize_t n = ::write(ids[1], &report, sizeof report);
    ::_exit(0);
  }
  ::close(status[1]);
  int pid = child;
  if (detached) {
    ::close(ids[1]);
    std::string id = ReadAll(ids[0]);
    ::close(ids[0]);
    int st = 0;
    while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
    if (id.size() == sizeof pid) std::memcpy(&pid, id.data(), sizeof pid);
    if (pid <= 0) {
      ::close(status[0]);
      SetError(error, std::string("cannot start: ") + std::strerror(pid < 0 ? -pid : ECHILD));
      return 0;
    }
  }
  // Blocks until exec or exit has closed the last writing end. The parent's own end had to be
  // closed above, or this read would never finish. No bytes means exec went through.
  std::string failure = ReadAll(status[0]);
  ::close(status[0]);
  if (failure.size() >= sizeof(int)) {
    int e = 0;
    std::memcpy(&e, failure.data(), sizeof e);
    // The caller gets 0 and so could never wait for this child; it is collected here.
    if (!detached) {
      int st = 0;
      while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {
      }
    }
    SetError(error, std::string("cannot start ") + path + ": " + std::strerror(e));
    return 0;
  }
  return pid;
}

// Follows the shell's convention: exit code 3 gives 3, a death by SIGKILL (9) gives 128 + 9 = 137.
int DecodeStatus(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

}  // namespace

// Backslashes become slashes and a drive letter is dropped; a name without a leading slash is
// taken from the program's own folder, with no search of PATH. C:\Tools\View.EXE is tried as
// /Tools/View.EXE, then as /Tools/View, each passed through MapPath. Empty when neither is an
// executable file.
std::string ResolveProgram(std::string_view windowsName) {
  std::string p(windowsName);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p.erase(0, 2);
  if (p.empty() || p.back() == '/') return {};
  std::string full = p.front() == '/' ? p : ProgramDir() + p;
  std::vector<std::string> candidates{full};
  if (EndsWithNoCase(full, ".exe")) candidates.push_back(full.substr(0, full.size() - 4));
  for (const auto& c : candidates) {
    std::string mapped = std::filesystem::path(MapPath(c)).lexically_normal().string();
    if (IsExecutableFile(mapped)) return mapped;
  }
  return {};
}

// Backslashes are special only before a quote: a pair gives one, and an odd one left over makes
// the quote literal. So a\\"b c" d\"e splits into a\b c and d"e. An unclosed quote runs to the end
// of the line.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\') {
      std::size_t n = 0;
      while (i < line.size() && line[i] == '\\') {
        ++n;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        cur.append(n / 2, '\\');
        if (n % 2) {
          cur.push_back('"');
        } else {
          quoted = !quoted;
        }
      } else {
        cur.append(n, '\\');
        // The run stopped on an ordinary character; stepping back lets the loop's ++i land on it
        // again.
        --i;
      }
      inArg = true;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) out.push_back(std::move(cur));
      cur.clear();
      inArg = false;
    } else {
      cur.push_back(c);
      inArg = true;
    }
  }
  if (inArg) out.push_back(std::move(cur));
  return out;
}

namespace {
using ProcessStarter = std::function<int(const std::string&, const std::vector<std::string>&)>;
detail::ResponderSlot<ProcessStarter>& Starter() {
  static detail::ResponderSlot<ProcessStarter> slot;
  return slot;
}
}  // namespace

namespace {
int Start(std::string_view program, const std::vector<std::string>& args, std::string_view workDir, bool detached,
          bool quiet, std::string* error) {
  std::string path = ResolveProgram(program);
  if (path.empty()) {
    SetError(error, "program not found: " + std::string(program));
    return 0;
  }
  std::string dir;
  if (!workDir.empty()) {
    dir = MapPath(workDir);
    if (!DirExists(dir)) {
      SetError(error, "working folder not found: " + std::string(workDir));
      return 0;
    }
  }
  // An installed starter replaces the real start. It comes after the checks, so a missing program
  // or folder fails the same way with it, and it gets neither the folder nor the detached and
  // quiet choices.
  if (auto starter = Starter().Get()) {
    int pid = starter(path, args);
    if (pid == 0) SetError(error, "program start refused: " + path);
    return pid;
  }
  return Spawn(path, args, dir, detached, quiet, error);
}
}  // namespace

int StartProcess(std::string_view program, const std::vector<std::string>& args, std::string_view workDir,
                 bool detached, std::string* error) {
  return Start(program, args, workDir, detached, false, error);
}

int StartQuietProcess(std::string_view program, const std::vector<std::string>& args, std::string* error) {
  return Start(program, args, "", true, true, error);
}

int StartCommandLine(std::string_view commandLine, std::string_view workDir, bool detached, std::string* error) {
  std::vector<std::string> parts = SplitCommandLine(commandLine);
  if (parts.empty()) {
    SetError(error, "empty command line");
    return 0;
  }
  std::string program = parts.front();
  parts.erase(parts.begin());
  return StartProcess(program, parts, workDir, detached, error);
}

// A timeout of 0 looks once, a negative one waits without limit. The exit code can be collected
// only once: a second call for the same child returns false, as does a call for a detached
// process, which is not a child.
bool WaitProcess(int pid, int timeoutMs, int* exitCode) {
  if (pid <= 0) return false;
  int st = 0;
  pid_t r;
  while ((r = ::waitpid(pid, &st, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r < 0) return false;   // not a child of ours, or already waited for
  if (r == 0 && timeoutMs != 0) {
    // A pid descriptor becomes readable when the process ends: no polling in a loop.
    int pfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pfd >= 0) {
      pollfd p{pfd, POLLIN, 0};
      int n;
      while ((n = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
      }
      ::close(pfd);
      if (n > 0) {
        while ((r = ::waitpid(pid, &st, 0)) < 0 && errno == EINTR) {
        }
      }
    } else {
      // Kernels without pid descriptors: look again every 10 ms.
      for (int waited = 0; r == 0 && (timeoutMs < 0 || waited < timeoutMs); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        r = ::waitpid(pid, &st, WNOHANG);
      }
    }
  }
  if (r != pid) return false;
  if (exitCode) *exitCode = DecodeStatus(st);
  return true;
}

// Signal 0 sends nothing and only checks; EPERM means the process is there but belongs to another
// user. A zombie still counts here, unlike in Gone.
bool ProcessExists(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

namespace testhooks {
void SetProcessStarter(std::function<int(const std::string&, const std::vector<std::string>&)> starter) {
  Starter().Set(std::move(starter));
}
}  // namespace testhooks

}  // namespace plat

namespace plat {
namespace {

// The state letter of /proc/<pid>/stat: 'Z' for a zombie, '\0' when there is no such process.
char ProcessState(int pid) {
  std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat", 4096).value_or("");
  // The program name stands in parentheses and may hold spaces or parentheses itself, so the last
  // one counts: in 42 (my app) S 1 it is at 10 and the state at 12.
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '\0';
  return stat[close + 2];
}

// A zombie has finished and only waits to be collected; counting it as gone lets EndProcess
// succeed on a child nobody has waited for.
bool Gone(int pid) {
  char state = ProcessState(pid);
  return state == '\0' || state == 'Z' || state == 'X';
}

}  // namespace

std::vector<int> ListProcessesOfProgram(std::string_view programPath) {
  std::vector<int> out;
  std::error_code ec;
  // Links are resolved because the exe link in /proc names the real file, and the two paths are
  // compared as they stand.
  std::filesystem::path want = std::filesystem::weakly_canonical(std::string(programPath), ec);
  if (ec || want.empty()) return out;
  const int self = static_cast<int>(::getpid());
  const uid_t me = ::getuid();
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = LeadingInteger<int>(name);
    if (pid == self || pid <= 0) continue;
    struct stat st;
    if (::stat(entry.path().c_str(), &st) != 0 || st.st_uid != me) continue;
    std::error_code linkError;
    std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (linkError || Gone(pid)) continue;
    if (exe == want) out.push_back(pid);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool EndProcess(int pid, int timeoutMs) {
  if (pid <= 0 || pid == static_cast<int>(::getpid())) return false;
  if (Gone(pid)) return true;
  if (::kill(pid, SIGTERM) != 0) return Gone(pid);
  // Looks every 20 ms: a timeout of 50 allows looks at 0, 20 and 40 before SIGKILL, and 0 sends it
  // right after SIGTERM.
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (Gone(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  // SIGKILL may take a moment to show; up to 100 x 20 ms = 2 seconds are allowed.
  for (int i = 0; i < 100; ++i) {
    if (Gone(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Gone(pid);
}

int RestartSelf(const std::vector<std::string>& args, std::string* error) {
  // Detached and in the current folder; this process keeps running until the caller ends it.
  return StartProcess(ProgramPath(), args, "", true, error);
}

}  // namespace plat
