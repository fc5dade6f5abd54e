// The state of one control or list as the answers leave it and the pages show it.
#pragma once

#include <string>
#include <vector>

namespace deltrex {

enum class TextColor { Black, Red, Green, Blue };

// One control of the main window or of an open dialog, as the answers leave it; the pages copy it
// to their widgets. Texts are GBK.
struct ControlState {
  std::string Text;
  bool Enabled = true, Visible = true, Checked = false;
  bool ButtonFace = false;   // a locked input shows the button-face colour instead of the window's
  bool TextSelected = false;
  TextColor Color = TextColor::Black;
  std::string Hint;
  bool ShowHint = false;
  int Tag = 0;
  int TabOrder = 0;
  std::vector<std::string> Items;   // combo items
  int ItemIndex = -1;
};
// A list: rows as the list control takes them, the paging Tag, the selection.
struct ListState {
  std::vector<std::string> Rows;
  int Tag = 0;
  int Selected = -1, TopRow = 0;
  bool ScrolledToEnd = false;
  bool Enabled = true;
};

}  // namespace deltrex
