// The shared helpers: address and number rules, record files, stored passwords, the program's
// date, adapter addresses, and the input-check collector with its one box.
#include "orderclient/share/shared_utils.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>

#include <cstdlib>
#include <optional>

#include "orderclient/share/aes_string.h"
#include "orderclient/share/global.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/tests/msg_box_answers.h"
#include "platform/files.h"
#include "platform/protect.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using plat::testing::TempDir;

// Parts are judged one by one after blanks around the text are dropped. Three parts pass as well
// as four, while an empty part, a fifth part, a sign, a letter, a value over 255 or a four-digit
// part such as 0001 fails.
TEST(SharedUtils, IsValidIPv4) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"192.168.1.20", true}, {" 10.0.0.1 ", true}, {"10.0.0", true},    {"255.255.255.255", true},
      {"1.2.3.256", false},   {"1..3.4", false},     {"1.2.3.4.5", false}, {"1.2.3.a", false},
      {"", false},            {"1.2.3.4.", false},   {"-1.2.3.4", false},  {"0001.2.3.4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidIPv4(c.text), c.ok) << c.text;
}

// A step rounds to its nearest multiple with halves going up: 25 is 2.5 steps of 10 and gives 30,
// 24 is 2.4 steps and gives 20. A step of 0 hands the value back, so nothing is divided by it.
TEST(SharedUtils, RoundingPaddingAndColours) {
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(2.4), 2);
  EXPECT_EQ(RoundToStep(10, 25), 30);
  EXPECT_EQ(RoundToStep(10, 24), 20);
  EXPECT_EQ(RoundToStep(0, 24), 24);
  // An empty text stays empty even with padding on, so a number that is not there does not turn
  // into eight zeros.
  EXPECT_EQ(PadLeft("7", "0", 8, true), "00000007");
  EXPECT_EQ(PadLeft("", "0", 8, true), "");
  EXPECT_EQ(PadLeft("7", "0", 8, false), "7");
  // The low byte of the colour number comes first in the text: 0x332211 is written as 11, 22, 33.
  EXPECT_EQ(ColorToHex(0x00332211), "112233");
  // One step of two is half way for each channel: 0A, 14 and 64 (10, 20 and 100) become 05, 0A and
  // 32 (5, 10 and 50).
  EXPECT_EQ(BlendColor(0x000000, 0x0A1464, 2, 1), 0x050A32u);
  // The last argument is the weight of the first colour, from 0 (all second) to 255 (all first).
  EXPECT_EQ(MixColors(0x0000FF, 0xFF0000, 255), 0x0000FFu);
  EXPECT_EQ(MixColors(0x0000FF, 0xFF0000, 0), 0xFF0000u);
}

TEST(SharedUtils, RecordListsTakeWholeFilesOnly) {
  TempDir dir;
  // With 32-byte records 250 bytes leave a rest and are refused, while 256 bytes make exactly 8
  // records.
  dir.Write("bad.dat", std::string(250, 'x'));
  dir.Write("good.dat", std::string(256, 'y'));
  std::vector<std::string> list{"keep"};
  EXPECT_FALSE(LoadRecordList(list, 32, dir / "bad.dat"));
  // A refused load must leave the caller's list as it was, so the one entry is still there.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(LoadRecordList(list, 32, dir / "missing.dat"));
  list.clear();
  ASSERT_TRUE(LoadRecordList(list, 32, dir / "good.dat"));
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[7], std::string(32, 'y'));

  // Each record takes 4 bytes: "ab" is filled up with two NULs, the empty entry is left out and
  // the 40 z's are cut to 4, which makes 8 bytes. The bar in the name is dropped, so the file is
  // found as out.dat.
  ASSERT_TRUE(SaveRecordList({"ab", "", std::string(40, 'z')}, 4, dir / "|out.dat"));
  EXPECT_EQ(plat::ReadFileBytes(dir / "out.dat").value_or(""), std::string("ab\0\0zzzz", 8));
}

// A user of its own for the platform's protection.
class StoredPasswords : public ::testing::Test {
 protected:
  // The key is forgotten after the variable has changed, so a key held from the former folder is
  // not carried into the test. TearDown keeps the same order on the way back.
  void SetUp() override {
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) saved_ = v;
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    plat::testhooks::ForgetProtectKey();
  }
  void TearDown() override {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    plat::testhooks::ForgetProtectKey();
  }
  TempDir home_;
  // Empty when the variable was not set at all; TearDown then removes it instead of leaving it set
  // to an empty text.
  std::optional<std::string> saved_;
};

