// What the main window gives each page controller: the model the answers fill, the session and
// its answer context, the pages and lists it made, the login's per-client settings and
// folders, and itself as the parent of dialogs. A controller reaches another page family only
// through its own host interface, never through the frame.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/main/pages/frame_lists.h"
#include "onlinetrade/main/pages/frame_options.h"
#include "onlinetrade/main/pages/frame_pages.h"

class QCheckBox;
class QWidget;

namespace deltrex {

class InputFieldRegistry;
class TCustomNewList;
class TradeSession;
struct AnswerContext;
struct ClientSettings;
struct ListState;
struct ProgramSettings;
struct SessionModel;
struct TROperator;
enum class BoxType;

class PageFrame {
 public:
  // The main window: the parent of the pages' dialogs and what they centre on.
  virtual QWidget* Window() = 0;
  virtual SessionModel& Model() = 0;
  virtual TradeSession& Session() = 0;
  virtual AnswerContext& Context() = 0;
  virtual TROperator& Operator() = 0;
  virtual ClientSettings& Settings() = 0;
  virtual const ProgramSettings& Program() const = 0;
  // With a trailing '/'.
  virtual const std::string& ProgramDir() const = 0;
  virtual const std::string& ClientDir() const = 0;
  virtual const std::string& ClientIni() const = 0;
  virtual int Today() = 0;
  // The page the window made; null when not made.
  virtual QWidget* Page(FramePage page) const = 0;
  // The list the window made; null when not made.
  virtual TCustomNewList* List(FrameList list) const = 0;
  // The option box the settings pages made; null when not made.
  virtual QCheckBox* OptionBox(FrameOption option) const = 0;
  // The field of the model a list was bound to when made; null for a list bound to none.
  virtual ListState* ListModel(TCustomNewList* list) = 0;
  // Brings a page to the front with every page that holds it.
  virtual void ShowPage(FramePage page) = 0;
  virtual InputFieldRegistry& InputFields() = 0;
  // The widgets of every page again from the model.
  virtual void SyncFromModel() = 0;
  virtual int CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) = 0;
  virtual bool StayOnTop() const = 0;

 protected:
  ~PageFrame() = default;
};

// The page that shows what the session state's view names; null for a view of no page.
inline QWidget* PageShowing(const PageFrame& frame, TradeView view) {
  const std::optional<FramePage> page = PageOfView(view);
  return page ? frame.Page(*page) : nullptr;
}

// What the session state calls the page `widget` is; None for a widget of no page.
inline TradeView ViewOfWidget(const PageFrame& frame, const QWidget* widget) {
  for (std::size_t i = 0; widget && i < kFramePageCount; ++i)
    if (frame.Page(static_cast<FramePage>(i)) == widget) return ViewOfPage(static_cast<FramePage>(i));
  return TradeView::None;
}

}  // namespace deltrex
