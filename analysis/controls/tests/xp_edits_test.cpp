/*
 * Puts the framed edit, list, rich edit, price, date and tree controls on a host window and checks
 * them by grabbed pixels, typed keys and raised events. The tests place their controls, show the
 * host, and only then grab or type. Typed keys name no target window, so a control is given the
 * focus before Type runs. The last test sends the same keys by two routes and expects one key-down
 * event from each.
 */
#include "analysis/controls/xp_edits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>

#include "analysis/controls/tests/control_fixture.h"
#include "platform/screen.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;
using plat::testing::PumpFor;
using testing::Host;

// Runs the event loop first so that pending layout and painting are done before the widget is
// grabbed.
QImage Screen(QWidget& w) {
  PumpFor(20);
  return w.grab().toImage();
}

void Type(const std::string& keys) {
  for (char ch : keys) {
    // Letters become their upper-case codes and four punctuation marks their OEM key codes, so 'x'
    // is sent as 'X' and '.' as 0xBE. Other characters pass through unchanged, which suits digits,
    // whose key codes equal their character codes. It would not suit '(': 0x28 is the Down key.
    int vk = ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch == '.' ? 0xBE : ch == '-' ? 0xBD : ch == '/' ? 0xBF : ch == ',' ? 0xBC : ch;
    SendKeyInput(0, vk, true);
    SendKeyInput(0, vk, false);
  }
}

TEST(XPFramedControls, OnePixelFlatFrameInPlaceOfTheSunkenEdge) {
  Host host;
  TEdit plain(&host);
  TXPEdit edit(&host);
  TXPListBox list(&host);
  TXPRichEdit rich(&host), bare(&host);
  plain.SetBounds(0, 0, 100, 21);
  edit.SetBounds(0, 30, 100, 21);
  list.SetBounds(0, 60, 100, 60);
  rich.SetBounds(110, 0, 100, 60);
  bare.SetBounds(110, 70, 100, 60);
  bare.SetBorderStyle(bsNone);
  host.ShowNow();
  EXPECT_EQ(PixelOf(Screen(plain), 0, 0), GetSysColor(COLOR_BTNSHADOW));   // the sunken edge
  // Masking both edge bits proves two things at once: the static edge is set and the client edge
  // is not.
  EXPECT_EQ(GetWindowLong(edit.Handle(), GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), WS_EX_STATICEDGE);
  for (TNativeControl* c : std::initializer_list<TNativeControl*>{&edit, &list, &rich}) {
    QImage img = Screen(*c);
    int w = img.width(), h = img.height();
    // Counts the wrong pixels on the four outer strips. Corners are counted twice, which does no
    // harm because the expected sum is 0.
    int frame = PixelsNotOf(img, QRect(0, 0, w, 1), kXPFrameColor) + PixelsNotOf(img, QRect(0, h - 1, w, 1), kXPFrameColor) +
                PixelsNotOf(img, QRect(0, 0, 1, h), kXPFrameColor) + PixelsNotOf(img, QRect(w - 1, 0, 1, h), kXPFrameColor);
    EXPECT_EQ(frame, 0) << c->metaObject()->className();
    EXPECT_EQ(PixelOf(img, 1, 1), RGB(255, 255, 255)) << "inside the frame: the native control";
    // The native widget gives up one pixel on each side for the frame, so a 100 x 21 edit holds a
    // 98 x 19 native one at (1, 1).
    EXPECT_EQ(c->Native()->geometry(), QRect(1, 1, w - 2, h - 2));
  }
  QImage b = Screen(bare);
  EXPECT_EQ(PixelOf(b, 0, 0), RGB(255, 255, 255));   // no border, no frame
}

TEST(XPPriceEdit, AcceptsOnlyASignedDecimalNumber) {
  // Each case pairs a new character with the text already in the box. The number 8 is backspace
  // and 0x16 is the character Ctrl+V produces. A second '.' is refused, and '-' is taken only
  // while the box is empty.
  struct Case { char32_t c; const char* text; bool ok; } cases[] = {
      {'5', "", true},   {'0', "12.3", true}, {8, "12", true},     {'.', "12", true}, {'.', "1.2", false},
      {'-', "", true},   {'-', "1", false},   {'-', "-", false},   {'a', "", false},  {0x16, "", false},
      {' ', "", false},  {'+', "", false},    {0x4E00, "", false}, {'\r', "1", false},
  };
  for (const Case& k : cases) EXPECT_EQ(TXPPriceEdit::Accepts(k.c, k.text), k.ok) << static_cast<int>(k.c) << " " << k.text;

  Host host;
  TXPPriceEdit price(&host);
  price.SetBounds(10, 10, 100, 21);
  host.ShowNow();
  price.SetFocus();
  // The second '.', the 'x' and the second '-' are dropped one by one while the digits around them
  // stay, which leaves -12.53.
  Type("-12.5.x-3");
  EXPECT_EQ(price.Text(), "-12.53");
  // Had the paste gone through at the caret, the text would end in 99.
  QApplication::clipboard()->setText("99");
  SendKeyInput(0, VK_CONTROL, true);
  Type("v");
  SendKeyInput(0, VK_CONTROL, false);
  EXPECT_EQ(price.Text(), "-12.53");   // no keyboard paste
  SendKeyInput(0, VK_BACK, true);
  EXPECT_EQ(price.Text(), "-12.5");
}

