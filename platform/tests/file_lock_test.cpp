/*
 * Tries pairs of shared and exclusive locks on one path within a single process. A refused lock
 * comes back as null at once and does not wait for the holder.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace {

using Kind = plat::FileShareLock::Kind;

TEST(FileShareLock, ReadersShareAndAWriterExcludesEveryone) {
  plat::testing::TempDir t;
  const std::string f = t / "Orders.db";
  struct Case {
    const char* what;
    Kind held, wanted;
    bool granted;
  } cases[] = {
      {"two readers", Kind::Shared, Kind::Shared, true},
      {"a writer while a reader holds", Kind::Shared, Kind::Exclusive, false},
      {"a reader while a writer holds", Kind::Exclusive, Kind::Shared, false},
      {"two writers", Kind::Exclusive, Kind::Exclusive, false},
  };
  for (const Case& c : cases) {
    // first is released at the end of each round, so the next case starts with the path unlocked.
    auto first = plat::FileShareLock::Acquire(f, c.held);
    ASSERT_TRUE(first) << c.what;
    auto second = plat::FileShareLock::Acquire(f, c.wanted);
    EXPECT_EQ(second != nullptr, c.granted) << c.what;
  }
  // The lock goes with its holder; the file it guards is never made or touched.
  EXPECT_TRUE(plat::FileShareLock::Acquire(f, Kind::Exclusive));
  EXPECT_FALSE(plat::FileExists(f));
  // A missing folder makes even a shared lock fail.
  EXPECT_FALSE(plat::FileShareLock::Acquire(t / "missing/Orders.db", Kind::Shared));
}

}  // namespace
