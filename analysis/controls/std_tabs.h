// The class library's tab controls with the behaviour of the native one: one row of tabs along
// the top, selection by click (asking OnChanging, then OnChange), by the arrow keys while focused
// and by Ctrl+Tab; the tab control holds only tab texts, the page control one sheet per tab and
// shows the selected sheet in the display area.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/controls/win_control.h"

namespace zenterm {

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TCustomTabControl : public TWinControl {
 public:
  int TabCount() const { return static_cast<int>(tabs_.size()); }
  const std::string& TabText(int i) const { return tabs_[static_cast<std::size_t>(i)]; }
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int i);
  // The tab's rectangle in client coordinates (the selected tab is drawn larger).
  plat::RECT TabRect(int i) const;
  // Where pages and the owner's controls go: the body inside its frame.
  plat::RECT DisplayRect() const;

  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  TCustomTabControl(QWidget* parent, std::string_view className);
  void SetTabs(std::vector<std::string> tabs);
  const std::vector<std::string>& Tabs() const { return tabs_; }
  // A change the user asked for: OnChanging may refuse it.
  bool UserSelect(int index);
  virtual void TabChanged() {}
  void PaintWindow(plat::HDC dc) override;
  void FontChanged() override;

 private:
  int TabHeight() const;
  int TextWidth(const std::string& s) const;

  std::vector<std::string> tabs_;
  int tabIndex_ = -1;
};

class TTabControl : public TCustomTabControl {
 public:
  explicit TTabControl(QWidget* parent = nullptr, std::string_view className = "TTabControl");
  using TCustomTabControl::SetTabs;
  using TCustomTabControl::Tabs;
};

class TPageControl;

// One page of a page control; its tab shows the caption.
class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TPageControl& owner);
  TPageControl& PageControl() const { return owner_; }
  int PageIndex() const;

 protected:
  void PaintWindow(plat::HDC dc) override;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  TPageControl& owner_;
};

class TPageControl : public TCustomTabControl {
 public:
  explicit TPageControl(QWidget* parent = nullptr, std::string_view className = "TPageControl");
  ~TPageControl() override;

  TTabSheet* AddPage(std::string_view caption);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_[static_cast<std::size_t>(i)].get(); }
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return TabIndex(); }
  void SetActivePageIndex(int i) { SetTabIndex(i); }
  // Re-reads the sheets' captions into the tabs.
  void UpdateTabs();

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  void TabChanged() override;

 private:
  void PlacePages();
  std::vector<std::unique_ptr<TTabSheet>> pages_;
};

}  // namespace zenterm