TEST(XPDateTimePicker, TurnsSeparatorsIntoMinusSignsAndKeepsItsEditsSize) {
  // A result of 0 means the character is swallowed. Digits and backspace (8) come back unchanged,
  // and the five separators all become '-'.
  for (char32_t c : {U',', U'-', U'.', U'/', U'\\'}) EXPECT_EQ(TXPDateTimePicker::MapDateChar(c), U'-');
  for (char32_t c : {U'0', U'9', char32_t{8}}) EXPECT_EQ(TXPDateTimePicker::MapDateChar(c), c);
  for (char32_t c : {U'a', U' ', U':', char32_t{0x16}}) EXPECT_EQ(TXPDateTimePicker::MapDateChar(c), 0u);

  Host host;
  TXPDateTimePicker a(&host), b(&host);
  a.SetBounds(10, 10, 100, 21);
  b.SetBounds(10, 40, 100, 21);
  host.ShowNow();
  ASSERT_NE(a.Edit(), nullptr);
  EXPECT_EQ(GetWindowLong(a.Edit()->Handle(), GWL_ID), 1001);
  EXPECT_EQ(a.Edit()->geometry(), QRect(3, 3, 88, 17));
  // The focus message goes to the box, which must hand the focus to its inner edit for the typed
  // keys to land there.
  a.Perform(WM_SETFOCUS, 0, 0);
  // '/' and '.' each turn into '-' and the 'x' vanishes, giving 2024-01-02.
  Type("2024/01.x02");
  EXPECT_EQ(a.Text(), "2024-01-02");
  b.Perform(WM_SETFOCUS, 0, 0);   // each box has its own edit procedure chain
  Type("7,8");
  EXPECT_EQ(b.Text(), "7-8");
  EXPECT_EQ(a.Text(), "2024-01-02");
  // The edit keeps the place and size it had in the 100 x 21 box, although the box is now 160 x
  // 30.
  a.SetBounds(10, 10, 160, 30);
  EXPECT_EQ(a.Edit()->geometry(), QRect(3, 3, 88, 17));
  QImage img = Screen(a);
  EXPECT_EQ(PixelOf(img, 0, 0), kXPFrameColor);
}

TEST(XPListBox, OwnerDrawnItemsGoThroughOnDrawItem2AndScrollingIsReported) {
  Host host;
  TXPListBox list(&host);
  list.SetBounds(10, 10, 120, 80);
  // Thirty items of 16 pixels need 480 pixels in a box 80 high, so the list can scroll.
  for (int i = 0; i < 30; ++i) list.AddItem("第" + std::to_string(i) + "项");
  list.SetStyle(lbOwnerDrawFixed);
  list.SetItemHeight(16);
  int plainDraws = 0;
  std::vector<int> drawn;
  list.OnDrawItem = [&](TObject*, int, const RECT&, TOwnerDrawState) { ++plainDraws; };
  list.OnDrawItem2 = [&](TObject* s, HDC dc, int index, const RECT& r, TOwnerDrawState) {
    EXPECT_EQ(s, &list);
    drawn.push_back(index);
    FillSolid(dc, r, index % 2 ? RGB(0, 0, 200) : RGB(200, 0, 0));
  };
  std::vector<std::pair<unsigned, unsigned>> vscroll;
  list.OnVScroll = [&](TObject*, unsigned code, unsigned pos) {
    vscroll.push_back({code, pos});
    // Ties only a line-down to a value: the top item must already be 1 when its event arrives.
    EXPECT_EQ(list.TopIndex(), code == SB_LINEDOWN ? 1 : list.TopIndex());   // already scrolled
  };
  host.ShowNow();
  QImage img = Screen(list);
  EXPECT_EQ(plainDraws, 0);
  ASSERT_FALSE(drawn.empty());
  // One frame pixel plus 8 is the middle of row 0, which is even and red. Adding 16 reaches row 1,
  // which is odd and blue.
  EXPECT_EQ(PixelOf(img, 5, 1 + 8), RGB(200, 0, 0));
  EXPECT_EQ(PixelOf(img, 5, 1 + 16 + 8), RGB(0, 0, 200));

  list.List()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(vscroll.size(), 1u);
  EXPECT_EQ(vscroll[0].first, SB_LINEDOWN);
  EXPECT_EQ(list.TopIndex(), 1);

  // Without OnDrawItem2 the class library draws the items.
  list.OnDrawItem2 = nullptr;
  // Grabbing paints the items again. The count was still 0 until here, so any rise comes from this
  // paint.
  Screen(list);
  EXPECT_GT(plainDraws, 0);
}

