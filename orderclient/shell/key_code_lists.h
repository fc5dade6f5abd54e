// The three small list dialogs of the order terminal: the volume multiples behind single-key
// shortcuts (VolMultiples.dat, and the VolMulDot step), the contracts the ticket's contract field
// steps through (CodeList.dat, and 切换代码), and the contract hot keys (the main window keeps
// and saves CutValue.dat). Lists are "name=value" lines; the edits are plain functions over them.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "orderclient/shell/options_model.h"

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvord {

using ListLines = std::vector<std::string>;

// A multiple or step that converts to a number greater than 0.
bool IsPositiveNumber(const std::string& text);
// Adds key=multiple (an existing key's multiple replaced); the warning when the multiple is not
// positive, nothing added for a blank key.
std::optional<std::string> AddVolMultiple(ListLines& lines, const std::string& key, const std::string& multiple);
VolMultipleList VolMultiplePairs(const ListLines& lines);
// The step OK keeps: the typed one when positive, else the previous one with the warning.
struct StepResult {
  double step = 1.0;
  std::optional<std::string> warning;
};
StepResult AcceptVolMulDot(const std::string& text, double previous);

// Appends CODE=1 (blanks removed, upper case); the warning when the code is listed already.
std::optional<std::string> AddSwitchCode(ListLines& lines, const std::string& code);
// Swaps line i with its neighbour; the line's new index (unchanged at the ends).
int MoveLine(ListLines& lines, int i, int delta);

// Appends hotkey=code; the message and the field to focus ("ECutKey", "ECode") when refused.
struct CutKeyProblem {
  std::string message;
  std::string focus;
};
std::optional<CutKeyProblem> AddCutKey(ListLines& lines, const std::string& hotKey, const std::string& code);

// The character a key field takes for a key press (unshifted, letters upper case); 0 for none.
char KeyCharOf(int qtKey);
// Key presses in the field call `press` with that character instead of typing (other keys that
// would type are swallowed too); Space is never taken.
void InstallKeyCapture(QLineEdit* field, std::function<void(char)> press);

// The list dialogs' layout pieces: a row of named buttons, and "caption field" rows.
std::vector<QPushButton*> AddButtonRow(QWidget* owner, QBoxLayout* into,
                                       std::initializer_list<std::pair<const char*, const char*>> captionAndName);
void AddFieldRows(QWidget* owner, QBoxLayout* into, std::initializer_list<std::pair<const char*, QWidget*>> rows);

// What the dialogs read and tell. The data folder ends with '/'.
struct KeyListsHost {
  std::string dataFolder;
  std::string configIni;
  std::function<void(const ListLines&)> setVolMultiples;  // the engine's lookup
  std::function<ListLines()> switchCodes;                 // the main window's list (the file when absent)
  std::function<void(const ListLines&)> setSwitchCodes;
  std::function<ListLines()> hotKeys;                     // the main window's list, which it saves
  std::function<void(const ListLines&)> setHotKeys;
};

// The volume multiples dialog; `options` are the option dialog's values whose quick-order keys a
// new key must not take (nullptr: keys are not checked against them).
void RunVolMultipleDialog(const KeyListsHost& host, const OptionValues* options, QWidget* parent);
void RunCodeListDialog(const KeyListsHost& host, QWidget* parent);
void RunCutKeyDialog(const KeyListsHost& host, QWidget* parent);

}  // namespace corvord
