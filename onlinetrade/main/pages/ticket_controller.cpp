/*
 * Builds the normal ticket with its view and order log page, and lets the quote board reach the
 * ticket through an adapter. The session model is the shared state: the adapter reads and writes
 * model controls, and the view shows them after a refresh. Stored settings are copied into the
 * ticket's options before the view exists, and later clicks on the option boxes update those
 * options. The constructor's order matters, because answers, signal handlers, view and adapter all
 * refer to objects made before them.
 */
#include "onlinetrade/main/pages/ticket_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <tuple>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/entrust/ticket_view.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/query_pages.h"
#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// A page that already has a layout keeps it and gets the content at its end; otherwise a new
// vertical layout is installed. Adding the widget to the layout also makes it a child of the page,
// so the page owns it from then on.
void Place(QWidget* page, QWidget* content) {
  QLayout* layout = page->layout();
  if (!layout) layout = new QVBoxLayout(page);
  layout->addWidget(content);
}

}  // namespace

// The normal ticket as the quote board sees it: the model's ticket controls, the code only while
// the ticket's page is in front.
class TicketController::NormalQuoteTicket : public QuoteHintTicket {
 public:
  explicit NormalQuoteTicket(TicketController& t) : t_(t), m_(t.frame_.Model().ticket) {}
  // Empty while another page or ticket tab is in front, even if a code is still entered in the
  // model.
  std::string TicketCode() override {
    return t_.NormalTicketShown() ? TrimText(m_.normal.code.Text) : std::string();
  }
  void ShowQuoteHints(const std::string& buyPrice, const std::string& buyAmount, const std::string& salePrice,
                      const std::string& saleAmount, const std::string& lastPrice) override {
    // Empty strings are written too and blank the field, unlike in ShowLimits.
    m_.normal.bidPrice.Text = buyPrice;
    m_.normal.bidVolume.Text = buyAmount;
    m_.normal.askPrice.Text = salePrice;
    m_.normal.askVolume.Text = saleAmount;
    m_.normal.lastPrice.Text = lastPrice;
  }
  bool PriceWhollySelected() override {
    const SessionModel::Control& price = m_.normal.price;
    // An empty price counts as wholly selected, as does one that SetPrice has just marked.
    if (price.Text.empty() || price.TextSelected) return true;
    // The user's own selection lives in the edit.
    QLineEdit* edit = t_.ticketView_ ? t_.ticketView_->EdtNormalEntrustPrice : nullptr;
    // With "3520" in the edit, selecting "35" gives false and selecting all four digits gives
    // true. The hasSelectedText test keeps an empty edit from matching its own empty selection.
    return edit && edit->hasSelectedText() && edit->selectedText() == edit->text();
  }
  std::string PriceText() override { return m_.normal.price.Text; }
  std::string SideText() override { return SelectedWord(m_.normal.side); }
  void SetPrice(const std::string& text) override {
    SessionModel::Control& price = m_.normal.price;
    price.Text = text;
    // Marks the text as replaceable: PriceWhollySelected returns true while this flag stands,
    // without asking the edit.
    price.TextSelected = true;
  }
  std::optional<std::string> OverPrice(const std::string& code) override {
    return DefaultHandsOverPrice(m_.defaultHands.rows.Rows, code);
  }
  void ShowLimits(const std::string& down, const std::string& up, const std::string& range) override {
    // An empty argument leaves the earlier text standing, so one limit can be updated without
    // wiping the others.
    if (!down.empty()) m_.normal.downLimit.Text = down;
    if (!up.empty()) m_.normal.upLimit.Text = up;
    if (!range.empty()) m_.normal.bar.limits.Text = range;
  }

 private:
  TicketController& t_;
  TicketModel& m_;
};

