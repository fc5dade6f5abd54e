// zen_start_bench: how long zenterm takes from exec to the first full paint of the demo's start
// page (quote list, K-line with MA, VOL and MACD, the quote row's tiles), against the simulated
// quote servers and trade back end started as the demo starts them. Each start runs from a fresh
// copy of one prepared program folder, as the demo's always is. The anchor, in the same run and
// interleaved with the starts, is zenterm brought up on the display and ended at once, with no
// frame and no page. The program notes the paint itself in its start log (ZENTERM_START_LOG).
//
//   zen_start_bench [--starts N] [--keep DIR] [--zenterm PROGRAM]
//
// --zenterm times another build of the program (one from before a change, say) on the same
// servers; --keep leaves the folders and logs in DIR.
//
// It uses the display in DISPLAY (a real X server or Xvfb: the offscreen platform paints too, but
// shows nothing to look at); without one it runs offscreen.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts a program with extra environment entries, its standard input from a file (or
// /dev/null), its output to a file and its errors to another (or the same). The process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& cwd,
            const fs::path& input, const fs::path& output, const fs::path& errors = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& add : extraEnv) {
    const std::string key = add.substr(0, add.find('=') + 1);
    env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& v) { return v.rfind(key, 0) == 0; }),
              env.end());
    env.push_back(add);
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (errors.empty()) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Ends a process: SIGTERM, then SIGKILL after a few seconds.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Seconds the process's main thread (the screen's) has run on a processor so far, from the
// scheduler's account; nothing when it cannot be read.
std::optional<double> MainThreadCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  if (!(in >> ns) || ns < 0) return {};
  return static_cast<double>(ns) / 1e9;
}

// Page faults the main thread has taken so far (new memory touched, files mapped); nothing when
// they cannot be read.
std::optional<double> MainThreadPageFaults(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // After the name: state, parent, group, session, terminal, its group, flags, then the faults.
  for (int i = 0; i < 7; ++i) fields >> field;
  long long faults = -1;
  if (!(fields >> faults) || faults < 0) return {};
  return static_cast<double>(faults);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Bench {
  fs::path root;        // the bench's folder
  fs::path pristine;    // the prepared program folder
  fs::path zenterm = ZEN_ZENTERM;
  std::vector<std::string> env;
  pid_t servers = -1;

  bool Prepare() {
    pristine = root / "pristine";
    fs::create_directories(pristine / "bin");
    fs::create_directories(pristine / "cfg");
    fs::copy_file(zenterm, pristine / "bin" / "zenterm");
    // The stored quote password's protection key lives in the bench's own configuration folder.
    env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) env.push_back("QT_QPA_PLATFORM=offscreen");
    const fs::path secrets = root / "secrets.txt";
    std::ofstream(secrets) << "bench1234\nbt123456\nbf123456\n";
    const fs::path ports = root / "ports.txt";
    servers = Spawn({ZEN_QUOTE_SIM, "--port", "0", "--seed", "1", "--data", (pristine / "cfg").string(),
                     "--demo-clock", "--user", "demo", "--password-stdin", "--trade-investor", "10001",
                     "--trade-password-stdin", "--trade-fund-password-stdin"},
                    env, root, secrets, ports, root / "servers.log");
    // The servers write their ports, the trade back end's tag last, when they listen.
    for (int i = 0; i < 600 && ReadAll(ports).find("trade_tag=") == std::string::npos; ++i) {
      if (waitpid(servers, nullptr, WNOHANG) == servers) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ReadAll(ports).find("trade_tag=") == std::string::npos) {
      std::fprintf(stderr, "zen_start_bench: the simulated servers did not report their ports:\n%s\n",
                   ReadAll(root / "servers.log").c_str());
      return false;
    }
    std::ofstream(root / "password.txt") << "bench1234\n";
    return Deploy(pristine);
  }

  // The demo's deployment into a program folder (it names its own user folder there).
  bool Deploy(const fs::path& folder) {
    const pid_t deploy = Spawn({ZEN_DEMO_DEPLOY, "--root", folder.string(), "--ports", (root / "ports.txt").string(),
                                "--user", "demo", "--adapter", ZEN_KOBALTRADER},
                               env, root, root / "password.txt", root / "deploy.log");
    int status = 0;
    if (deploy <= 0 || waitpid(deploy, &status, 0) != deploy || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "zen_start_bench: the deployment failed:\n%s\n", ReadAll(root / "deploy.log").c_str());
      return false;
    }
    return true;
  }

  // A fresh program folder for each start, as the demo makes one for each run: the program and
  // the servers' market files of the prepared folder, then the deployment.
  fs::path FreshFolder(int n) {
    const fs::path folder = root / ("start" + std::to_string(n));
    fs::remove_all(folder);
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "cfg");
    fs::copy_file(pristine / "bin" / "zenterm", folder / "bin" / "zenterm");
    for (const char* file : {"mkinfo.cfg", "systime.dat"}) fs::copy_file(pristine / "cfg" / file, folder / "cfg" / file);
    if (!Deploy(folder)) return {};
    return folder;
  }

  // One start to the first full paint: seconds, or nothing when the page never painted; with the
  // screen thread's processor time to that moment (as the bench sees the line, a few ms later).
  std::optional<double> TimeStart(int n, std::optional<double>& cpu, std::optional<double>& faults) {
    const fs::path folder = FreshFolder(n);
    if (folder.empty()) return {};
    const fs::path log = folder / "start.log";
    std::vector<std::string> e = env;
    e.push_back("ZENTERM_START_LOG=" + log.string());
    const long long t0 = MonotonicNs();
    const pid_t pid = Spawn({(folder / "bin" / "zenterm").string(), "-auto"}, e, folder / "bin", {}, folder / "out.log");
    std::optional<double> seconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string text = ReadAll(log);
      const std::size_t at = text.find("monotonic_ns=");
      if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
        seconds = static_cast<double>(std::atoll(text.c_str() + at + 13) - t0) / 1e9;
        cpu = MainThreadCpuSeconds(pid);
        faults = MainThreadPageFaults(pid);
        break;
      }
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Stop(pid);
    return seconds;
  }

  // The anchor: zenterm up on the display and gone at once; seconds from exec to its exit.
  std::optional<double> TimeAnchor(int n) {
    const fs::path folder = FreshFolder(n);
    if (folder.empty()) return {};
    std::vector<std::string> e = env;
    e.push_back("ZENTERM_START_LOG=" + (folder / "start.log").string());
    e.push_back("ZENTERM_START_QUIT=1");
    const long long t0 = MonotonicNs();
    const pid_t pid = Spawn({(folder / "bin" / "zenterm").string(), "-auto"}, e, folder / "bin", {}, folder / "out.log");
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return static_cast<double>(MonotonicNs() - t0) / 1e9;
  }
};

