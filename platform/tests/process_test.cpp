/*
 * Runs small shell scripts and copied binaries from a temporary program folder to check how
 * programs are found, started, waited for, listed and ended. The ProgramFolder fixture points
 * program lookup at its own folder in SetUp and clears the override in TearDown. Scripts report
 * back through files, whose path they get from the OUT environment variable, and the tests read
 * these with Read. Splitting a command line needs no process, so it is tested without the fixture.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;
using plat::testing::TempDir;

// A program folder with a few programs, in place of the real one for the test's length.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDirOverride(dir.path()); }
  void TearDown() override { SetProgramDirOverride(""); }
  // Writes an executable shell script and returns its full path. The mode is set after the write,
  // since ResolveProgram passes over a plain file.
  std::string Script(const std::string& name, const std::string& body) {
    dir.Write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod((dir / name).c_str(), 0755);
    return dir / name;
  }
  // A missing file gives a marker text, so it can be told from an empty one.
  std::string Read(const std::string& name) { return ReadFileBytes(dir / name).value_or("<missing>"); }
  TempDir dir;
};

TEST_F(ProgramFolder, ResolvesWindowsNamesInTheProgramFolder) {
  std::string rasgun = Script("Rasgun", "exit 0");
  std::string tolmek = Script("Tolmek.exe", "exit 0");
  dir.Write("notes.txt", "not a program");
  dir.Write("bin/Helper", "");
  ::chmod((dir / "bin/Helper").c_str(), 0755);
  struct Case {
    const char* name;
    std::string path;
  };
  // A trailing .exe may be dropped and case ignored, so rasgun.EXE finds Rasgun. The reverse does
  // not hold: Tolmek does not find Tolmek.exe. notes.txt exists but is not executable, so it gives
  // the empty path, as a missing name does.
  for (const Case& c : {Case{".\\Rasgun.exe", rasgun}, Case{"rasgun.EXE", rasgun}, Case{"Rasgun", rasgun},
                        Case{"Tolmek.exe", tolmek}, Case{"Tolmek", ""}, Case{"notes.txt", ""},
                        Case{"Missing.exe", ""}, Case{".\\BIN\\helper", dir / "bin/Helper"}, Case{"/bin/sh", "/bin/sh"},
                        Case{"", ""}}) {
    EXPECT_EQ(ResolveProgram(c.name), c.path) << c.name;
  }
}

TEST_F(ProgramFolder, StartsWithArgumentsAndFolderAndReportsTheExitCode) {
  Script("Probe.exe", "pwd > \"$OUT\"\nfor a in \"$@\"; do echo \"[$a]\" >> \"$OUT\"; done\nexit 7");
  dir.Write("work/.keep", "");
  // Set before the start, because the child gets its copy of the environment then.
  setenv("OUT", (dir / "out.txt").c_str(), 1);
  std::string error;
  int pid = StartCommandLine(".\\Probe.exe \"two words\" $(touch pwned) ;x", dir / "work", false, &error);
  ASSERT_GT(pid, 0) << error;
  int code = -1;
  ASSERT_TRUE(WaitProcess(pid, 10000, &code));
  EXPECT_EQ(code, 7);
  // No shell sees the command line: $(touch pwned) is just split at its blank into two arguments,
  // and ;x stays one. Had a shell run it, the file pwned would lie in the working folder checked
  // next.
  EXPECT_EQ(Read("out.txt"), MapPath(dir / "work") + "\n[two words]\n[$(touch]\n[pwned)]\n[;x]\n");
  EXPECT_FALSE(FileExists(dir / "work/pwned"));
  EXPECT_FALSE(WaitProcess(pid, 0, &code));   // already waited for
}

TEST_F(ProgramFolder, MissingProgramOrFolderIsAClearError) {
  Script("Here", "exit 0");
  std::string error;
  EXPECT_EQ(StartProcess(".\\Nivask.exe", {"-runbyzentrik"}, "", false, &error), 0);
  EXPECT_EQ(error, "program not found: .\\Nivask.exe");
  // The program exists here, so the working folder is the only thing that can fail.
  EXPECT_EQ(StartProcess("Here", {}, dir / "nowhere", false, &error), 0);
  EXPECT_EQ(error, "working folder not found: " + dir / "nowhere");
  EXPECT_EQ(StartCommandLine("   ", "", false, &error), 0);
}

TEST_F(ProgramFolder, DetachedStartGivesTheProgramsOwnId) {
  // $$ is the shell's process id, and exec keeps that id for sleep. The id in the file therefore
  // still names a live process when it is checked below.
  Script("Companion.dll", "echo $$ > \"$OUT\"; exec sleep 5");
  setenv("OUT", (dir / "pid.txt").c_str(), 1);
  int pid = StartProcess(".\\Companion.dll", {"12345"}, "", true);
  ASSERT_GT(pid, 0);
  // The shell makes the file before it writes the line: wait for the whole line.
  ASSERT_TRUE(plat::testing::PumpUntil([&] {
    const std::string text = Read("pid.txt");
    return text != "<missing>" && !text.empty() && text.back() == '\n';
  }));
  EXPECT_EQ(Read("pid.txt"), std::to_string(pid) + "\n");
  EXPECT_TRUE(ProcessExists(pid));
  EXPECT_FALSE(WaitProcess(pid, 0));   // nobody's child
  ::kill(pid, SIGKILL);
}

TEST_F(ProgramFolder, WaitGivesUpAfterTheTimeOut) {
  Script("Sleeper", "exec sleep 30");
  int pid = StartProcess("Sleeper", {}, "", false);
  ASSERT_GT(pid, 0);
  // The wait ends long before the 30 second sleep. Giving up must not use up the child, as the
  // same id is waited for again after the kill.
  EXPECT_FALSE(WaitProcess(pid, 50));
  ::kill(pid, SIGKILL);
  int code = 0;
  ASSERT_TRUE(WaitProcess(pid, 10000, &code));
  // Death by a signal is reported as a shell does it: 128 plus the signal number, here 128 + 9 =
  // 137.
  EXPECT_EQ(code, 128 + SIGKILL);
}

// Copies of one binary under two names: instances are told apart by their program file.
TEST_F(ProgramFolder, ListsAndEndsTheInstancesOfOneProgramFile) {
  // Real binaries are needed: a script would run as /bin/sh, and both names would then have the
  // same program file.
  std::filesystem::copy_file("/bin/sleep", dir / "Twin");
  std::filesystem::copy_file("/bin/sleep", dir / "Other");
  int a = StartProcess(dir / "Twin", {"30"}, "", false);
  int b = StartProcess(dir / "Twin", {"30"}, "", true);
  int other = StartProcess(dir / "Other", {"30"}, "", false);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_GT(other, 0);
  std::vector<int> want{a, b};
  // The list is expected in ascending order of id, which need not be the order of starting.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ListProcessesOfProgram(dir / "Twin"), want);
  EXPECT_TRUE(ListProcessesOfProgram(dir / "Missing").empty());

  EXPECT_TRUE(EndProcess(a, 2000));   // our child: gone once it is a zombie
  EXPECT_TRUE(EndProcess(b, 2000));
  EXPECT_EQ(ListProcessesOfProgram(dir / "Twin"), std::vector<int>{});
  EXPECT_EQ(ListProcessesOfProgram(dir / "Other"), std::vector<int>{other});
  EXPECT_FALSE(EndProcess(static_cast<int>(::getpid()), 100));   // never this process
  EXPECT_TRUE(EndProcess(other, 2000));
  // These two were started attached and are children of the test, so their exit is collected here.
  // The detached b is not.
  WaitProcess(a, 1000);
  WaitProcess(other, 1000);
}

TEST(Process, SplitsCommandLines) {
  struct Case {
    const char* line;
    std::vector<std::string> parts;
  };
  // Two backslashes before a quote give one backslash and an active quote, so a\\"b c" d becomes
  // a\b c and d. One backslash before a quote makes the quote literal. Backslashes elsewhere stay
  // as they are, and a quoted nothing is still one empty argument.
  for (const Case& c : {Case{".\\Nivask.exe -Silently -runbyzentrik", {".\\Nivask.exe", "-Silently", "-runbyzentrik"}},
                        Case{"  \"C:\\Program Files\\x.exe\"  a\tb ", {"C:\\Program Files\\x.exe", "a", "b"}},
                        Case{"a\\\\\"b c\" d", {"a\\b c", "d"}}, Case{"say \\\"hi\\\"", {"say", "\"hi\""}},
                        Case{"\"\"", {""}}, Case{"", {}}}) {
    EXPECT_EQ(SplitCommandLine(c.line), c.parts) << c.line;
  }
}

}  // namespace
