// The order terminal's helpers around boxes, forms and the screen: the program message box with
// its sound, the input-check collector of tickets and dialogs, form placement, the beep tunes,
// web addresses, screenshots and the restart for a new login. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QDialog;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace corvord {

// Kinds: 0 information, 1 warning, 2 error, 3 question; button sets: 0 OK, 1 OK and Cancel,
// 2 Yes, No and Cancel.
enum : int { kMsgInfo = 0, kMsgWarning = 1, kMsgError = 2, kMsgQuestion = 3 };

// The sound event a box of the kind plays: 24 warning, 25 error, 23 information and question,
// 34 (none) for any other kind.
int MsgBoxSoundEvent(int kind);
// Who plays the box sounds (the sound settings, when they are loaded); none plays nothing.
void SetMsgBoxSoundPlayer(std::function<void(int event)> player);
// The caption of the program's boxes (the application title).
void SetMsgBoxCaption(std::string caption);
const std::string& MsgBoxCaption();

// Plays the kind's sound and shows the program's box (ShowMsgBox) titled "<kind's title> -
// <caption>", with the tick box when checked is set. The button pressed, the tick folded out:
// plat::IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7.
int MsgBox(std::string_view text, int buttons = 0, int kind = kMsgInfo, std::string_view checkText = {},
           bool checked = false);

// One call per failed check with its message and control, then one with final set. The first
// failed check's control is remembered when it is enabled and visible; each message becomes a
// line ending in "；". The final call shows all lines in one warning box, focuses that control,
// empties the collector and returns true: the caller stops its action. Otherwise false.
bool CollectCheckMessage(std::string_view message, QWidget* control, bool final);

// Shows the form's window restored, or hides it.
void ShowFormWindow(QWidget* form, bool show);
// Top at 0.382 of the screen height less half the form, left centred.
void PlaceFormOnScreen(QWidget* form);
// Tune 0 or 1 on the speaker (SpeakerBeep); other numbers play nothing.
void PlayBeepTune(int tune);
// The address with the desktop's browser (http and https only).
bool OpenURL(std::string_view address);
// The whole screen as a PNG file; false when it could not be grabbed or written.
bool SaveScreenPng(std::string_view file);
// With ask: "您好，您确定要注销【%S】吗？" first, stopping unless OK. Starts the program again with
// the parameters; true when it started (the caller then ends the process). At most once per
// process: later calls start nothing and return false.
bool Relogin(bool ask, std::string_view parameters);

// The server's date for the program: kept as the program's own date (the machine's clock is
// never set), and the user told once when it differs from the machine's. False for no date.
bool AdoptServerDate(std::string_view dateText);

// The form shown modally with the caption (when given); its result. Lets the windows repaint first.
int ShowModalForm(QDialog& form, std::string_view caption = {});
// The nearest parent of the widget that inherits the class, nullptr at the top.
QWidget* FindParentOfClass(QWidget* control, const char* className);
// Qt's style always draws the desktop's look.
inline bool IsVisualThemeActive() { return true; }
// The character a virtual key types without modifiers (letters upper case, digits, the number
// pad's digits, blank); 0 for any other key.
char VirtualKeyToChar(int virtualKey);

// Tree views with check boxes: every item gets one (unchecked unless it had a state).
void SetTreeViewCheckBoxes(QTreeWidget* tree);
bool IsTreeNodeChecked(const QTreeWidgetItem* node);
void SetTreeNodeChecked(QTreeWidgetItem* node, bool checked);
// The node and every descendant; unchecking also unchecks every ancestor.
void CheckTreeNodeCascade(QTreeWidgetItem* node, bool checked);

}  // namespace corvord