TicketController::TicketController(PageFrame& frame, TicketHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {
  normalTicket_ = std::make_unique<NormalTicket>(frame_.Context());
  NormalTicketOptions& o = normalTicket_->Options;
  const ClientSettings& settings = frame_.Settings();
  o.EntrustHintOn = settings.bEntrustHint;
  o.ShowDefaultBSOn = settings.showDefaultBS;
  o.ShdlShijiaOn = settings.bShdlshijia;
  o.AutoOrderToHoldOn = settings.bAutoOrderToHold;
  o.NotClearLastOrderDataOn = settings.bNotClearLastOrderData;
  // The order answer reads both from the model: the stored options hold from the start, not
  // only after a click on their boxes.
  frame_.Model().DefaultSideOption = settings.showDefaultBS;
  frame_.Model().KeepLastOrderData = settings.bNotClearLastOrderData;
  o.ShowDropOpen = settings.ShowDropOpen;
  o.ShowDropTodayDrop = settings.ShowDropTodayDrop;
  // The order answers are registered already; the ticket follows them.
  RegisterNormalTicketAnswers(host_.Reception(), frame_.Context(), *normalTicket_);
  // The handlers dereference normalTicket_, so this comes after the ticket is made.
  ConnectOptionBoxes();

  QWidget* page = frame_.Page(FramePage::NormalTicket);
  if (page) delete page->layout();   // the page is the ticket's; its lists go with it
  ticketView_ = new NormalTicketView(*normalTicket_, frame_.Context(), &frame_.InputFields(), page);
  Place(page, ticketView_);
  orderLogPage_ = new OrderLogPage(frame_.Context(), frame_.Page(FramePage::OrderLog));
  Place(frame_.Page(FramePage::OrderLog), orderLogPage_);
  // A quick-code digit typed into the code box expands to its contract or product.
  if (QLineEdit* code = ticketView_->ComboBoxNormalEntrustCode->lineEdit())
    QObject::connect(code, &QLineEdit::textEdited, signals_.get(),
                     [this, code] { host_.ExpandQuickCode(code, code); });

  normalTicketQuotes_ = std::make_unique<NormalQuoteTicket>(*this);
  // First fill of the new view from the model.
  RefreshNormalTicket();
}

TicketController::~TicketController() {
  // Destroying the context object disconnects the lambdas that capture this, so nothing emitted
  // while the view is torn down can reach a half-destroyed controller.
  signals_.reset();
  delete std::exchange(ticketView_, nullptr);   // the view goes before the ticket it presses
}

void TicketController::ConnectOptionBoxes() {
  if (QCheckBox* hint = frame_.OptionBox(FrameOption::OrderHint))
    QObject::connect(hint, &QCheckBox::toggled, signals_.get(),
                     [this](bool on) { normalTicket_->Options.EntrustHintOn = on; });
  // The composite open/close kinds; the first also shows the holdings page's reverse-open button.
  for (auto [name, flag, click] : {std::tuple{FrameOption::ShowCloseOpen, &ClientSettings::ShowDropOpen,
                                              &NormalTicket::CheckBoxShowDropOpenClick},
                                   std::tuple{FrameOption::ShowCloseToday, &ClientSettings::ShowDropTodayDrop,
                                              &NormalTicket::CheckBoxShowDropTodayDropClick}})
    if (QCheckBox* b = frame_.OptionBox(name)) {
      // Set before the connection is made, so loading the stored value does not run the handler
      // below.
      b->setChecked(frame_.Settings().*flag);
      // The member pointers are copied into the lambda, which outlives the loop's variables.
      QObject::connect(b, &QCheckBox::toggled, signals_.get(), [this, flag = flag, click = click](bool on) {
        frame_.Settings().*flag = on;
        ((*normalTicket_).*click)(on);
        // Comes last, so the widgets are synced after both the setting and the ticket have taken
        // the new value.
        frame_.SyncFromModel();
      });
    }
}

void TicketController::RefreshNormalTicket() {
  if (ticketView_) ticketView_->Refresh();
}

// May run before BuildSubPages: the sub-page half returns at once while the tabs do not exist.
void TicketController::Sync() {
  RefreshNormalTicket();
  SyncTicketSubPages();
}

void TicketController::CheckNormalEntrustCode() { normalTicket_->CheckNormalEntrustCode(); }

// The check demands an output flag; its verdict is dropped here, so callers learn nothing of the
// result.
void TicketController::CheckNormalEntrustPrice() {
  bool ok = true;
  normalTicket_->CheckNormalEntrustPrice(NormalTicket::PriceSender::OtherField, ok);
}

// Both must hold: the order page is active, and its current ticket tab is this one.
bool TicketController::NormalTicketShown() {
  return host_.OrderPageActive() && host_.TicketPages()->currentWidget() == frame_.Page(FramePage::NormalTicket);
}

}  // namespace deltrex
