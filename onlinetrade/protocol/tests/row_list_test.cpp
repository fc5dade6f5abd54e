// A list's rows and their stamp: the window's sync trusts an unchanged stamp to mean unchanged
// rows, so every copy must be told apart and no read may pass for a write nor a write for a read.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/row_list.h"

namespace deltrex {
namespace {

TEST(RowListStamp, EveryWriteAndEveryCopyTakesANewStampAndReadsKeepIt) {
  RowList rows{"a|", "b|"};
  const std::uint64_t first = rows.Stamp();
  const RowList& read = rows;
  EXPECT_EQ(read[0], "a|");
  EXPECT_EQ(read.size(), 2u);
  for (const std::string& row : read) EXPECT_FALSE(row.empty());
  const StringList& all = rows;
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(rows.Stamp(), first);
  RowList copy = rows;
  EXPECT_NE(copy.Stamp(), first);
  EXPECT_EQ(copy, rows);
  RowList moved = std::move(copy);
  EXPECT_NE(moved.Stamp(), first);
  EXPECT_NE(moved.Stamp(), copy.Stamp());
  static_cast<void>(rows[0]);   // a write may follow through the reference
  EXPECT_NE(rows.Stamp(), first);
}

}  // namespace
}  // namespace deltrex