// One function goes both ways and decides by the text it gets: a plain password is protected,
// while a text with the prefix or an old cipher text is turned back into the password. Blanks
// around a new password are lost on the way.
TEST_F(StoredPasswords, NewSavesAreProtectedAndOldCipherTextsStillRead) {
  std::string stored = CryptSavedPassword(" secret1 ");
  ASSERT_EQ(stored.rfind(kProtectedPrefix, 0), 0u);
  EXPECT_EQ(stored.find("secret1"), std::string::npos);
  EXPECT_EQ(CryptSavedPassword(stored), "secret1");

  std::string old = EncryptString("oldpass", kSavedPasswordKeyText, plat::AesKeySize::Aes128);
  ASSERT_GE(old.size(), 48u);
  EXPECT_EQ(CryptSavedPassword(old), "oldpass");
  // The key text takes part in reading an old cipher text, so another one must not give the
  // password.
  EXPECT_NE(CryptSavedPassword(old, "{another key text of 38 characters!!}"), "oldpass");

  // A long password is a password: protected, never "deciphered" into garbage.
  const std::string longPlain = "this is a rather long pass phrase of fifty characters";
  // The phrase has 53 characters, more than the 48 that an old cipher text has at least, so length
  // alone cannot decide which of the two a text is.
  std::string kept = CryptSavedPassword(longPlain);
  ASSERT_EQ(kept.rfind(kProtectedPrefix, 0), 0u);
  EXPECT_EQ(CryptSavedPassword(kept), longPlain);
  // A text with the prefix whose rest cannot be opened gives an empty password, not the stored
  // text itself.
  EXPECT_EQ(CryptSavedPassword(std::string(kProtectedPrefix) + "tampered"), "");
}

// The date is kept as a number of days away from the clock's date. Setting the clock's own date
// therefore brings the offset back to 0, and the test ends that way because the offset outlives
// it.
TEST(SharedUtils, LocalDateIsAnOffsetNeverTheClock) {
  std::string today = ProgramDateText();
  ASSERT_TRUE(SetLocalDate("2030-01-01"));
  EXPECT_EQ(ProgramDateText(), "2030-01-01");
  EXPECT_NE(LocalDateOffsetDays(), 0);
  // An empty text, a day the calendar lacks, other separators and words are refused, and the date
  // set before stays in force.
  for (const char* bad : {"", "2030-02-30", "2030/01/01", "tomorrow"}) EXPECT_FALSE(SetLocalDate(bad)) << bad;
  EXPECT_EQ(ProgramDateText(), "2030-01-01");
  ASSERT_TRUE(SetLocalDate(today));
  EXPECT_EQ(LocalDateOffsetDays(), 0);
}

// The text is compared with all addresses of an adapter taken together. The second adapter has
// two, so neither one of them nor both joined by a comma finds it, while the first is found by its
// single address.
TEST(SharedUtils, MacOfIPMatchesAnAdaptersWholeAddressList) {
  plat::AdapterInfo one;
  one.ipv4 = {"10.0.0.5"};
  one.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  one.macLength = 6;
  plat::AdapterInfo two;
  two.ipv4 = {"192.168.1.20", "192.168.1.21"};
  two.mac = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01};
  two.macLength = 6;
  std::vector<plat::AdapterInfo> list{one, two};
  EXPECT_EQ(MacOfIP("10.0.0.5", list), "001A2B3C4D5E");
  EXPECT_EQ(MacOfIP("192.168.1.20", list), "");
  EXPECT_EQ(MacOfIP("192.168.1.20,192.168.1.21", list), "");   // not an address text at all
  EXPECT_EQ(MacOfIP("10.0.0.6", list), "");
  EXPECT_EQ(MacOfIP("x", list), "");
}

// Runs on the machine's real adapters: the first one with a 6-byte hardware address and an IPv4
// address is checked, and the test is skipped if there is none.
TEST(SharedUtils, TheLoginReportsTheMacOfTheAdapterHoldingItsAddress) {
  auto adapters = plat::ListAdapters();
  ASSERT_TRUE(adapters.has_value());
  for (const plat::AdapterInfo& a : *adapters) {
    if (a.macLength != 6 || a.ipv4.empty()) continue;
    std::string joined;
    for (const std::string& ip : a.ipv4) joined += (joined.empty() ? "" : ",") + ip;
    std::string mac = MacOfAddress(a.ipv4.front());
    EXPECT_EQ(mac.size(), 12u);
    // MacOfIP can agree only here, since two addresses joined by a comma are refused as no
    // address.
    if (a.ipv4.size() == 1) {
      EXPECT_EQ(MacOfIP(joined), mac);
    }
    return;
  }
  GTEST_SKIP() << "no adapter with an IPv4 address and a hardware address";
}

