// ToolBar1: the main frame's tool bar, a row of flat image buttons painted in the skin's colours:
// the bar on the skin background with a border line at its right end, a hot, pressed or checked
// button as a rounded rectangle in the hot colours, its image centred (one pixel lower right while
// pressed). Check buttons keep their down state; separators are gaps. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_handles.h"
#include "platform/msgwindow.h"

namespace zenterm {

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsSeparator };

struct TToolButton {
  std::string Name;    // the form's name ("ToolButton3")
  std::string Hint;    // UTF-8
  int ImageIndex = -1;
  int Tag = 0;
  TToolButtonStyle Style = TToolButtonStyle::tbsButton;
  bool Visible = true;
  bool Enabled = true;
  bool Down = false;
  std::function<void(TToolButton&)> OnClick;
  plat::RECT rect{};   // where the last layout put it
};

// The bar's image list: each image with its greyed form; the transparent colour is kToolImageKey.
struct ToolImages {
  std::vector<plat::GdiHandle<plat::HBITMAP>> normal;
  std::vector<plat::GdiHandle<plat::HBITMAP>> disabled;
};
inline constexpr plat::COLORREF kToolImageKey = plat::RGB(255, 0, 255);

class TToolBar : public plat::MsgWindow {
 public:
  static constexpr int kButtonWidth = 27;
  static constexpr int kButtonHeight = 24;
  static constexpr int kSeparatorWidth = 8;
  static constexpr int kBarHeight = 28;

  // skin: background, hot background, border, control border.
  TToolBar(QWidget* parent, const std::array<std::uint32_t, 4>& skin);

  // Takes the images over.
  void SetImages(ToolImages images);
  TToolButton* AddButton(std::string_view name, std::string_view hint, int image,
                         TToolButtonStyle style = TToolButtonStyle::tbsButton, std::function<void(TToolButton&)> click = {},
                         int tag = 0);
  TToolButton* AddSeparator();
  TToolButton* Find(std::string_view name);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TToolButton& Button(int i) { return *buttons_[static_cast<std::size_t>(i)]; }
  // Places the visible buttons from the left and repaints.
  void Relayout();
  void SetButtonVisible(TToolButton* button, bool visible);
  void SetButtonDown(TToolButton* button, bool down);
  // The visible button at a point, or null.
  TToolButton* ButtonAt(int x, int y);
  TToolButton* HotButton() const { return hot_; }
  // Runs the button's click as a press and release on it would.
  void Click(TToolButton* button);
  // Called with the hint of the button the mouse moved onto ("" when it left the buttons).
  std::function<void(const std::string& hintUtf8)> OnHint;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  void Paint(plat::HDC dc);
  void PaintButton(plat::HDC dc, const TToolButton& button);
  void SetHot(TToolButton* button);

  std::array<std::uint32_t, 4> skin_;
  std::vector<std::unique_ptr<TToolButton>> buttons_;
  ToolImages images_;
  TToolButton* hot_ = nullptr;
  TToolButton* pressed_ = nullptr;
  std::uint8_t mouseInside_ = 0;
};

// The images of the frame's tool buttons, drawn for this program (index order of ToolImageIndex).
enum ToolImageIndex : int {
  kImgBack, kImgStartPage, kImgKLine, kImgTrend, kImgZoomIn, kImgZoomOut, kImgRefresh, kImgInfoWindow,
  kImgFullScreen, kImgTheme, kImgTrade, kImgAlarm, kImgPageCycle, kImgNews, kImgF10, kImgHelp, kImgSupport,
  kImgDrawTools, kImgCycleFirst,
};
// Period buttons follow kImgCycleFirst in the order of the captions given.
ToolImages MakeToolImages(const std::vector<std::string>& periodCaptions);

}  // namespace zenterm
