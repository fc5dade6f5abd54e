// Markets for the information views: the four test markets and a fifth (DCE, market 4), all
// rights granted, and an information client that records the F10, sort, news and notes requests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/info_requests.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/text_view.h"
#include "analysis/shell/shell_context.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm::testing {

// Turns the requests it records into lines of text in the log it shares with its base class, a
// leading word and then the arguments separated by spaces. Tests compare these lines literally, so
// a change of format here changes their expected values. The stale flag is held by reference,
// which lets a test change the answer after the client has been installed.
class FileRequestClient : public FakeInfoClient, public IInfoFileRequests {
 public:
  FileRequestClient(InfoLog& log, bool& indexStale) : FakeInfoClient(log), log_(log), indexStale_(indexStale) {}
  // The result tells the view whether to wait: true means that an answer will follow, false lets
  // it read its files at once.
  bool RequestF10Index(int market, int index, int kind, std::uint32_t) override {
    log_.calls.push_back("index " + std::to_string(market) + " " + std::to_string(index) + " " + std::to_string(kind));
    return indexStale_;
  }
  void RequestWeights(int, int, std::uint32_t) override {}
  void RequestF10Text(int market, int index, int kind, std::string_view key, std::uint32_t offset, std::uint32_t length,
                      std::uint32_t id) override {
    log_.calls.push_back("text " + std::to_string(market) + " " + std::to_string(index) + " " + std::to_string(kind) +
                         " " + std::string(key) + " " + std::to_string(offset) + " " + std::to_string(length) + " " +
                         std::to_string(id));
  }
  void RequestNews(bool older, int category) override {
    log_.calls.push_back("news " + std::to_string(older) + " " + std::to_string(category));
  }
  void RequestNewsItem(std::uint32_t flags, std::uint32_t id) override {
    log_.calls.push_back("item " + std::to_string(flags) + " " + std::to_string(id));
  }
  void RequestNotes(int list) override { log_.calls.push_back("notes " + std::to_string(list)); }
  void RequestNoteText(int market, const char key[16], int parameter) override {
    // The key may fill all 16 bytes without a NUL, so its length is bounded here.
    log_.calls.push_back("note " + std::to_string(market) + " " + std::string(key, strnlen(key, 16)) + " " +
                         std::to_string(parameter));
  }

 private:
  InfoLog& log_;
  bool& indexStale_;
};

// One 256-byte index entry.
inline std::string IndexEntry(const std::string& titleUtf8, const std::string& key, std::uint32_t offset,
                              std::uint32_t length, std::uint32_t stamp = 0) {
  // The entry starts as zeros, so bytes not set below stay NUL. The title takes bytes 11 to 74 and
  // the key 75 to 154; longer values are cut, and a title of 64 bytes has no NUL before the key.
  std::string e(kF10EntrySize, '\0');
  const std::string title = plat::Utf8ToGbk(titleUtf8);
  std::memcpy(e.data() + 11, title.data(), std::min<std::size_t>(title.size(), 64));
  std::memcpy(e.data() + 75, key.data(), std::min<std::size_t>(key.size(), 80));
  std::memcpy(e.data() + 3, &stamp, 4);
  // The numbers sit at odd positions, 155 and 159, so they are copied bytewise and not stored
  // through an integer pointer.
  std::memcpy(e.data() + 155, &offset, 4);
  std::memcpy(e.data() + 159, &length, 4);
  return e;
}

class InfoViewFixture : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    BuildMarkets();
    // A market's number is its position in this list, counted from 0, so SHFE is 1 and DCE is 4.
    // The list and the name table have to be on disk before Start loads them.
    WriteMarketList({Market(1, "上海A股", "SH", "sh", 30, 1), Market(2, "上期所", "SHFE", "shf", 10, 2),
                     Market(6, "港股", "HK", "hk", 5, 1), Market(2, "郑商所", "CZCE", "czc", 8, 3),
                     Market(2, "大商所", "DCE", "dce", 5, 1)});
    WriteRecords(DataFile("DCE", "nametbl.dce"), std::vector<NameTableEntry>{Entry("m0601", 0)});
    Start();
    ASSERT_EQ(io->status, 0);
    Context().InfoClientSlot() = std::make_unique<FileRequestClient>(infoLog, indexStale);
    std::memset(Context().Account().user.marketRights, 0xFF, sizeof Context().Account().user.marketRights);
    settingsBefore = Context().Settings();
  }
  void TearDown() override {
    // A test may recolour the theme.
    Context().Settings() = settingsBefore;
    std::memset(Context().Account().user.marketRights, 0, sizeof Context().Account().user.marketRights);
    DataRootFixture::TearDown();
  }
  // "<market folder>/base/<code><number><ext>" written with the bytes.
  void WriteInfoFile(const std::string& folder, const std::string& code, int number, const std::string& ext,
                     const std::string& bytes) {
    // For "SHFE", "cu0601", 1 and ".idx" the path ends in "base/cu06011.idx". A failed write ends
    // only this helper; the test is marked as failed but runs on.
    const std::string path = DataFile(folder, "base/" + code + std::to_string(number) + ext);
    plat::MakeDirs(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : infoLog.calls) {
      // Searching backwards from position 0 matches only at the start of the line. The prefix
      // "note" would also pick up "notes" lines, while "note " with the space does not.
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }

  bool indexStale = false;
  UtilSettings settingsBefore;
  // The shell of the views the tests make outside a page.
  ShellContext shell{Context()};
  // The first number is the market and the third the index within it, as the logged "index 1 2 1"
  // for ru shows.
  const STKPTR cu{1, 0, 0};
  const STKPTR al{1, 1, 1};
  const STKPTR ru{1, 0, 2};
  const STKPTR m0601{4, 0, 0};
};

}  // namespace zenterm::testing
