/*
 * Tests an on-screen keyboard from its XML layout file to the text it types. A layout is parsed
 * into picture sets and regions of keys, the keys are sorted and placed in a grid, and TLayout
 * makes a button of each. Shift and Caps, whether clicked or pressed on the real keyboard, are
 * shared state that decides the captions and what a click inserts into the bound edit. The fixture
 * writes layout and pictures into a temporary directory, so nothing depends on installed files.
 */
#include "orderclient/share/onscreen_keyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <set>

#include "orderclient/share/own_edits.h"
#include "platform/keystate.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace corvord {
namespace {

using plat::testing::TempDir;

// One region of three columns with keys of 20 by 10 and a spacing of 1, so columns start 21 pixels
// apart and rows 11. The sort type decides the order in which the keys fill the grid.
std::string KeysXml(const std::string& keys, int sortType = 0) {
  return "<Region Left=\"0\" Top=\"0\" ImgId=\"1\" ColCount=\"3\" BtnWidth=\"20\" BtnHeight=\"10\" ColSpace=\"1\" "
         "RowSpace=\"1\" SortType=\"" + std::to_string(sortType) + "\">" + keys + "</Region>";
}

// A layout file in GBK with its pictures beside it.
class KeyboardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage n(10, 10, QImage::Format_RGB32);
    n.fill(Qt::gray);
    ASSERT_TRUE(n.save(QString::fromStdString(dir / "n.bmp"), "BMP"));
    ASSERT_TRUE(n.save(QString::fromStdString(dir / "d.png"), "PNG"));
  }

  // The conversion makes the bytes match the declared GB2312; the Chinese font name comes back
  // right only if the parser decodes them. The unknown Other element must be skipped without
  // losing the regions behind it.
  std::string Layout(const std::string& regions) const {
    return plat::Utf8ToGbk(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
        "<键盘 BackColor=\"16777215\" FontName=\"宋体\" FontColor=\"255\" FontSize=\"9\" FontBold=\"true\" "
        "FontCharset=\"134\" Border=\"2\">\n"
        "<BtnImgs ImgId=\"1\"><NormalImg FileName=\"n.bmp\" LeftBorder=\"2\" TopBorder=\"3\" RightBorder=\"4\" "
        "BottomBorder=\"5\"/><DownImg FileName=\"d.png\"/><OverImg FileName=\"missing.bmp\" LeftBorder=\"9\"/>"
        "</BtnImgs>\n<Other/>\n" + regions + "</键盘>\n");
  }

  std::string Write(const std::string& regions) const {
    dir.Write("KeyLayout.xml", Layout(regions));
    return dir / "KeyLayout.xml";
  }

  // Reads the first region in its order after sorting, including a key code of 0. at() throws if
  // the parse gave no region.
  static std::vector<int> Codes(const KeyboardLayout& l) {
    std::vector<int> out;
    for (const TKey& k : l.regions.at(0).keys) out.push_back(k.KeyCode);
    return out;
  }

  // Tag carries the key code, so keys are found by code and not by position or caption.
  TBMPButton* KeyOf(TLayout& kb, int vk) {
    for (TBMPButton* k : kb.Keys())
      if (k->Tag == vk) return k;
    ADD_FAILURE() << "no key " << vk;
    return nullptr;
  }

  TempDir dir;
  // ReadsTheLayout relies on this order: index 2 is Shift and index 4 is Backspace. Keys without a
  // KeyName, such as 65 and 49, take their caption from the character they type.
  const std::string mainKeys =
      KeysXml("<Key KeyCode=\"65\"/><Key KeyCode=\"49\"/><Key KeyCode=\"16\" KeyName=\"Shift\" AutoCheck=\"true\"/>"
              "<Key KeyCode=\"20\" KeyName=\"Caps\" AutoCheck=\"true\"/><Key KeyCode=\"8\" KeyName=\"退格\"/>"
              "<Key KeyCode=\"88\"/><Key KeyCode=\"13\" KeyName=\"确定\"/>");
};

