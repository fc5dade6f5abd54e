// Radio buttons and check boxes with a 13 x 13 round or square mark in the XP blue theme,
// whatever the system's theme, followed by the caption; hot tracking as the XP push buttons.
#pragma once

#include <optional>

#include "analysis/controls/button_control.h"
#include "analysis/controls/xp_marks.h"
#include "analysis/controls/xp_owner_draw.h"

namespace zenterm {

class TXPRadioButton : public TXPOwnerDraw<TRadioButton> {
 public:
  explicit TXPRadioButton(QWidget* parent = nullptr);

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnPaint(plat::HDC dc) override;
  void DrawNormal(plat::HDC dc);
  void DrawHot(plat::HDC dc);
  void DrawPressed(plat::HDC dc);
  void DrawDisabled(plat::HDC dc);
  void DrawCheckMarker(plat::HDC dc);
  void DrawCaption(plat::HDC dc);

 private:
  int MarkTop() const { return (Height() - 13) >> 1; }
  // One state's picture; no mark state means the disabled one.
  void DrawState(plat::HDC dc, std::optional<XPMarkState> mark);
};

// The width a mark and its caption take with the control's font, the focus frame around the
// caption included.
int MarkCaptionWidth(TButtonControl& control);

class TXPCheckBox : public TXPOwnerDraw<TCheckBox> {
 public:
  explicit TXPCheckBox(QWidget* parent = nullptr);

  int FFocusShown = 0;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnPaint(plat::HDC dc) override;
  void DrawNormal(plat::HDC dc);
  void DrawHot(plat::HDC dc);
  void DrawPressed(plat::HDC dc);
  void DrawDisabled(plat::HDC dc);
  void DrawCheckMarker(plat::HDC dc);
  void DrawCaption(plat::HDC dc);

 private:
  int MarkTop() const { return (Height() - 13) >> 1; }
  // One state's picture; no mark state means the disabled one.
  void DrawState(plat::HDC dc, std::optional<XPMarkState> mark);
};

}  // namespace zenterm
