// Global hot keys and the atoms their identifiers come from.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "platform/files.h"
#include "platform/hot_key.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace {

using namespace plat;
using plat::testing::PumpUntil;
using plat::testing::TestWindow;

TEST(GlobalAtoms, OneValuePerNameCountedUntilTheLastDelete) {
  ATOM a = GlobalAddAtom("UserDefineHotKey");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("userdefinehotkey"), a);
  ATOM b = GlobalAddAtom("Other");
  EXPECT_NE(b, a);
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_TRUE(GlobalDeleteAtom(a));
  EXPECT_TRUE(GlobalDeleteAtom(a));
  EXPECT_FALSE(GlobalDeleteAtom(a));
  EXPECT_TRUE(GlobalDeleteAtom(b));
}

TEST(GlobalHotKeys, AbsentWithoutADesktopGrab) {
  SetGlobalHotKeysAvailable(false);
  TestWindow w;
  EXPECT_FALSE(RegisterHotKey(w.Handle(), 1, MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_FALSE(HotKeyPressed(MOD_CONTROL | MOD_ALT, 'A'));
}

TEST(GlobalHotKeys, OnlyTheExactCombinationReachesItsHolder) {
  SetGlobalHotKeysAvailable(true);
  TestWindow w, other;
  ASSERT_TRUE(RegisterHotKey(w.Handle(), 9, MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_FALSE(RegisterHotKey(other.Handle(), 1, MOD_CONTROL | MOD_ALT, 'A'));   // taken
  EXPECT_FALSE(HotKeyPressed(MOD_CONTROL | MOD_ALT | MOD_SHIFT, 'A'));
  ASSERT_TRUE(HotKeyPressed(MOD_CONTROL | MOD_ALT, 'A'));
  ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_HOTKEY) == 1; }));
  EXPECT_EQ(w.Messages(WM_HOTKEY)[0].wParam, 9u);
  EXPECT_EQ(w.Messages(WM_HOTKEY)[0].lParam, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_TRUE(UnregisterHotKey(w.Handle(), 9));
  EXPECT_FALSE(HotKeyPressed(MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_TRUE(RegisterHotKey(other.Handle(), 1, MOD_CONTROL | MOD_ALT, 'A'));
  SetGlobalHotKeysAvailable(false);
}

// On a real X server: a program of ours holds Ctrl+Alt+A and Ctrl+Alt+B (tests/helpers/
// hot_key_peer.cpp); this test is another client of the same server that presses keys through
// the test extension and tries the same grabs.
class XServer {
 public:
  ~XServer() {
    if (conn_) xcb_disconnect(conn_);
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(10000)) server_.kill();
      server_.waitForFinished(10000);
    }
  }
  // Starts Xvfb on a display it picks itself; empty on failure.
  std::string Start(const QString& program) {
    server_.setProgram(program);
    server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    server_.start();
    if (!server_.waitForStarted(10000)) return {};
    QByteArray out;
    if (!PumpUntil([&] { out += server_.readAllStandardOutput(); return out.contains('\n'); }, 30000)) return {};
    std::string display = ":" + out.trimmed().toStdString();
    conn_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(conn_)) return {};
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    return display;
  }
  xcb_keycode_t Code(xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, count), nullptr);
    xcb_keycode_t code = 0;
    for (int k = 0; reply && k < count && !code; ++k)
      if (xcb_get_keyboard_mapping_keysyms(reply)[k * reply->keysyms_per_keycode] == sym)
        code = static_cast<xcb_keycode_t>(setup->min_keycode + k);
    std::free(reply);
    return code;
  }
  // Presses the keys in order and lets them go in reverse, as a person does.
  void Press(std::initializer_list<xcb_keysym_t> syms) {
    std::vector<xcb_keycode_t> codes;
    for (auto s : syms) codes.push_back(Code(s));
    for (auto c : codes) xcb_test_fake_input(conn_, XCB_KEY_PRESS, c, XCB_CURRENT_TIME, root_, 0, 0, 0);
    for (auto c = codes.rbegin(); c != codes.rend(); ++c)
      xcb_test_fake_input(conn_, XCB_KEY_RELEASE, *c, XCB_CURRENT_TIME, root_, 0, 0, 0);
    free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));   // round trip
  }
  // Whether this client gets the grab of the key with these modifiers (false: someone holds it).
  bool Grab(xcb_keysym_t sym, std::uint16_t mods) {
    auto cookie = xcb_grab_key_checked(conn_, 1, root_, mods, Code(sym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(conn_, cookie);
    bool got = error == nullptr;
    std::free(error);
    return got;
  }
  void Ungrab(xcb_keysym_t sym, std::uint16_t mods) {
    xcb_ungrab_key(conn_, Code(sym), root_, mods);
    free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
  }

 private:
  QProcess server_;
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
};

constexpr xcb_keysym_t kCtrl = 0xffe3, kAlt = 0xffe9, kShift = 0xffe1, kNumLock = 0xff7f, kCapsLock = 0xffe5;
constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

TEST(GlobalHotKeys, GrabbedOnTheXServerAndDeliveredToTheHolder) {
  QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  std::string display = x.Start(xvfb);
  ASSERT_FALSE(display.empty());

  QProcess peer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display));
  env.insert("QT_QPA_PLATFORM", "xcb");
  // The system's X keyboard library hands strndup a buffer without a NUL at its end, which the
  // strict string checks count as an overflow; everything else stays checked.
  if (env.contains("ASAN_OPTIONS"))
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS").replace("strict_string_checks=1", "strict_string_checks=0"));
  peer.setProcessEnvironment(env);
  peer.setProcessChannelMode(QProcess::SeparateChannels);
  peer.start(QString::fromStdString(ProgramDir() + "plat_hot_key_peer"), {});
  ASSERT_TRUE(peer.waitForStarted(10000));
  QStringList lines;
  QByteArray pending;
  auto waitLines = [&](int n) {
    return PumpUntil([&] {
      pending += peer.readAllStandardOutput();
      for (int end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
        lines << QString::fromUtf8(pending.left(end));
      return lines.size() >= n;
    }, 30000);
  };
  ASSERT_TRUE(waitLines(1)) << display << ": " << peer.readAllStandardError().toStdString();
  ASSERT_EQ(lines[0].toStdString(), "ready 1 1");
  // The server holds the keys for the peer, with NumLock and CapsLock as well.
  EXPECT_FALSE(x.Grab('a', kCtrlAlt));
  EXPECT_FALSE(x.Grab('a', kCtrlAlt | XCB_MOD_MASK_2));
  EXPECT_FALSE(x.Grab('a', kCtrlAlt | XCB_MOD_MASK_LOCK));
  EXPECT_TRUE(x.Grab('a', kCtrlAlt | XCB_MOD_MASK_SHIFT));   // not asked for: free
  x.Ungrab('a', kCtrlAlt | XCB_MOD_MASK_SHIFT);

  const std::string keyA = std::to_string(MAKELPARAM(MOD_CONTROL | MOD_ALT, 'A'));
  const std::string keyB = std::to_string(MAKELPARAM(MOD_CONTROL | MOD_ALT, 'B'));
  x.Press({kShift, kCtrl, kAlt, 'a'});   // held with Shift: not the peer's key
  x.Press({kCtrl, kAlt, 'b'});
  ASSERT_TRUE(waitLines(2));
  EXPECT_EQ(lines[1].toStdString(), "hotkey 2 " + keyB);
  x.Press({kNumLock});
  x.Press({kCtrl, kAlt, 'a'});
  x.Press({kNumLock});
  x.Press({kCapsLock});
  x.Press({kCtrl, kAlt, 'a'});
  x.Press({kCapsLock});
  ASSERT_TRUE(waitLines(4));
  EXPECT_EQ(lines[2].toStdString(), "hotkey 1 " + keyA);
  EXPECT_EQ(lines[3].toStdString(), "hotkey 1 " + keyA);

  // Unregistering gives the key back to the server; once another client has it, it is refused.
  peer.write("unregister\n");
  ASSERT_TRUE(waitLines(5));
  EXPECT_EQ(lines[4].toStdString(), "unregistered 1");
  EXPECT_TRUE(x.Grab('a', kCtrlAlt));
  EXPECT_FALSE(x.Grab('b', kCtrlAlt));   // still the peer's
  peer.write("register\n");
  ASSERT_TRUE(waitLines(6));
  EXPECT_EQ(lines[5].toStdString(), "registered 0");

  // The Caps Lock state is the X server's, whichever client locked it.
  x.Press({kCapsLock});
  peer.write("caps\n");
  ASSERT_TRUE(waitLines(7));
  EXPECT_EQ(lines[6].toStdString(), "caps 1");
  x.Press({kCapsLock});
  peer.write("caps\n");
  ASSERT_TRUE(waitLines(8));
  EXPECT_EQ(lines[7].toStdString(), "caps 0");

  peer.write("quit\n");
  EXPECT_TRUE(peer.waitForFinished(30000));
  waitLines(0);
  EXPECT_EQ(lines.size(), 8) << lines.join('|').toStdString();
}

}  // namespace