TEST_F(KeyboardFixture, ReadsTheLayout) {
  std::string error;
  auto layout = ParseKeyboardLayout(Layout(mainKeys), dir.path(), &error);
  ASSERT_TRUE(layout) << error;
  EXPECT_EQ(layout->FontName, "宋体");
  EXPECT_EQ(layout->FontColor, 255u);
  EXPECT_TRUE(layout->FontBold);
  EXPECT_EQ(layout->Border, 2);
  ASSERT_EQ(layout->imgs.size(), 1u);
  const TBtnImg& img = layout->imgs[0];
  EXPECT_TRUE(img.normal.picture);
  EXPECT_FALSE(img.normal.png);
  EXPECT_EQ(img.normal.BottomBorder, 5);
  EXPECT_TRUE(img.down.png);
  EXPECT_FALSE(img.over.picture);  // a missing file leaves the state empty, borders too
  EXPECT_EQ(img.over.LeftBorder, 0);
  ASSERT_EQ(layout->regions.size(), 1u);
  EXPECT_EQ(layout->regions[0].keys[4].KeyName, "退格");
  EXPECT_TRUE(layout->regions[0].keys[2].AutoCheck);

  QSize size;
  const auto places = PlaceKeys(*layout, &size);
  ASSERT_EQ(places.size(), 7u);
  EXPECT_EQ(places[4].rect, QRect(21, 11, 20, 10));   // second row, second column
  // Seven keys in three columns make three rows: 42 + 20 = 62 wide and 22 + 10 = 32 high. The
  // added 4 is twice the Border of 2.
  EXPECT_EQ(size, QSize(2 * 21 + 20 + 4, 2 * 11 + 10 + 4));
}

TEST_F(KeyboardFixture, MalformedFileGivesAReasonAndNoKeyboard) {
  // The Region element is never closed, so the XML is not well formed and must be reported.
  dir.Write("bad.xml", "<KeyBoard><Region></KeyBoard>");
  TLayout kb(nullptr, dir / "bad.xml", dir.path());
  EXPECT_FALSE(kb.LoadError().empty());
  EXPECT_TRUE(kb.Keys().empty());

  // An absent file, unlike a malformed one, is no error: the keyboard is just empty and takes no
  // space.
  TLayout none(nullptr, dir / "absent.xml", dir.path());
  EXPECT_TRUE(none.LoadError().empty());
  EXPECT_TRUE(none.Keys().empty());
  EXPECT_EQ(none.size(), QSize(0, 0));
}

TEST_F(KeyboardFixture, SortOrdersAndTheEndOfARegion) {
  // Key code 0 ends the region, and it is sorted along with the others first. File order 66, 0, 65
  // leaves one button, ascending order puts the 0 in front and leaves none, and descending order
  // puts it last and leaves two.
  const std::string keys = "<K KeyCode=\"66\"/><K KeyCode=\"0\"/><K KeyCode=\"65\"/>";
  struct Case {
    int sortType;
    std::vector<int> order;
    size_t buttons;
  } cases[] = {{0, {66, 0, 65}, 1}, {2, {0, 65, 66}, 0}, {3, {66, 65, 0}, 2}};
  for (const auto& c : cases) {
    auto layout = ParseKeyboardLayout(Layout(KeysXml(keys, c.sortType)), dir.path(), nullptr);
    ASSERT_TRUE(layout);
    EXPECT_EQ(Codes(*layout), c.order) << c.sortType;
    EXPECT_EQ(PlaceKeys(*layout, nullptr).size(), c.buttons) << c.sortType;
  }
}

