/*
 * Runs login requests, function 5100, straight through Serve without a socket, and checks which
 * placements of the password and which kinds are accepted.
 */
#include <gtest/gtest.h>

#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace {

using namespace sim::deltrex;

TEST(DeltrexClientCheck, OnlyThePasswordInFieldFiveIsRead) {
  struct Case {
    const char* body;
    char error;
  } cases[] = {
      {"0||10001|||123456|6.1.3.0042|1|1|0|", '0'},
      {"0||10001|||654321|6.1.3.0042|3|1|0|", '0'},   // by the fund password
      {"0||10001||123456||6.1.3.0042|2|1|0|", '1'},   // the password in field 4
      {"0||10001||123456|123456|6.1.3.0042|1|1|0|", '1'},
      {"0||10001|||123456|6.1.3.0042|2|1|0|", '1'},
  };
  for (const Case& k : cases) {
    Book book;
    BuildDemoBook(book, "20261218", 1);
    UpgradeStore upgrades;
    Session session;
    ServeContext ctx{book, upgrades, session, {}};
    Answer a = Serve(ctx, 5100, k.body);
    EXPECT_EQ(a.error, k.error) << k.body;
    if (k.error == '1') {
      EXPECT_EQ(a.message, "客户校验格式错误") << k.body;
      EXPECT_EQ(session.client, 0);
    }
  }
}

}  // namespace
