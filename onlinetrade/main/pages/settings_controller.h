// The settings pages: the option boxes of the common and further options, sounds, quick codes,
// transparency and stay on top, the links page, restoring the defaults and the list appearance
// dialog of the popup menu.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/main/focus_menu.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/quick_codes.h"
#include "onlinetrade/main/settings_pages.h"
#include "onlinetrade/main/sounds.h"

class QAction;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QObject;
class QPushButton;
class QRadioButton;
class QSlider;

namespace deltrex {

enum class NavMenuItem;

class BatchTicket;
class NormalTicket;
struct OrderListPage;

// What the settings pages reach of the window and of the other page families.
class SettingsHost {
 public:
  virtual QAction* NavAction(NavMenuItem item) = 0;
  virtual QAction* FocusMenuAction(FocusMenuItem item) = 0;
  virtual QWidget* CommonOptionsPanel() = 0;
  virtual QWidget* ExtraOptionsPanel() = 0;
  virtual QListWidget* LinkList() = 0;
  // Every list of the window.
  virtual const FrameLists& Lists() = 0;
  virtual const std::string& LayoutStore() = 0;
  virtual bool QuoteBoardShown() = 0;
  virtual bool ReturnsPanelShown() = 0;
  // Restoring the defaults: the layouts are not written back, the window closes.
  virtual void ForgetListLayouts() = 0;
  virtual void CloseWindow() = 0;
  virtual const std::function<void()>& OnRestartProgram() = 0;
  // The normal ticket's, the order list's and the batch page's options.
  virtual NormalTicket& Ticket() = 0;
  virtual void RefreshNormalTicket() = 0;
  virtual void SetPrefillCloseOption(bool on) = 0;
  virtual OrderListPage& OrderList() = 0;
  virtual BatchTicket& Batches() = 0;
  virtual void ArrangeTicketPanels() = 0;

 protected:
  ~SettingsHost() = default;
};

// The further options' widgets the window's own settings drive.
struct FrameOptionWidgets {
  QCheckBox *ShowNewCombineBtn = nullptr, *CombinePrice = nullptr, *LockScreen = nullptr;
  QLineEdit *LockTime = nullptr, *SoundTime = nullptr;
  QRadioButton *FundJour = nullptr, *AllJour = nullptr;
};

class SettingsController {
 public:
  SettingsController(PageFrame& frame, SettingsHost& host);
  ~SettingsController();

  // The option boxes on the common and further pages; once the pages exist.
  FrameOptionWidgets BuildOptionBoxes();
  // After the settings are loaded: the boxes that store their key when clicked.
  void ConnectImmediateOptionBoxes();
  // After the tickets and lists: the ticket's and the order lists' boxes.
  void ConnectTicketOptionBoxes();
  // After the navigation: transparency, header drags, links, sounds, quick codes.
  void Build();
  // After the focus menus: the list appearance item.
  void ConnectListStyleItem();

  QCheckBox* OptionBox(FrameOption option) const;
  // A box other pages make joins the settings pages' boxes.
  void AddOptionBox(FrameOption option, QCheckBox* box);

  // "恢复系统默认值": true when the user agreed and the program restarts.
  bool mnuDefaultClick();
  // Transparency and stay on top.
  void SetAlphaBlend(bool on, int position);
  void SetHeaderDragging(bool dragging);
  void SetStayOnTop(bool on);
  bool StayOnTop() const { return stayOnTop_; }
  // The links page: a selected row's address opens when it is http or https.
  bool OpenLink(int row);
  // Sounds: the page's controls as the rules read them; the play and stop buttons.
  SoundSettingsState SoundState() const;
  void SetSoundState(const SoundSettingsState& s);   // as the user would set the controls
  std::string BtnSoundPlayClick(int row);              // rows 1-7; empty or the error shown
  void SpeedButtonOpenSoundFileClick(int row);          // rows 1-7: the file chosen into the row
  SoundEvents& Sounds() { return soundEvents_; }
  void SetSoundDevice(SoundDevice& device);          // tests record what plays
  void PlaySoundEvent(int event);
  // Quick codes.
  void ExpandQuickCode(QWidget* changed, QLineEdit* code);
  void RefreshQuickCodeHints();
  QLineEdit* QuickCodeEdit(bool products, int digit) const;
  void btnQucikCodeSaveClick(bool products);
  void mnuQuickCodeClick(bool products);
  void CheckBoxQiuckCodeClick(bool products, bool checked);
  const QuickCodeChoice& QuickChoice() const { return quickChoice_; }
  const QuickCodeHints& NormalCodeHints() const { return quickHints_; }
  // The show-mode window's boxes for this login.
  ShowModeBoxes ShowModeOptions() const;
  // "抬头、字体等格式": the appearance dialog for the list, whose layout is then stored at once;
  // false when the window has no such list.
  bool ShowListStyle(FrameList id);

 private:
  // A box two to a row in `grid` from `place` on, closing up when hidden.
  QCheckBox* AddPairedBox(QWidget* page, QGridLayout* grid, int& place, FrameOption option, const char* caption);
  // The normal ticket's and the order lists' option boxes, in the grid from `place` on.
  void AddTicketOptionBoxes(QWidget* page, QGridLayout* grid, int& place);
  void AddExtraLines(QGridLayout* extra, int row, FrameOptionWidgets& out);
  void ConnectStoredTicketBoxes();
  void ReflowOptionBoxes();
  void BuildAlphaBlend();
  void ConnectHeadersAndLinks();
  void BuildSoundPage();
  void ConnectSoundPage();
  void BuildQuickCodePages();
  void BuildQuickCodePage(bool products);
  void ApplyOpacity();
  void SaveSoundSettingsNow();
  void ShowQuickChoice();

  PageFrame& frame_;
  SettingsHost& host_;
  std::array<QCheckBox*, kFrameOptionCount> optionBoxes_{};
  // The general page's boxes two to a row, in their order; the shown ones close up.
  std::vector<QCheckBox*> pairedOptionBoxes_;
  QLineEdit* edtSoundTime = nullptr;
  QCheckBox* ChkAlphaBlend = nullptr;
  QSlider* TrackBar = nullptr;
  bool headerDragging_ = false, stayOnTop_ = false;
  PlatformSoundDevice platformSound_;
  SoundEvents soundEvents_{platformSound_};
  QRadioButton *rbSoundFiles = nullptr, *rbSoundSpeaker = nullptr, *rbSoundOn = nullptr, *rbSoundOff = nullptr;
  QWidget* GroupBoxSoundFile = nullptr;
  std::array<QLineEdit*, kSoundEventCount> soundEdits_{};
  bool loadingSounds_ = false;
  QuickCodeChoice quickChoice_;
  std::array<QLineEdit*, kQuickCodeCount> edtQuickCode{}, edtQuickCodeType{};
  QPushButton *btnQucikCodeSave = nullptr, *btnQucikCodeTypeSave = nullptr;
  QCheckBox *CheckBoxQiuckCode = nullptr, *CheckBoxQiuckCodeType = nullptr;
  QuickCodeHints quickHints_;
  // The context of the connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
