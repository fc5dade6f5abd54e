/*
 * Checks that windows can be found, posted to and sent copy-data blocks across process borders,
 * and that the socket behind this stays private and frugal. The IpcPeer fixture starts a helper
 * program, waits until its window can be found by class and title, and ends it again with a posted
 * kQuit. In between, a test sends or posts to the peer, and Inbox, a window of the test process,
 * records what comes back. The remaining tests need no helper: they use windows of their own
 * process, a child that has already ended, or raw connections to the socket file.
 */
#include "platform/ipc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;
using plat::testing::AllocatedBytes;
using plat::testing::PumpUntil;

// The peer program's messages (tests/helpers/ipc_peer.cpp).
constexpr UINT kAsk = WM_USER + 5;
constexpr UINT kAnswer = WM_USER + 6;
constexpr UINT kQuit = WM_USER + 9;

// Records the copy-data blocks and answers that reach it.
class Inbox : public MessageWindow {
 public:
  struct Block {
    ULONG_PTR id;
    std::string bytes;
    DWORD senderPid;
    HWND from;
  };
  LRESULT WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_COPYDATA) {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
      blocks.push_back({cds->dwData, std::string(static_cast<const char*>(cds->lpData), cds->cbData), cds->senderPid,
                        static_cast<HWND>(w)});
      return 77;
    }
    if (msg == kAnswer) answers.push_back(w);
    return MessageWindow::WndProc(h, msg, w, l);
  }
  std::vector<Block> blocks;
  std::vector<WPARAM> answers;
};

// Linux lists one entry per thread in this folder. The result is 0 if the folder can't be opened.
std::size_t ThreadCount() {
  std::size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

// Another program of the user that shares a window.
class IpcPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the title keeps test runs at the same time from finding each other's peer.
    title = "peer-" + std::to_string(::getpid());
    std::string error;
    pid = StartProcess(ProgramDir() + "plat_ipc_peer", {title}, "", false, &error);
    ASSERT_GT(pid, 0) << error;
    ASSERT_TRUE(PumpUntil([&] { return (peer = FindWindowGlobal("ZenPeer", title)) != 0; }, 10000));
    ASSERT_TRUE(inbox.Create("TfrmTest", "testFrame"));
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, and without a started peer there is nothing to end.
    if (pid <= 0) return;
    int code = -1;
    if (!PostMessageGlobal(peer, kQuit, 0, 0) || !WaitProcess(pid, 10000, &code)) {
      ::kill(pid, SIGKILL);
      WaitProcess(pid, 10000, &code);
    }
    // The peer gives 3 for kQuit alone; its timer gives 1 and a failed start 2.
    EXPECT_EQ(code, 3);
  }
  std::string title;
  int pid = 0;
  HWND peer = 0;
  Inbox inbox;
};

TEST_F(IpcPeer, CopyDataRoundTripsWithTheAnswerArrivingDuringTheSend) {
  // A shared handle has bit 0 set, a window number in bits 1 to 8 and the process id from bit 9
  // up. For process 1234 and window number 200 that is 631808 + 400 + 1 = 632209. Staying below
  // 2^31 leaves 22 bits for the process id.
  EXPECT_EQ(peer & 1, 1u);
  EXPECT_LT(peer, HWND(1) << 31);
  EXPECT_EQ(static_cast<int>(peer >> 9), pid);
  for (std::size_t size : {std::size_t(13), std::size_t(32928)}) {
    std::string block(size, '\0');
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>('a' + i % 26);
    inbox.blocks.clear();
    LRESULT reply = 0;
    // The peer sends its block 2 to the window named here as sender before it returns, so
    // Inbox::WndProc runs inside this call. For 13 bytes the reply is 1013.
    ASSERT_TRUE(SendCopyData(peer, inbox.Handle(), 1, block.data(), block.size(), &reply));
    EXPECT_EQ(reply, static_cast<LRESULT>(1000 + size));
    // The peer's own block was handled while our send waited: no message loop ran since.
    ASSERT_EQ(inbox.blocks.size(), 1u);
    const Inbox::Block& b = inbox.blocks[0];
    EXPECT_EQ(b.id, 2u);
    EXPECT_EQ(b.bytes, std::string(block.rbegin(), block.rend()));
    EXPECT_EQ(b.senderPid, static_cast<DWORD>(pid));
    EXPECT_EQ(b.from, peer);
  }
}

TEST_F(IpcPeer, PostsOnlyWhatTheWindowTakesAndKnowsItsProcess) {
  EXPECT_EQ(GetWindowProcessId(peer), static_cast<DWORD>(pid));
  HWND mine = ShareWindow(inbox.Handle(), {kAnswer});
  ASSERT_NE(mine, 0u);
  ASSERT_TRUE(PostMessageGlobal(peer, kAsk, 0, static_cast<LPARAM>(mine)));
  ASSERT_TRUE(PumpUntil([&] { return !inbox.answers.empty(); }));
  EXPECT_EQ(inbox.answers[0], static_cast<WPARAM>(pid));
  EXPECT_FALSE(PostMessageGlobal(peer, WM_USER + 77, 0, 0));   // not a message it takes
  // A posted copy-data message would carry only a pointer, which means nothing in another process.
  EXPECT_FALSE(PostMessageGlobal(peer, WM_COPYDATA, 0, 0x1234));
  EXPECT_EQ(FindWindowGlobal("ZenPeer", "no such title"), 0u);
  // A handle of the peer that names no window.
  HWND unknown = (static_cast<HWND>(pid) << 9) | (200 << 1) | 1;
  EXPECT_EQ(GetWindowProcessId(unknown), 0u);
  EXPECT_FALSE(SendCopyData(unknown, 0, 1, "x", 1));
  // Once unshared, our window is out of the peer's reach.
  UnshareWindow(inbox.Handle());
  EXPECT_EQ(GetWindowProcessId(mine), 0u);
  ASSERT_TRUE(PostMessageGlobal(peer, kAsk, 0, static_cast<LPARAM>(mine)));
  // An answer that must not come can't be waited for, so the test allows it 200 ms and then
  // counts.
  plat::testing::PumpFor(200);
  EXPECT_EQ(inbox.answers.size(), 1u);
}

