// Stands in for the platform's common dialogs: open and save file (GetOpenFileName,
// GetSaveFileName), choose colour (ChooseColor), choose font (ChooseFont) and choose folder
// (SHBrowseForFolder); the print dialog is in printer.h.
//
// Every one goes through one place that tests can answer (SetCommonDialogResponder). From a worker
// thread the dialog is shown on the GUI thread and the caller waits.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/wintypes.h"

namespace plat {

class Printer;

enum : DWORD {
  OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8,
  OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000, OFN_NOREADONLYRETURN = 0x8000, OFN_EXPLORER = 0x80000,
  OFN_ENABLESIZING = 0x800000,
};
struct OPENFILENAME {
  HWND hwndOwner = 0;
  // Description and patterns ("*.png;*.PNG"), as the callers list them.
  std::vector<std::pair<std::string, std::string>> filters;
  DWORD nFilterIndex = 1;   // 1-based; the filter chosen comes back here
  std::string file;         // the initial name; the full path chosen comes back here
  std::string initialDir;
  std::string title;
  std::string defExt;       // appended (with a dot) to a name typed without one
  DWORD flags = 0;
};
bool GetOpenFileName(OPENFILENAME& ofn);
bool GetSaveFileName(OPENFILENAME& ofn);

enum : DWORD { CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_ANYCOLOR = 0x100 };
struct CHOOSECOLOR {
  HWND hwndOwner = 0;
  COLORREF rgbResult = 0;   // initial colour with CC_RGBINIT; the chosen one comes back here
  std::array<COLORREF, 16> custColors{};
  DWORD flags = 0;
};
bool ChooseColor(CHOOSECOLOR& cc);

enum : DWORD { CF_SCREENFONTS = 0x1, CF_INITTOLOGFONTSTRUCT = 0x40, CF_EFFECTS = 0x100 };
struct CHOOSEFONT {
  HWND hwndOwner = 0;
  LOGFONT lf;               // initial font with CF_INITTOLOGFONTSTRUCT; the chosen one comes back
  int iPointSize = 0;       // tenths of a point, out
  COLORREF rgbColors = 0;   // with CF_EFFECTS
  DWORD flags = 0;
};
bool ChooseFont(CHOOSEFONT& cf);

// The folder chosen, nullopt when cancelled.
std::optional<std::string> BrowseForFolder(HWND owner, std::string_view title, std::string_view initialDir);

// Qt's own texts of these dialogs (buttons, labels, the file list's columns) in Chinese, as the
// rest of the programs speak, from the translations the system installs (qt6-translations-l10n).
// Loaded once, by the first dialog shown; false when they are not installed (English texts).
bool LoadChineseDialogTexts();

// What a test sees of a dialog about to be shown; the responder fills in the answer where the
// dialog would (the struct of its kind) and returns true for OK.
struct CommonDialogRequest {
  enum class Kind { OpenFile, SaveFile, Color, Font, Folder, Print };
  Kind kind = Kind::OpenFile;
  HWND owner = 0;
  OPENFILENAME* file = nullptr;
  CHOOSECOLOR* color = nullptr;
  CHOOSEFONT* font = nullptr;
  std::string* folder = nullptr;   // in: the initial folder; out: the chosen one
  Printer* printer = nullptr;      // the print dialog's printer, to set up as the user would
  std::string title;
};
using CommonDialogResponder = std::function<bool(CommonDialogRequest&)>;
CommonDialogResponder SetCommonDialogResponder(CommonDialogResponder responder);

}  // namespace plat
