// The order query's status filter against the simulated back end: a "2006" back end reads the
// filter in the older letters as every back end does, so filled and resting orders stay listed
// unless the user hides them.
#include <gtest/gtest.h>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/main/query_pages.h"
#include "onlinetrade/protocol/new_function.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace deltrex {
namespace {

class OrderFilterOnTheBackEnd : public ::testing::Test {
 protected:
  OrderFilterOnTheBackEnd() {
    sim::deltrex::BuildDemoBook(book, "20261218", 1);
    EXPECT_EQ(Serve(5100, "0||10001|||123456|6.1.3.0042|1|1|0|").error, '0');
    for (auto [no, status] : {std::pair{900001, '8'}, std::pair{900002, '2'}, std::pair{900003, '6'}}) {
      sim::deltrex::Order o;
      o.no = no, o.client = 10001, o.code = "cu2701", o.amount = 2, o.status = status, o.date = "20261218";
      if (status == '8') o.filled = 2;
      if (status == '6') o.cancelled = 2;
      book.Orders().push_back(o);
    }
  }
  sim::deltrex::Answer Serve(int fn, const std::string& body) {
    sim::deltrex::ServeContext c{book, upgrades, session, {}};
    return sim::deltrex::Serve(c, fn, body);
  }
  // Order numbers the back end lists for a filter.
  std::vector<std::string> Listed(const std::string& filter) {
    sim::deltrex::Answer a =
        Serve(5301, "0||10001|123456||20261218|20261218|99999999|2|" + filter + "||10001|123456|");
    EXPECT_EQ(a.error, '0') << a.message;
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t end; (end = a.body.find("\r\n", from)) != std::string::npos; from = end + 2) {
      std::string no = GetField(a.body.substr(from, end - from), 1);
      if (no.rfind("9000", 0) == 0) out.push_back(no);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  sim::deltrex::Book book;
  sim::deltrex::UpgradeStore upgrades;
  sim::deltrex::Session session;
};

TEST_F(OrderFilterOnTheBackEnd, NewerBackEndReadsTheOlderLetters) {
  struct Case {
    std::string filter;
    std::vector<std::string> listed;
  };
  for (const Case& c : {Case{OrderStatusFilter(false, false), {"900001", "900002", "900003"}},
                        Case{OrderStatusFilter(false, true), {"900002", "900003"}},
                        Case{OrderStatusFilter(true, false), {"900001", "900002"}},
                        Case{OrderStatusFilter(true, true), {"900002"}},
                        Case{EntrustStatusFilter(true), {"900002"}}, Case{EntrustStatusFilter(false), {"900001", "900002", "900003"}}})
    EXPECT_EQ(Listed(c.filter), c.listed) << c.filter;
}

}  // namespace
}  // namespace deltrex
