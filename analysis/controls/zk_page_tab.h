// A one-row strip of trapezoid tabs (sheet tabs at the foot of a window) with a spin button at
// each end that scrolls the row when the titles do not fit. The strip keeps only the titles; the
// owner learns of a click through OnTitleChange. Setters and mouse handlers paint at once.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analysis/controls/win_control.h"

namespace zenterm {

// A colour lightened (or darkened) by a percentage of the way to white (or black).
TColor ShadeColor(TColor color, int percent, bool lighten);

class TZKPageTab : public TWinControl {
 public:
  using TTitleChangeEvent = std::function<void(TObject* Sender, int TabIndex)>;
  static constexpr int kMaxTitles = 128;

  explicit TZKPageTab(QWidget* parent = nullptr);

  void SetColor(TColor color) override;
  void SetFont(const TFont* font);
  TColor ActiveFontColor() const { return FActiveFontColor; }
  void SetActiveFontColor(TColor c);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor c);
  TColor ArrowColor() const { return FArrowColor; }
  void SetArrowColor(TColor c);
  TColor ButtonColor() const { return FButtonColor; }
  void SetButtonColor(TColor c);
  TColor ActiveButtonColor() const { return FActiveButtonColor; }
  void SetActiveButtonColor(TColor c);
  int Slope() const { return FSlope; }
  void SetSlope(int slope);
  const std::vector<std::string>& Titles() const { return FTitles; }
  // Beyond 128 strings only the first 128 are kept.
  void SetTitles(const std::vector<std::string>& titles);

  void AddTitle(const char* title);
  void ClearTitle();
  void SetFontColor(TColor color);
  void SetActiveTabItem(int Index);

  int ActiveTab() const { return FActiveTab; }
  int FirstTab() const { return FFirstTab; }
  int EndTab() const { return FEndTab; }
  plat::RECT TabRect(int i) const { return FTabRects[static_cast<std::size_t>(i)]; }

  TTitleChangeEvent OnTitleChange;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // Lays out and paints the whole strip.
  virtual void Paint();

 protected:
  void PaintWindow(plat::HDC dc) override;
  void FontChanged() override {}
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(plat::WORD& key, TShiftState shift) override;
  void KeyUp(plat::WORD& key, TShiftState shift) override;

  void PaintSpinButtons();
  void CalculateTitlesWidth();
  void CalculateTabRects();
  void PaintTitles();
  void PaintActiveTitle();

 private:
  // The control's canvas for the routines: the paint DC inside Paint, else the window's DC.
  class CanvasScope {
   public:
    explicit CanvasScope(TZKPageTab& tab);
    ~CanvasScope();
    CanvasScope(const CanvasScope&) = delete;
    CanvasScope& operator=(const CanvasScope&) = delete;
    plat::HDC dc() const { return tab_.canvas_; }

   private:
    TZKPageTab& tab_;
    bool acquired_ = false;
  };
  int FontPixelHeight() const { return -Font().Height(); }
  bool LastTabOverflows(int n) const;
  void BringIntoViewFromRight(int target);
  void DrawTabShape(plat::HDC dc, int i);
  void DrawTitle(plat::HDC dc, const plat::RECT& r, int x, int i);

  TColor FActiveFontColor = clBlue;
  TColor FBorderColor = clGray;
  TColor FArrowColor = clBlack;
  TColor FButtonColor = clSilver;
  TColor FActiveButtonColor = clBlack;
  int FSlope = 4;
  std::vector<std::string> FTitles;

  plat::RECT FLeftButtonRect{};
  plat::RECT FRightButtonRect{};
  std::array<plat::POINT, 3> FLeftArrow{}, FRightArrow{};
  std::array<plat::POINT, 3> FLeftArrowPressed{}, FRightArrowPressed{};
  std::array<plat::RECT, kMaxTitles> FTabRects{};
  std::array<int, kMaxTitles> FTitleWidths{};
  int FFirstTab = 0;
  int FEndTab = 0;
  int FActiveTab = 0;
  plat::BYTE FPressedButton = 255;

  plat::HDC canvas_ = nullptr;
};

}  // namespace zenterm