TEST(XPTreeView, ChangingCanRefuseAndSeesTheOldSelection) {
  Host host;
  TXPTreeView tree(&host);
  tree.SetBounds(10, 10, 150, 120);
  TTreeNode* orders = tree.AddChild(nullptr, "委托");
  TTreeNode* trades = tree.AddChild(nullptr, "成交");
  TTreeNode* child = tree.AddChild(orders, "撤单");
  host.ShowNow();
  EXPECT_EQ(child->Parent(), orders);
  EXPECT_EQ(trades->Index(), 1);
  std::vector<std::string> seen;
  bool allow = true;
  tree.OnChanging = [&](TObject*, TTreeNode* node, bool& ok) {
    // Reads the selection inside the handler, which shows that it has not moved yet when the
    // question is asked.
    seen.push_back("changing " + node->Text() + " from " + (tree.Selected() ? tree.Selected()->Text() : "-"));
    ok = allow;
  };
  tree.OnChange = [&](TObject*, TTreeNode* node) { seen.push_back("change " + node->Text()); };
  tree.SetSelected(orders);
  // Drops the events of the first selection so that the list below holds only the two moves under
  // test.
  seen.clear();
  tree.SetSelected(child);
  allow = false;
  tree.SetSelected(trades);
  EXPECT_EQ(tree.Selected(), child);
  // After a refusal the Qt tree must be back on the old item too, or the two selections would
  // drift apart.
  EXPECT_EQ(tree.Tree()->currentItem(), child->QtItem());
  EXPECT_EQ(seen, (std::vector<std::string>{"changing 撤单 from 委托", "change 撤单", "changing 成交 from 撤单"}));
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

// Keys the native edit leaves alone (Enter, Esc, F5, Up) come up to the control as to any parent:
// the procedure sees each key once and the key ends there, whether it was typed into the edit or
// reached the control as a message while no widget of the window has the focus.
TEST(NativeControlKeys, KeysTheEditLeavesReachTheProcedureOnce) {
  Host host;
  TEdit edit(&host);
  TXPEdit xp(&host);
  edit.SetBounds(0, 0, 100, 21);
  xp.SetBounds(0, 30, 100, 21);
  host.ShowNow();
  struct Key {
    Qt::Key key;
    WORD vk;
    const char* text;
  };
  for (TWinControl* c : std::initializer_list<TWinControl*>{&edit, &xp}) {
    int downs = 0;
    c->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++downs; };
    // The cast is unchecked, so a control added to the list above must be a TNativeControl.
    QWidget* native = static_cast<TNativeControl*>(c)->Native();
    const char* name = c == &edit ? "TEdit" : "TXPEdit";
    for (Key k : {Key{Qt::Key_Return, VK_RETURN, "\r"}, Key{Qt::Key_Escape, VK_ESCAPE, "\x1b"},
                  Key{Qt::Key_F5, VK_F5, ""}, Key{Qt::Key_Up, VK_UP, ""}, Key{Qt::Key_A, 'A', "a"}}) {
      native->setFocus();
      downs = 0;
      QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
      QApplication::sendEvent(native, &press);
      QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
      QApplication::sendEvent(native, &release);
      EXPECT_EQ(downs, 1) << name << " key " << k.key << " typed into the edit";

      native->clearFocus();
      downs = 0;
      SendMessage(c->Handle(), WM_KEYDOWN, k.vk, 0);
      // F5 and Up have an empty text, so no character message follows their key-down.
      if (k.text[0]) SendMessage(c->Handle(), WM_CHAR, static_cast<WPARAM>(k.text[0]), 0);
      EXPECT_EQ(downs, 1) << name << " key " << k.key << " as a message";
    }
  }
}

}  // namespace
}  // namespace zenterm
