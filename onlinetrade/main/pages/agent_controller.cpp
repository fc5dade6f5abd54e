// The agent pages taken over from the window: the agent answers handed to the agent ticket and
// its settings page, the pages' widgets, the page changes that start their queries, and the
// popup items of the order lists on the agent page.
#include "onlinetrade/main/pages/agent_controller.h"

#include <QLineEdit>
#include <QObject>
#include <QCheckBox>
#include <QTabWidget>

#include "onlinetrade/entrust/conditional_lists.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/main/pages/agent_pages_view.h"
#include "onlinetrade/main/focus_menu.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {

// The agent ticket's side of a quote record: its price follows the opposite
// best price when "代理委托价格随行情变动" is on and the user is not typing one, and its limits
// take the record's figures as they come.
class AgentController::AgentQuoteTicket : public QuoteTicket {
 public:
  explicit AgentQuoteTicket(AgentController& a) : a_(a), m_(a.frame_.Model().agent) {}
  std::string TicketCode() override {
    QTabWidget* main = a_.host_.MainPages();
    QTabWidget* orders = a_.host_.EntrustPages();
    const bool shown = main && orders && main->currentWidget() == a_.frame_.Page(FramePage::Tickets) &&
                       orders->currentWidget() == a_.frame_.Page(FramePage::AgentTicket);
    return shown ? TrimText(m_.ticket.code.Text) : std::string();
  }
  bool PriceWhollySelected() override {
    const ControlState& price = m_.ticket.price;
    if (price.Text.empty() || price.TextSelected) return true;
    // The user's own selection lives in the edit.
    QLineEdit* edit = a_.agentView_ ? a_.agentView_->PriceEdit() : nullptr;
    return edit && edit->hasSelectedText() && edit->selectedText() == edit->text();
  }
  std::string PriceText() override { return m_.ticket.price.Text; }
  std::string SideText() override { return SelectedWord(m_.ticket.side); }
  void SetPrice(const std::string& text) override {
    m_.ticket.price.Text = text;
    m_.ticket.price.TextSelected = true;
  }
  std::optional<std::string> OverPrice(const std::string& code) override {
    return DefaultHandsOverPrice(a_.frame_.Model().ticket.defaultHands.rows.Rows, code);
  }
  void ShowLimits(const std::string& down, const std::string& up, const std::string& range) override {
    if (!down.empty()) m_.ticket.downLimit.Text = down;
    if (!up.empty()) m_.ticket.upLimit.Text = up;
    if (!range.empty()) a_.frame_.Model().ticket.normal.bar.limits.Text = range;
  }

 private:
  AgentController& a_;
  AgentModel& m_;
};

AgentController::AgentController(PageFrame& frame, AgentHost& host)
    : frame_(frame), host_(host), quotes_(std::make_unique<AgentQuoteTicket>(*this)) {}

AgentController::~AgentController() = default;

QWidget* AgentController::OrderTable() const { return agentView_ ? agentView_->OrderTable() : nullptr; }

void AgentController::Sync() {
  if (agentView_) agentView_->Sync();
}

void AgentController::Connect() {
  signals_ = std::make_unique<QObject>();
  AnswerContext& context = frame_.Context();
  agentGroups_ = std::make_unique<AgentGroups>(context, static_cast<AgentGroupsHost&>(*this));
  agentTicket_ = std::make_unique<AgentTicket>(context, *agentGroups_);
  agentPageAnswers_ = std::make_unique<AgentAnswersOnPage>(host_.Reception(), context, *agentTicket_);
  agentTicket_->LastKeyQuery = host_.OrderListLastKeyQuery();
  ReadClientOptions();
  // The detail buttons and Space key of the kept-order lists ask the same detail.
  ConnectOrderDetail(host_.Conditionals(), *agentTicket_);
  if (QWidget* page = frame_.Page(FramePage::AgentTicket))
    agentView_ = new AgentPagesView(frame_, host_, *agentTicket_, *agentGroups_, page,
                                    frame_.Page(FramePage::AgentSettings));
  AdoptSettingsLists();
  ConnectPageChanges();
  ConnectOrderListItems();
}

// The client's settings of the agent page.
void AgentController::ReadClientOptions() {
  ClientSettings& settings = frame_.Settings();
  AgentModel& agent = frame_.Model().agent;
  agentTicket_->ZeroPriceToLimit = &settings.AgentZeroToLimit;
  agentTicket_->KeepLastOrder = settings.bCombineOrderNotClearLastOrderData;
  if (QCheckBox* keep = frame_.OptionBox(FrameOption::AgentKeepsLastOrder))   // from the click on
    QObject::connect(keep, &QCheckBox::toggled, signals_.get(), [this](bool on) { agentTicket_->KeepLastOrder = on; });
  agent.orders.hideCancelled.Checked = settings.ListOption("代理委托隐藏已撤");
  agent.orders.hideFilled.Checked = settings.ListOption("代理委托隐藏已成");
  agent.ticket.lock.Checked = settings.ListOption("代理委托锁定价格数量");
  agent.ticket.showDetail.Checked = settings.ListOption("代理委托确认显示明细");
}

// The settings page's lists keep their layouts as the window's other lists do.
void AgentController::AdoptSettingsLists() {
  if (!agentView_) return;
  for (const auto& [id, list] : agentView_->SettingsLists()) {
    if (!list) continue;
    host_.AddList(id, list);
    LoadTreeListLayout(*list, ListObjectName(id), host_.LayoutStore());
    HideUnheadedColumns(*list, *FindListRowLayout(id));
  }
}

void AgentController::ConnectPageChanges() {
  // A change of the main page or of the settings page also asks for the agent information
  // when the start-up has not; the agent settings page hides the group change on older back ends.
  QTabWidget* config = host_.ConfigPages();
  for (QTabWidget* tabs : {host_.MainPages(), config})
    QObject::connect(tabs, &QTabWidget::currentChanged, signals_.get(), [this, tabs, config] {
      agentGroups_->RequestAgentInfo();
      if (tabs == config && tabs->currentWidget() == frame_.Page(FramePage::AgentSettings))
        agentGroups_->ConfigPageShown();
      frame_.SyncFromModel();
    });
  // The check starts when the agent page comes to the front, never when it is left: the tab
  // control itself says which page that is, whoever noted the change first.
  QTabWidget* entrust = host_.EntrustPages();
  QObject::connect(entrust, &QTabWidget::currentChanged, signals_.get(), [this, entrust] {
    if (entrust->currentWidget() != frame_.Page(FramePage::AgentTicket)) return;
    agentTicket_->TicketPageShown();
    frame_.SyncFromModel();
  });
}

// On the agent page the list popup's cancels work on the agent order list.
void AgentController::ConnectOrderListItems() {
  std::function<void(FocusMenuItem)>& handler = host_.OrderListItem();
  auto others = handler;
  handler = [this, others](FocusMenuItem item) {
    SessionModel& m = frame_.Model();
    if (m.ActivePage != TradeView::Tickets || m.ActiveEntrustPage != TradeView::AgentTicket) {
      if (others) others(item);
      return;
    }
    const int selected = m.agentOrderRows.ItemIndex;
    if (item == FocusMenuItem::CancelAll) {
      agentTicket_->CancelAll();
    } else if (item == FocusMenuItem::Cancel && selected >= 0) {
      agentTicket_->dxTreeListCombineEntrustKeyDown(AgentTicket::Key::Delete, false, {selected});
    } else if (item == FocusMenuItem::OrderDetail) {
      agentTicket_->mnuCombineEntrustDetailClick();
    }
    frame_.SyncFromModel();
  };
}

}  // namespace deltrex