TEST(Ipc, WindowsOfEndedProcessesAreGone) {
  int child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // Waiting reaps the child; until then its process id would still exist.
  ASSERT_TRUE(WaitProcess(child, 10000));
  HWND gone = (static_cast<HWND>(child) << 9) | 1;
  EXPECT_FALSE(IsWindowGlobal(gone));
  EXPECT_FALSE(PostMessageGlobal(gone, WM_USER, 0, 0));
  EXPECT_FALSE(SendCopyData(gone, 0, 1, "x", 1, nullptr, 1000));
}

TEST(Ipc, CopyDataWithinTheProcessCarriesItsOwnId) {
  Inbox inbox;
  ASSERT_TRUE(inbox.Create("Deltrex", "main"));
  HWND shared = ShareWindow(inbox.Handle());
  for (HWND to : {inbox.Handle(), shared}) {
    LRESULT reply = 0;
    ASSERT_TRUE(SendCopyData(to, 0, 110, "abc", 3, &reply));
    EXPECT_EQ(reply, 77);
  }
  ASSERT_EQ(inbox.blocks.size(), 2u);
  EXPECT_EQ(inbox.blocks[1].bytes, "abc");
  EXPECT_EQ(inbox.blocks[1].senderPid, static_cast<DWORD>(::getpid()));
  EXPECT_EQ(FindWindowGlobal("Deltrex", ""), inbox.Handle());
  EXPECT_EQ(GetWindowProcessId(shared), static_cast<DWORD>(::getpid()));
}

// Only the user's own processes can reach the socket: the folder is the user's alone.
TEST(Ipc, SocketIsPrivateToTheUser) {
  Inbox inbox;
  ASSERT_TRUE(inbox.Create());
  ASSERT_NE(ShareWindow(inbox.Handle()), 0u);
  std::string dir = UserRuntimeDir() + "ipc";
  std::string path = dir + "/" + std::to_string(::getpid()) + ".sock";
  struct stat st;
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u);
  if (::geteuid() != 0) GTEST_SKIP() << "another user can only be tried as root";
  // As root, become another user and try to connect.
  int child = ::fork();
  if (child == 0) {
    // The group goes first, because a process that has given up root can't change it any more.
    // Exit code 2 means the switch failed, 1 that the connection was accepted and 0 that it was
    // refused.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 1 : 0);
  }
  int code = -1;
  ASSERT_TRUE(WaitProcess(child, 10000, &code));
  EXPECT_EQ(code, 0);
}

// Another program of the user opens many connections that announce a large copy-data block and
// then say nothing: the server neither makes a thread for each nor takes what they announce.
TEST(Ipc, IdleConnectionsTakeNeitherThreadsNorTheMemoryTheyAnnounce) {
  Inbox inbox;
  ASSERT_TRUE(inbox.Create());
  const HWND shared = ShareWindow(inbox.Handle());
  ASSERT_NE(shared, 0u);
  const std::string path = UserRuntimeDir() + "ipc/" + std::to_string(::getpid()) + ".sock";
  plat::testing::PumpFor(50);
  const std::size_t threads = ThreadCount();
  const std::size_t bytes = AllocatedBytes();

  // A copy-data header ("ZIPC", kind 4, the window) announcing 8 MiB.
  char header[60] = {};
  const std::uint32_t magic = 0x4350495A, kind = 4, announced = 8u << 20;
  std::memcpy(header, &magic, 4);
  std::memcpy(header + 4, &kind, 4);
  std::memcpy(header + 8, &shared, 8);
  std::memcpy(header + 52, &announced, 4);
  std::vector<int> fds;
  for (int i = 0; i < 40; ++i) {
    // Without SOCK_NONBLOCK, connect would wait for room in a full queue and could block the test.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    // A full queue refuses the rest, as it should.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      EXPECT_EQ(::send(fd, header, sizeof header, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof header));
    }
    // The descriptors stay open until the counts are taken, or the server would see closed
    // connections rather than idle ones.
    fds.push_back(fd);
  }
  plat::testing::PumpFor(300);
  EXPECT_LE(ThreadCount(), threads + 1);
  // The bound of 4 MiB is below even a single announced block of 8 MiB; taking all 40 would need
  // 320 MiB.
  EXPECT_LT(AllocatedBytes(), bytes + (4u << 20));
  for (int fd : fds) ::close(fd);
  UnshareWindow(inbox.Handle());
}

}  // namespace
