// The pop-up message window (TQQMsgDlg): the server's instant message from ".\rtmsg.txt" in a
// borderless, always-on-top skin window at the lower right of the main window, with a close box,
// a 查看 button for the message's link and, in display mode 3, a "do not show again today" box
// remembered as [PARAMETER] Networkblocked (yyyymmdd) of the user's SETTING.INI.
// GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

class QTextBrowser;

namespace zenterm {

class InfoTextBox;
struct UtilSettings;

enum class PopupRegion { kNone, kTitle, kClose, kView, kCheck };
// The part of the skin under a client point.
PopupRegion PopupRegionAt(int x, int y);
// The date to store as Networkblocked when the window closes, if any.
std::optional<int> BlockedDateToStore(int mode, bool flag, int today, int stored);
int TodayNumber();   // yyyymmdd

class TQQMsgDlg : public QWidget {
 public:
  // owner: the main window the pop-up sits in the corner of (may be null); settings: whose
  // SETTING.INI keeps the day the notice was last shown (borrowed).
  TQQMsgDlg(QWidget* owner, const UtilSettings& settings);
  ~TQQMsgDlg() override;

  void SetMode(int mode);
  int Mode() const { return mode_; }
  bool Flag() const { return flag_; }
  const std::string& Link() const { return link_; }
  const QImage& Skin() const { return skin_; }
  // A click or double click on the skin at a client point.
  void ImageClick(int x, int y);

  InfoTextBox* XPRichEdit1 = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void DrawSkin();
  void DrawCheck();

  int mode_ = 0;
  bool flag_ = false;
  int storedDate_ = 0;
  std::string link_;
  QImage skin_;
  QPoint dragFrom_;
  bool dragging_ = false;
  const UtilSettings& settings_;
};

}  // namespace zenterm