TEST_F(KeyboardFixture, RandomOrderIsDrawnAnewEachTime) {
  std::string keys;
  for (int vk = 65; vk < 65 + 16; ++vk) keys += "<K KeyCode=\"" + std::to_string(vk) + "\"/>";
  std::set<std::vector<int>> orders;
  for (int i = 0; i < 6; ++i) {
    auto layout = ParseKeyboardLayout(Layout(KeysXml(keys, 1)), dir.path(), nullptr);
    ASSERT_TRUE(layout);
    std::vector<int> codes = Codes(*layout);
    orders.insert(codes);
    std::sort(codes.begin(), codes.end());
    for (int j = 0; j < 16; ++j) ASSERT_EQ(codes[j], 65 + j);  // the same keys, reordered
  }
  // Six equal shuffles of 16 keys are so unlikely that a single order means nothing was shuffled.
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(KeyboardFixture, CaptionsFollowShiftAndCaps) {
  TLayout kb(nullptr, Write(mainKeys), dir.path());
  ASSERT_EQ(kb.Keys().size(), 7u);
  TBMPButton* a = KeyOf(kb, 'A');
  TBMPButton* one = KeyOf(kb, '1');
  TBMPButton* shift = KeyOf(kb, 16);
  TBMPButton* caps = KeyOf(kb, 20);
  EXPECT_EQ(KeyOf(kb, 8)->Caption(), "退格");
  EXPECT_EQ(a->Caption(), "a");
  EXPECT_EQ(one->Caption(), "1");

  // Each step builds on the state left by the one before. The letter is a capital when exactly one
  // of Shift and Caps is on, while the digit's caption follows Shift alone: with both on they read
  // "a" and "!".
  struct Step {
    TBMPButton* click;
    const char* a;
    const char* one;
    bool shiftDown;
    bool capsDown;
  } steps[] = {
      {shift, "A", "!", true, false},
      {caps, "a", "!", true, true},
      {shift, "A", "1", false, true},
      {caps, "a", "1", false, false},
  };
  for (const auto& s : steps) {
    // The soft Shift and Caps keys toggle their own Down when clicked with the mouse.
    s.click->SetDown(!s.click->Down());
    kb.KeyClick(*s.click);
    EXPECT_EQ(a->Caption(), s.a);
    EXPECT_EQ(one->Caption(), s.one);
    EXPECT_EQ(shift->Down(), s.shiftDown);
    EXPECT_EQ(caps->Down(), s.capsDown);
  }
  EXPECT_EQ(KeyOf(kb, 13)->Caption(), "确定");
}

TEST_F(KeyboardFixture, StartsWithTheCapsLockOfTheKeyboard) {
  for (bool locked : {false, true}) {
    plat::SetKeyStateOverride([locked](int vk) { return vk == plat::VK_CAPITAL && locked; });
    TLayout kb(nullptr, Write(mainKeys), dir.path());
    // Removed before the checks, which shows that the lock state was taken in the constructor.
    plat::SetKeyStateOverride(nullptr);
    EXPECT_EQ(kb.CapsOn(), locked);
    EXPECT_EQ(KeyOf(kb, 20)->Down(), locked);
    EXPECT_EQ(KeyOf(kb, 'A')->Caption(), locked ? "A" : "a");
  }
}

TEST_F(KeyboardFixture, PhysicalShiftAndCapsFollowedWhileShown) {
  TLayout kb(nullptr, Write(mainKeys), dir.path());
  // Keys go to an unrelated widget, so the keyboard has to notice them throughout the application
  // and not just in itself.
  QLineEdit other;
  auto send = [&](QEvent::Type t, int key, bool repeat = false) {
    QKeyEvent e(t, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(&other, &e);
  };
  send(QEvent::KeyPress, Qt::Key_Shift);
  EXPECT_FALSE(kb.ShiftDown());  // hidden: not followed
  // Releases the key again, so that the shown keyboard starts with Shift up.
  send(QEvent::KeyRelease, Qt::Key_Shift);
  kb.show();
  send(QEvent::KeyPress, Qt::Key_Shift);
  EXPECT_TRUE(kb.ShiftDown());
  EXPECT_EQ(KeyOf(kb, 'A')->Caption(), "A");
  EXPECT_TRUE(KeyOf(kb, 16)->Down());
  send(QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_EQ(KeyOf(kb, 'A')->Caption(), "a");
  EXPECT_FALSE(KeyOf(kb, 16)->Down());
  send(QEvent::KeyPress, Qt::Key_CapsLock);
  EXPECT_FALSE(kb.CapsOn());  // on its release
  send(QEvent::KeyRelease, Qt::Key_CapsLock);
  EXPECT_TRUE(kb.CapsOn());
  EXPECT_EQ(KeyOf(kb, 'A')->Caption(), "A");
}

TEST_F(KeyboardFixture, KeysTypeIntoTheBoundEdit) {
  TLayout kb(nullptr, Write(mainKeys), dir.path());
  TEditBox edit;
  kb.SetEditBox(&edit);
  edit.setText("abc");
  edit.setCursorPosition(1);
  kb.KeyClick(*KeyOf(kb, 16));  // the soft Shift: X types as X
  kb.KeyClick(*KeyOf(kb, 'X'));
  EXPECT_EQ(edit.text(), "aXbc");
  EXPECT_EQ(edit.cursorPosition(), 2);
  // Selects "bc", which the next X replaces. That X is a capital too: the soft Shift stays on
  // after a key.
  edit.setSelection(2, 2);
  kb.KeyClick(*KeyOf(kb, 'X'));
  EXPECT_EQ(edit.text(), "aXX");

  kb.KeyClick(*KeyOf(kb, 8));  // Backspace arrives as a key message
  // The message is handled by the event loop and not within KeyClick, so the text has to be waited
  // for.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return edit.text() == "aX"; }));

  // Without a bound edit nothing outside the program is typed into, and nothing breaks.
  kb.SetEditBox(nullptr);
  kb.KeyClick(*KeyOf(kb, 'X'));
  EXPECT_EQ(edit.text(), "aX");
}

TEST_F(KeyboardFixture, LayoutFileNamedByConfig) {
  dir.Write("Config.ini", "[Exterior]\r\nKeyRgnFile=" + (dir / "kb.xml") + "\r\n");
  EXPECT_EQ(KeyLayoutFileName(dir / "Config.ini"), dir / "kb.xml");
  const std::string byDefault = KeyLayoutFileName(dir / "none.ini");
  EXPECT_TRUE(byDefault.ends_with("Data/KeyLayout.xml")) << byDefault;
}

TEST(KeyTexts, InsertReplacesTheSelection) {
  struct Case {
    QString text;
    int start, len;
    QString caption;
    QString expected;
    int caret;
  } cases[] = {
      {"abc", 1, 0, "X", "aXbc", 2},
      {"abc", 1, 2, "X", "aX", 2},
      {"", 0, 0, "Tab", "Tab", 1},   // a long name goes in whole
      {"ab", 9, 3, "X", "abX", 3},   // stale positions are kept inside the text
  };
  // The caret moves on by one even for a caption of several letters, as "Tab" shows. In the last
  // row start 9 is cut to 2, the end of "ab", and the length to 0, which puts the caret at 3.
  for (const auto& c : cases) {
    const TypedText t = InsertKeyText(c.text, c.start, c.len, c.caption);
    EXPECT_EQ(t.text, c.expected);
    EXPECT_EQ(t.caret, c.caret);
  }
  // The flags are Shift, then Caps. For letters the two cancel out, so both together give "q".
  EXPECT_EQ(KeyCharacter('Q', false, true), "Q");
  EXPECT_EQ(KeyCharacter('Q', true, true), "q");
  EXPECT_EQ(KeyCharacter(0xBF, true, false), "?");
  EXPECT_EQ(KeyCharacter(0x70, false, false), "");  // F1 types nothing
}

}  // namespace
}  // namespace corvord
