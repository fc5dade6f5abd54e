/*
 * Builds the status bar, quote row and commands, then publishes the first two in the frame's
 * environment and hooks them into the menus. The destructor takes the environment pointers and
 * menu callbacks back.
 */
#include "analysis/shell/frame_parts.h"

#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/tool_bar.h"

namespace zenterm {

TFrameParts::TFrameParts(TMFrame& frame)
    : statusBar(frame, frame.Widget()), quoteRow(frame, frame.Widget()), commands(frame), frame_(frame) {
  frame.Env().statusBar = &statusBar;
  frame.Env().quoteRow = &quoteRow;
  TFrameMenus* menus = frame.Menus();
  // Without menus the environment pointers above are still set, but nothing is docked or
  // installed.
  if (!menus) return;
  menus->AddDockedBar(statusBar.Widget(), TFrameMenus::Dock::Bottom);
  menus->AddDockedBar(quoteRow.DrawGrid1(), TFrameMenus::Dock::Right);
  menus->AddDockedBar(quoteRow.Splitter1(), TFrameMenus::Dock::Right);
  commands.Install(*menus);
  menus->AppHint = [this](const std::string& hint) { statusBar.AppHint(hint); };
  if (TMenuItem* item = menus->Item("N68")) item->SetOnClick([this](TMenuItem&) { quoteRow.Q1Click(); });
  if (TToolBar* bar = menus->ToolBar1()) {
    // Hidden at first; it follows the check of 报价排.
    TToolButton* button = bar->AddButton("ToolButton21", "报价排", -1, TToolButtonStyle::tbsCheck,
                                         [this](TToolButton&) { quoteRow.ToolButton21Click(); });
    bar->SetButtonVisible(button, false);
    quoteRow.SetToolBar(bar);
  }
}

// Members are destroyed after this body, so the environment lets go of the status bar and quote
// row while both still exist.
TFrameParts::~TFrameParts() {
  frame_.Env().statusBar = nullptr;
  frame_.Env().quoteRow = nullptr;
  if (TFrameMenus* menus = frame_.Menus()) {
    // The callback captured this object and must not outlive it.
    menus->AppHint = nullptr;
    menus->WebClick = nullptr;
    menus->TradingProgramClick = nullptr;
  }
}

}  // namespace zenterm
