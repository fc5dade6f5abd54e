// The popup that slides up from the bottom right corner of the work area to announce a new
// message, a change of the host state or a trading warning. It closes itself after its interval
// unless clicked, can be dragged and resized by its edges, and is tinted by the caller's colour.
// Main thread only; it frees itself when closed.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string_view>

class QLabel;
class QTimer;
class QToolButton;

namespace corvord {

class TfrmSkin : public QWidget {
 public:
  explicit TfrmSkin(QWidget* owner = nullptr);

  QLabel* lbCaption = nullptr;
  QLabel* lbText = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QTimer* Timer = nullptr;   // the close interval

  void SetTitle(std::string_view title);
  void SetText(std::string_view text);
  void SetFontColor(std::uint32_t color);   // 0x00BBGGRR
  void SetTint(std::uint32_t tint);
  void SetInterval(int ms);
  std::uint32_t Tint() const { return tint_; }
  // The body colour: the tint OR-ed onto light blue.
  std::uint32_t BodyColor() const { return tint_ | 0xF3DACA; }

  // The resize zone of a point: 0 none, 1 left, 2 right, 3 top, 4 top-left, 5 top-right,
  // 6 bottom, 7 bottom-left, 8 bottom-right, 9 the title band (drags the popup).
  static int ZoneAt(int x, int y, int width, int height);
  int Zone() const { return zone_; }

  // One 10 ms step of the slide in or out; the slide timer calls it. True while it goes on.
  bool SlideStep();
  bool Sliding() const;
  bool MovedToCentre() const { return movedToCentre_; }

  // What a mouse over, a press or a double click on the popup does (x, y relative to the
  // control that got it, as the popup has always taken them).
  void MouseOver(int x, int y);
  void MousePress();
  void LabelDoubleClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Slide { None, In, Out };
  void ApplyRegion();
  int Bottom() const;

  QTimer* slideTimer_ = nullptr;
  Slide slide_ = Slide::None;
  std::uint32_t tint_ = 0;
  int zone_ = 0;
  int activations_ = 0;
  bool movedToCentre_ = false;
  bool closing_ = false;
};

// Shows a popup with the title, text and colours that closes after intervalMs; returns it (it
// frees itself when closed).
TfrmSkin* ShowSkinMessage(std::string_view title, std::string_view text, std::uint32_t tint, std::uint32_t fontColor,
                          QWidget* owner, int intervalMs);

}  // namespace corvord