// Calls with a text and false collect and return false; the call with true shows what was
// collected as one box, the texts parted by a line break. It returns true only if there was
// something to show.
TEST(CheckMessages, TwoFailuresMakeOneBoxAndFocusTheFirstControl) {
  QWidget form;
  QLineEdit first(&form), second(&form);
  form.show();
  form.activateWindow();
  // The focus starts on the second control, so finding it on the first later proves that it was
  // moved.
  second.setFocus();
  plat::testing::PumpFor(20);
  testing::MsgBoxAnswers boxes;
  std::vector<int> sounds;
  SetMsgBoxSoundPlayer([&](int e) { sounds.push_back(e); });

  EXPECT_FALSE(CollectCheckMessage("价格不能为空", &first, false));
  EXPECT_FALSE(CollectCheckMessage("数量不能为空", &second, false));
  EXPECT_TRUE(CollectCheckMessage("", nullptr, true));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "价格不能为空；\r数量不能为空；");
  EXPECT_EQ(sounds, std::vector<int>{24});
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return first.hasFocus(); }, 2000));

  EXPECT_FALSE(CollectCheckMessage("", nullptr, true));   // nothing collected: nothing shown
  EXPECT_EQ(boxes.count(), 1u);
  // The player holds references to locals of this test and has to be taken out before they go.
  SetMsgBoxSoundPlayer(nullptr);
}

TEST(CheckMessages, MsgBoxSoundsAndButtons) {
  testing::MsgBoxAnswers boxes;
  // The answer has to be waiting before the box opens, since MsgBox returns only once it is
  // answered.
  boxes.Answer(plat::IDCANCEL);
  EXPECT_EQ(MsgBox("确认？", 1, kMsgQuestion), plat::IDCANCEL);
  EXPECT_EQ(boxes.last().results, (std::vector<int>{plat::IDOK, plat::IDCANCEL}));
  EXPECT_EQ(boxes.last().caption, "提示 - " + MsgBoxCaption());
  // Kinds 0 and 3 share event 23, and kinds outside the known ones fall to 34, an event without a
  // name and so without a sound.
  struct Case {
    int kind, event;
  } cases[] = {{0, 23}, {1, 24}, {2, 25}, {3, 23}, {4, 34}, {255, 34}};
  for (const Case& c : cases) EXPECT_EQ(MsgBoxSoundEvent(c.kind), c.event) << c.kind;
}

}  // namespace
}  // namespace corvord

namespace corvord {
namespace {

// Placeholders are filled from left to right, and each value is percent-encoded, so the &, = and %
// in a password cannot end or split its parameter.
TEST(SharedUtils, TheMarginCentreAddressEncodesEveryValue) {
  EXPECT_EQ(FormatCfmmcUrl("https://h/loginByKey.do?companyID=%S&keyid=%D&userid=%S&passwd=%S", "0001", "12",
                           "u 1", "p&w=1%"),
            "https://h/loginByKey.do?companyID=0001&keyid=12&userid=u%201&passwd=p%26w%3D1%25");
  EXPECT_EQ(FormatCfmmcUrl("x%S%S%S%S%S", "a", "b", "c", "d"), "xabcd%S");   // no fifth value
}

// The first call moves the program's date and shows the box; the same date again is accepted
// silently. A bad date changes nothing, and going back to today needs no box.
TEST(SharedUtils, AServerDateThatDiffersIsAdoptedAndToldOnce) {
  testing::MsgBoxAnswers boxes;
  const std::string today = ProgramDateText();
  ASSERT_TRUE(AdoptServerDate("2031-05-06"));
  ASSERT_TRUE(AdoptServerDate("2031-05-06"));
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.last().text.find("2031-05-06"), std::string::npos);
  EXPECT_FALSE(AdoptServerDate("bad"));
  ASSERT_TRUE(AdoptServerDate(today));
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(LocalDateOffsetDays(), 0);
}

TEST(TreeChecks, CascadeDownAndUncheckUp) {
  QTreeWidget tree;
  auto* root = new QTreeWidgetItem(&tree);
  auto* child = new QTreeWidgetItem(root);
  auto* leaf = new QTreeWidgetItem(child);
  SetTreeViewCheckBoxes(&tree);
  EXPECT_FALSE(IsTreeNodeChecked(leaf));
  CheckTreeNodeCascade(root, true);
  EXPECT_TRUE(IsTreeNodeChecked(root) && IsTreeNodeChecked(child) && IsTreeNodeChecked(leaf));
  // Unchecking climbs: a parent may not stay checked above an unchecked leaf, so the child and the
  // root lose their marks too.
  CheckTreeNodeCascade(leaf, false);
  EXPECT_FALSE(IsTreeNodeChecked(leaf));
  EXPECT_FALSE(IsTreeNodeChecked(child));
  EXPECT_FALSE(IsTreeNodeChecked(root));
}

}  // namespace
}  // namespace corvord
