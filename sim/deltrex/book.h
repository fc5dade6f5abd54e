// What the simulated brokerage back end knows: accounts (a client and an agent
// with related clients and groups), contracts with their live prices, orders,
// fills, holdings, funds, the fund journal, bills, bank accounts and the
// conditional orders it keeps. Orders fill against the contracts' prices.
// Texts are UTF-8 here; the trade link converts them to GBK.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim::deltrex {

struct Contract {
  std::string code, name;
  char exchange = '3';  // '1' 郑州, '2' 大连, '3' 上海, '4' 中金
  double tick = 1, multiplier = 10, margin_ratio = 0.1;
  int min_lots = 1, max_lots = 500;
  double prev_settle = 0, open = 0, last = 0, bid = 0, ask = 0, high = 0, low = 0;
  int bid_volume = 0, ask_volume = 0;
  long volume = 0, open_interest = 0;
  bool active = true;
  double LimitUp() const;
  double LimitDown() const;
};

struct Order {
  int no = 0;
  int client = 0;
  std::string code;
  char exchange = '3';
  char open_close = '1';  // '1' open, '2' close, '4' close today
  char side = '1';        // '1' buy, '2' sell
  double price = 0;       // 0: at the market
  int amount = 0, filled = 0, cancelled = 0;
  double filled_value = 0;
  char hedge = '1';
  char source = '0';
  char status = '2';
  std::string date, time, error;
  bool Working() const { return filled + cancelled < amount; }
};

struct Fill {
  int serial = 0, order_no = 0, client = 0;
  std::string code, date, time;
  char side = '1', open_close = '1';
  double price = 0, fee = 0;
  int amount = 0;
};

struct Holding {
  std::string code;
  char side = '1';
  int total = 0, today = 0;
  double avg_price = 0;
};

struct JournalEntry {
  int serial = 0;
  std::string date, code, name, remark;
  double amount = 0, before = 0, after = 0;
};

struct BankAccount {
  std::string id, name, account;
  double balance = 0;
};

struct Transfer {
  int serial = 0;
  std::string bank_serial, code, bank_id, date, time;
  double amount = 0;
};

struct GroupMember {
  int client = 0;
  int ratio = 1;
  int order = 0;
};

struct AgentGroup {
  int no = 0;
  std::string name, mode = "1";
  std::vector<GroupMember> members;
};

struct Account {
  int client_no = 0;
  std::string name, trade_password, fund_password, rights = "0";
  std::string trade_codes[4];  // exchange accounts "1" to "4"
  double beginning_equity = 0, cash = 0, fees = 0, closed_profit = 0;
  std::vector<Holding> holdings;
  std::vector<JournalEntry> journal;
  std::vector<BankAccount> banks;
  std::vector<Transfer> transfers;
  std::vector<int> related;  // clients an agent may trade for
  std::vector<AgentGroup> groups;
  std::string bill;          // the last daily bill (text lines, CR LF)
  bool bill_confirmed = false;
};

// A conditional order kept by the back end: the fields it was placed with, its
// serial, its state and its trigger state ('1' to '5' and '1' to '4').
struct KeptOrder {
  int function = 0;  // the placing function: 5438, 5442, 5446, 5450, 5457
  int serial = 0, client = 0;
  std::vector<std::string> fields;  // the request's own fields (after the four session fields)
  char status = '1', trigger = '1';
  std::string date;
};

// A return to push: the record in both layouts, for the registered client.
struct ReturnEvent {
  int client = 0;
  std::string older;  // type '1' record: display|order number|client|
  std::string newer;  // type '3' record: ','-separated, field 20 the status
};

struct BookSettings {
  std::string server_version = "2006";  // any other text is the older layout's configuration date
  std::string client_version = "6.1.3.0042";
  std::string trade_date = "20261218";
  int page_size = 20;
  double fee_per_lot = 5;
  // Order and fill queries list only the rows dated within the asked days, as a back end that
  // files them by trading day does.
  bool filter_by_date = false;
};

class Book {
 public:
  explicit Book(BookSettings s = {}) : settings_(std::move(s)) {}

  std::mutex& Mutex() { return mu_; }
  // Everything below expects the caller to hold Mutex().
  BookSettings& Settings() { return settings_; }
  bool Newer() const { return settings_.server_version == "2006"; }

  Account& AddAccount(Account a);
  Account* FindAccount(int client_no);
  Contract& AddContract(Contract c);
  Contract* FindContract(const std::string& code);
  const Contract* FindContract(const std::string& code) const;
  std::vector<Contract>& Contracts() { return contracts_; }
  const std::vector<Contract>& Contracts() const { return contracts_; }
  std::vector<Order>& Orders() { return orders_; }
  std::vector<Fill>& Fills() { return fills_; }
  std::vector<KeptOrder>& Kept() { return kept_; }
  Order* FindOrder(int no);
  int NextSerial() { return ++serial_; }

  // Places an order (checks, freezes nothing, fills at once when the price
  // crosses); the text of a refusal, else the order number.
  struct Placed {
    int order_no = 0;
    std::string error;
  };
  Placed Place(Order o, const std::string& now_time);
  // Cancels what is left of a working order; the refusal text or empty.
  std::string Cancel(int client, int order_no, const std::string& now_time);
  // A new price for a contract: moves its quote, fills queued orders that
  // cross and sends the price-triggered orders whose condition it meets.
  void SetLast(const std::string& code, double last, const std::string& now_time);

  // Funds of an account at the current prices: the 14 fields of the funds answer.
  std::vector<double> Funds(const Account& a) const;
  double MarginOf(const Account& a) const;
  double FloatingProfit(const Account& a) const;

  // Called with every return (under the lock): set by the returns back end.
  void SetReturnSink(std::function<void(const ReturnEvent&)> f) { sink_ = std::move(f); }
  // Status characters of the layout in use.
  char StatusQueued() const { return Newer() ? '2' : 'A'; }
  char StatusFilled() const { return Newer() ? '8' : 'C'; }
  char StatusPartFilled() const { return Newer() ? '7' : 'B'; }
  char StatusCancelled() const { return Newer() ? '6' : '4'; }
  char StatusPartCancelled() const { return Newer() ? '5' : '3'; }

 private:
  void FillOrder(Order& o, double price, const std::string& now_time);
  void Emit(const Order& o, const std::string& what, double price, int lots, const std::string& fill_no);
  bool Crosses(const Order& o, const Contract& c) const;
  void FireTriggers(const Contract& c, const std::string& now_time);

  std::mutex mu_;
  BookSettings settings_;
  std::vector<Account> accounts_;
  std::vector<Contract> contracts_;
  std::vector<Order> orders_;
  std::vector<Fill> fills_;
  std::vector<KeptOrder> kept_;
  int next_order_ = 0, serial_ = 0;
  std::function<void(const ReturnEvent&)> sink_;
};

std::string FormatPrice(double v);  // shortest text with at most 4 decimals
std::string Money(double v);        // two decimals

}  // namespace sim::deltrex
