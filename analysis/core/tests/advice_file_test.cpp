#include "analysis/core/advice_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

std::vector<std::uint8_t> Records(const std::vector<std::uint32_t>& keys, std::uint8_t mark = 0) {
  std::vector<std::uint8_t> out(keys.size() * kAdviceRecordSize);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::memcpy(out.data() + i * kAdviceRecordSize, &keys[i], 4);
    out[i * kAdviceRecordSize + 4] = mark;
  }
  return out;
}

// The keys and marks of the file, "key/mark" each.
std::vector<std::string> Keys(const std::string& path) {
  std::vector<std::string> out;
  std::optional<std::string> bytes = plat::ReadFileBytes(path);
  for (std::size_t at = 0; bytes && at + kAdviceRecordSize <= bytes->size(); at += kAdviceRecordSize) {
    std::uint32_t key;
    std::memcpy(&key, bytes->data() + at, 4);
    out.push_back(std::to_string(key) + "/" + std::to_string(static_cast<int>((*bytes)[at + 4])));
  }
  return out;
}

TEST(AdviceFileTest, MergeRules) {
  plat::testing::TempDir dir;
  const std::string path = dir / "a.adv";
  auto merge = [&](const std::vector<std::uint32_t>& keys, std::uint8_t mark) {
    auto r = Records(keys, mark);
    return MergeAdviceFile(path, r.data(), static_cast<int>(keys.size()));
  };
  EXPECT_FALSE(merge({5, 3}, 1));   // not ascending: nothing is written
  EXPECT_FALSE(plat::FileExists(path));
  EXPECT_TRUE(merge({10, 20}, 1));   // a new file
  EXPECT_TRUE(merge({20, 30}, 2));   // not older than the last: appended
  EXPECT_EQ(Keys(path), (std::vector<std::string>{"10/1", "20/1", "20/2", "30/2"}));
  EXPECT_TRUE(merge({15, 30}, 3));   // merged; a new record goes after an old one of the same time
  EXPECT_EQ(Keys(path), (std::vector<std::string>{"10/1", "15/3", "20/1", "20/2", "30/2", "30/3"}));

  std::vector<std::uint32_t> many;
  for (std::uint32_t k = 100; k < 100 + kMaxAdviceRecords; ++k) many.push_back(k);
  EXPECT_TRUE(merge(many, 4));
  EXPECT_TRUE(merge({500}, 5));   // older than the file's end: only the 1024 newest stay
  const auto keys = Keys(path);
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(kMaxAdviceRecords));
  EXPECT_EQ(keys.front(), "101/4");
  EXPECT_EQ(keys[399], "500/4");
  EXPECT_EQ(keys[400], "500/5");
  EXPECT_EQ(keys.back(), std::to_string(99 + kMaxAdviceRecords) + "/4");
}

}  // namespace
}  // namespace zenterm
