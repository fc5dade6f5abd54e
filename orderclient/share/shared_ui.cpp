/*
 * Wraps message boxes, forms, screen shots, restarts and check-box trees for the order terminal.
 * Boxes raised here go through MsgBox, which picks a sound, plays it through the installed player
 * and then shows the box. The player, the caption and the collected check messages live in
 * function-local statics without locks, so the calls belong on the main thread.
 * CollectCheckMessage gathers failures over several calls and needs a closing call with final set,
 * or its lines carry over into the next round.
 */
#include "orderclient/share/shared_ui.h"

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QDialog>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <cmath>

#include "orderclient/share/msg_box.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/sounds.h"
#include "orderclient/share/trading_records.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/shell_open.h"

namespace corvord {
namespace {

// A static inside a function is built on first use, so setting the player or caption works even
// from another file's static initialiser.
std::function<void(int)>& SoundPlayer() {
  static std::function<void(int)> player;
  return player;
}

std::string& Caption() {
  static std::string caption = "Corvane下单";
  return caption;
}

// Empty text means no failure is collected yet. The QPointer turns null if the widget is destroyed
// before the focus returns to it.
struct Collector {
  std::string text;
  QPointer<QWidget> control;
};

Collector& TheCollector() {
  static Collector c;
  return c;
}

}  // namespace

int MsgBoxSoundEvent(int kind) {
  switch (kind) {
    case kMsgWarning:
      return 24;
    case kMsgError:
      return 25;
    case kMsgInfo:
    case kMsgQuestion:
      return 23;
    default:
      return 34;
  }
}

void SetMsgBoxSoundPlayer(std::function<void(int)> player) { SoundPlayer() = std::move(player); }
void SetMsgBoxCaption(std::string caption) { Caption() = std::move(caption); }
const std::string& MsgBoxCaption() { return Caption(); }

int MsgBox(std::string_view text, int buttons, int kind, std::string_view checkText, bool checked) {
  int event = MsgBoxSoundEvent(kind);
  if (event != 34 && SoundPlayer()) SoundPlayer()(event);
  int result = ShowMsgBox(text, buttons, kind, {}, checked, checkText);
  // A ticked box comes back as the button plus 100: 106 becomes 6, IDYES. The caller therefore
  // learns the button but not the tick.
  return result >= 100 ? result - 100 : result;
}

bool CollectCheckMessage(std::string_view message, QWidget* control, bool final) {
  Collector& c = TheCollector();
  // The control is taken only while no text is collected, so later failures cannot replace it,
  // even when the first one's control was hidden or disabled. Messages A and B give "A；\rB；".
  if (c.text.empty()) {
    if (control && control->isEnabled() && control->isVisible()) c.control = control;
    if (!message.empty()) c.text = std::string(message) + "；";
  } else if (!message.empty()) {
    c.text += "\r" + std::string(message) + "；";
  }
  if (!final || c.text.empty()) return false;
  // The collector is emptied before the box opens, because the box runs an event loop in which
  // other checks may start collecting. The explicit clear is needed since a moved-from string has
  // no guaranteed content.
  std::string text = std::move(c.text);
  QPointer<QWidget> focus = c.control;
  c.text.clear();
  c.control = nullptr;
  MsgBox(text, 0, kMsgWarning);
  if (focus) {
    focus->activateWindow();   // the box had the window's activation until it closed
    focus->setFocus();
  }
  return true;
}

void ShowFormWindow(QWidget* form, bool show) {
  if (!form) return;
  if (show) {
    // Only the minimized bit is cleared, so a maximized form comes back maximized.
    form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
  } else {
    form->hide();
  }
}

void PlaceFormOnScreen(QWidget* form) {
  if (!form) return;
  QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect s = screen->geometry();
  // On a screen 1080 high a form of 400 gets 412.56 - 200 = 212.56, rounded to 213.
  int top = static_cast<int>(std::lround(s.height() * 0.382 - form->height() / 2.0));
  int left = (s.width() - form->width()) / 2;
  form->move(left, top);
}

void PlayBeepTune(int tune) {
  static const int kTunes[2][12][2] = {
      {{111, 100}, {222, 100}, {333, 100}, {444, 100}, {555, 100}, {666, 100}, {777, 100}, {888, 100},
       {999, 100}, {1110, 100}, {1221, 100}, {0, 0}},
      {{1000, 200}, {1200, 200}, {1400, 200}, {1600, 200}, {1800, 200}, {2000, 200}, {1800, 200}, {1600, 200},
       {1400, 200}, {1200, 200}, {1000, 200}, {0, 0}}};
  if (tune != 0 && tune != 1) return;
  // Eleven steps, so the {0, 0} filler in the twelfth slot is never sounded.
  for (int i = 0; i < 11; ++i) SpeakerBeep(kTunes[tune][i][0], kTunes[tune][i][1]);
}

bool OpenURL(std::string_view address) { return plat::OpenUrl(TrimText(address)); }

bool SaveScreenPng(std::string_view file) {
  QImage shot = plat::GrabScreen();
  if (shot.isNull()) return false;
  return shot.save(QString::fromStdString(plat::MapPath(file)), "PNG", 0);   // 0: smallest file
}

bool Relogin(bool ask, std::string_view parameters) {
  // One new instance per process: this one is ending, and a second start would only log in twice.
  static bool restarted = false;
  if (restarted) return false;
  if (ask) {
    std::string question = "您好，您确定要注销【" + Caption() + "】吗？";
    if (MsgBox(question, 1, kMsgQuestion) != plat::IDOK) return false;
  }
  if (plat::RestartSelf(plat::SplitCommandLine(TrimText(parameters))) <= 0) return false;
  // Set only after a successful start, so a refused question or a failed start leaves a later call
  // free to try again.
  restarted = true;
  return true;
}

bool AdoptServerDate(std::string_view dateText) {
  const int before = LocalDateOffsetDays();
  if (!SetLocalDate(dateText)) return false;
  // The box appears only for a new, non-zero distance. With the server two days ahead the first
  // call goes from 0 to 2 and tells the user; a repeat finds 2 before and after and stays silent,
  // as does a return to 0.
  if (LocalDateOffsetDays() != 0 && LocalDateOffsetDays() != before)
    MsgBox("本机日期与服务器日期不一致，程序按服务器日期" + ProgramDateText() + "运行，本机时钟未作修改。", 0, kMsgInfo);
  return true;
}

int ShowModalForm(QDialog& form, std::string_view caption) {
  plat::ProcessMessages();
  // The length is passed because a string_view need not end in a zero byte.
  if (!caption.empty()) form.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
  return plat::ShowModalForm(form);
}

QWidget* FindParentOfClass(QWidget* control, const char* className) {
  // The search starts at the parent, so the control itself is never the answer.
  for (QWidget* p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
    if (p->inherits(className)) return p;
  return nullptr;
}

char VirtualKeyToChar(int vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == ' ') return static_cast<char>(vk);
  // 0x63 gives '0' + 3, the character '3'.
  if (vk >= 0x60 && vk <= 0x69) return static_cast<char>('0' + vk - 0x60);   // the number pad
  return 0;
}

void SetTreeViewCheckBoxes(QTreeWidget* tree) {
  if (!tree) return;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a box only for an item that has check state data, so the flag alone is not enough.
    // Testing for existing data keeps earlier ticks when this runs again.
    if (!(*it)->data(0, Qt::CheckStateRole).isValid()) (*it)->setCheckState(0, Qt::Unchecked);
  }
}

bool IsTreeNodeChecked(const QTreeWidgetItem* node) { return node && node->checkState(0) == Qt::Checked; }

void SetTreeNodeChecked(QTreeWidgetItem* node, bool checked) {
  if (node) node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Checking leaves the ancestors as they are; unchecking clears them, so no ancestor stays ticked
// above an unticked node. Each changed item emits the tree's itemChanged, so connected slots run
// in the middle of the cascade.
void CheckTreeNodeCascade(QTreeWidgetItem* node, bool checked) {
  if (!node) return;
  std::function<void(QTreeWidgetItem*)> down = [&](QTreeWidgetItem* n) {
    SetTreeNodeChecked(n, checked);
    for (int i = 0; i < n->childCount(); ++i) down(n->child(i));
  };
  down(node);
  if (!checked)
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) SetTreeNodeChecked(p, false);
}

}  // namespace corvord
