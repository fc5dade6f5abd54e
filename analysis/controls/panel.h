// The class library's panel: a container painted with a bevelled frame, its colour and a caption.
#pragma once

#include "analysis/controls/win_control.h"

namespace zenterm {

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
 public:
  explicit TPanel(QWidget* parent = nullptr, std::string_view className = "TPanel");

  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel b);
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel b);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int w);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

 protected:
  void PaintWindow(plat::HDC dc) override;

 private:
  TPanelBevel bevelOuter_ = bvRaised;
  TPanelBevel bevelInner_ = bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TAlignment alignment_ = taCenter;
};

// Rings of width pixels inside rect, top and left in one colour, bottom and right in the other;
// rect ends up inside them.
void Frame3D(plat::HDC dc, plat::RECT& rect, TColor topColor, TColor bottomColor, int width);

}  // namespace zenterm