// Prepares the servers and times the starts; 0 when every start painted its page.
int RunStarts(Bench& bench, int starts, std::string& keep) {
  int rc = 0;
  if (!bench.Prepare()) {
    rc = 1;
  } else {
    std::vector<double> page, anchor, cpu, faults;
    // A start and an anchor in turn, so that both see the same load; the first of each warms the
    // page cache and the display and is not counted.
    for (int i = -1; i < starts && rc == 0; ++i) {
      const std::optional<double> a = bench.TimeAnchor(2 * i + 2);
      std::optional<double> c, f;
      const std::optional<double> s = bench.TimeStart(2 * i + 3, c, f);
      if (!a || !s) {
        std::fprintf(stderr, "zen_start_bench: start %d %s (see %s)\n", i + 1,
                     !s ? "never painted its start page" : "anchor failed", bench.root.c_str());
        rc = 1;
        keep = bench.root.string();
        break;
      }
      // Each start copies the program; a run of many starts would otherwise fill the disk.
      if (keep.empty()) {
        fs::remove_all(bench.root / ("start" + std::to_string(2 * i + 2)));
        fs::remove_all(bench.root / ("start" + std::to_string(2 * i + 3)));
      }
      if (i < 0) continue;
      page.push_back(*s);
      anchor.push_back(*a);
      if (c) cpu.push_back(*c);
      if (f) faults.push_back(*f);
      std::printf("start %2d: first full paint %7.3f s   anchor %7.3f s   screen thread's CPU %7.3f s   page faults %6.0f\n",
                  i + 1, *s, *a, c.value_or(0.0), f.value_or(0.0));
    }
    if (rc == 0) {
      const double m = Median(page), am = Median(anchor);
      std::printf("\n%-44s %8s %8s %8s\n", "", "median", "min", "max");
      std::printf("%-44s %7.3fs %7.3fs %7.3fs\n", "exec to first full paint of the start page", m,
                  *std::min_element(page.begin(), page.end()), *std::max_element(page.begin(), page.end()));
      std::printf("%-44s %7.3fs %7.3fs %7.3fs\n", "anchor: exec to exit, no frame, no page", am,
                  *std::min_element(anchor.begin(), anchor.end()), *std::max_element(anchor.begin(), anchor.end()));
      if (!cpu.empty()) {
        std::printf("%-44s %7.3fs %7.3fs %7.3fs\n", "screen thread's CPU to the first full paint", Median(cpu),
                    *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()));
      }
      if (!faults.empty()) {
        std::printf("%-44s %8.0f %8.0f %8.0f\n", "screen thread's page faults to that paint", Median(faults),
                    *std::min_element(faults.begin(), faults.end()), *std::max_element(faults.begin(), faults.end()));
      }
      const double ratio = am > 0 ? m / am : 0.0;
      std::printf("ratio (start / anchor): %.2f   goal: at most 3 times the anchor: %s   (%d starts)\n", ratio,
                  am > 0 && ratio <= 3.0 ? "met" : "not met", starts);
    }
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  int starts = 10;
  std::string keep;
  fs::path program;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--starts" && i + 1 < argc) {
      starts = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--zenterm" && i + 1 < argc) {
      program = fs::absolute(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: zen_start_bench [--starts N] [--keep DIR] [--zenterm PROGRAM]\n");
      return 2;
    }
  }
  Bench bench;
  if (!program.empty()) bench.zenterm = program;
  if (!keep.empty()) {
    bench.root = fs::absolute(keep);
    fs::remove_all(bench.root);
    fs::create_directories(bench.root);
  } else {
    char pattern[] = "/tmp/zen_start_bench.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    bench.root = pattern;
  }
  int rc = 0;
  // A full disk or a vanished folder ends the run, but the servers still go and the folder with them.
  try {
    rc = RunStarts(bench, starts, keep);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zen_start_bench: %s\n", e.what());
    rc = 1;
  }
  Stop(bench.servers);
  std::error_code ignored;
  if (keep.empty()) fs::remove_all(bench.root, ignored);
  return rc;
}
