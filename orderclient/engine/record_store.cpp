// The local record store of the trading day and the continuation and full refresh of the
// trading data after a re-login or on the user's demand.
#include "orderclient/engine/record_store.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "orderclient/comm/daily_log.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/share/record_files.h"
#include "orderclient/share/shared_utils.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace corvord {
namespace {

// Answering false to CurrentIsWorkingOrders also makes RequeryAll skip the second list.
class NoDataViews final : public TradingDataViews {
 public:
  void RefreshCurrentList() override {}
  bool CurrentIsWorkingOrders() override { return false; }
  void RefreshSecondList(int) override {}
};

// These names are appended straight to the account: folder "data/" and account "1001" give
// "data/1001Orders.db". Contracts.db holds the fills and Covers.db the closes; a changed name
// would leave the files already saved unread.
constexpr const char* kOrdersFile = "Orders.db";
constexpr const char* kFillsFile = "Contracts.db";
constexpr const char* kClosesFile = "Covers.db";

// The whole trimmed text must be a number: "0042" gives 42, while a blank, "42A" or a value too
// large for 32 bits gives 0, which cannot raise the maximum kept by SaveRecordMap.
std::int32_t StreamNumberOf(const TOrderRec& rec) {
  const std::string t = TrimText(rec.StreamNO.view());
  std::int32_t n = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  return ec == std::errc() && end == t.data() + t.size() ? n : 0;
}

// An account from the login reply names files: no separators, no "..", no control characters.
bool UsableInFileName(const std::string& account) {
  if (account.empty() || account.find("..") != std::string::npos) return false;
  // Read as unsigned, bytes from 0x80 up do not compare as negative and so are not taken for
  // control characters.
  for (unsigned char c : account)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// Keeps a volume-weighted average price: 2 at 100 plus 3 at 110 gives (200 + 330) / 5 = 106. The
// price must be worked out before CVol grows, since it weighs the old price with the old volume. A
// total of 0 leaves the price as it was.
void AddToSum(TOrderRec& sum, const TOrderRec& fill) {
  const double total = static_cast<double>(sum.CVol) + fill.CVol;
  if (total != 0) sum.CPrice = (sum.CVol * sum.CPrice + fill.CVol * fill.CPrice) / total;
  sum.CVol += fill.CVol;
  sum.Fee += fill.Fee;
  sum.Premium += fill.Premium;
  sum.CTime = fill.CTime;
}

constexpr const char* kRefreshQuestion = "【刷新数据】会清空本地数据，重新从服务器请求，您确定要进行此操作吗？";

}  // namespace

TradingDataViews& NoTradingDataViews() {
  static NoDataViews none;
  return none;
}

// ---- the link events

void TradingDataLinkEvents::RefreshData(bool ask) { dm_.RefreshData(ask); }
void TradingDataLinkEvents::ContinueTradingData() { dm_.ContinueTradingData(); }
void TradingDataLinkEvents::RefreshAllWatchedQuotes() {
  dm_.RefreshAllWatchedQuotes();
  windows_.RefreshAllWatchedQuotes();
}
void TradingDataLinkEvents::SetPackageLog(bool on) {
  dm_.SetPackageLog(on);
  dm_.WriteLogHeaders();
}
void TradingDataLinkEvents::LogSentPackage(const TISO8583Package& pkg) { dm_.LogPackage(pkg); }

// ---- the record files

std::string TDM::RecordFilePath(const std::string& name) const {
  // An empty path means that this account has no record files; the callers test for it and neither
  // read nor write.
  if (!UsableInFileName(account_)) return {};
  return dataFolder_ + account_ + name;
}

// Each table is saved in its own try block, so a failure in one file does not keep the others from
// being written. Each file carries its own highest stream number, so they need not be equally new.
void TDM::SaveLocalData() {
  if (Config().GreenVersion || RecordFilePath(kOrdersFile).empty()) return;
  const std::pair<const RecordTable<TOrderRec>*, const char*> files[] = {
      {&Tables().Orders, kOrdersFile}, {&Tables().Fills, kFillsFile}, {&Tables().Closes, kClosesFile}};
  for (const auto& [table, name] : files) {
    try {
      SaveRecordMap(*table, name);
    } catch (const std::exception& e) {
      // The old file stays; the run's data is asked for again at the next start.
      WriteExceptLine(std::string("TDM.SaveLocalData  ") + e.what());
    }
  }
}

// The records go out first, because the checksum and the highest stream number are known only
// after the last one. The checksum runs over the record images in the order they are written, and
// the remaining header fields are filled in afterwards.
void TDM::SaveRecordMap(const RecordTable<TOrderRec>& table, const std::string& name) {
  const std::string path = RecordFilePath(name);
  if (path.empty()) return;
  TRecordFile file(path, TRecordFile::Mode::Write);
  file.SetHeaderField(kHdrRecordSize, kOrderRecSize);
  file.SeekData();
  std::uint32_t crc;
  CRC32Init(crc);
  std::int32_t maxStream = 0;
  std::uint8_t image[kOrderRecSize];
  for (const TOrderRec* rec : table.Values()) {
    WriteOrderRec(*rec, image);
    file.WriteRecord(image);
    CRC32Update(crc, image, sizeof image);
    maxStream = std::max(maxStream, StreamNumberOf(*rec));
  }
  const plat::DateTime now = plat::LocalNow();
  double loginDate = 0;
  // Without a readable exchange date the file gets a date 3650 days back, so it does not pass for
  // one of today.
  if (!DateTextToDays(loginValues_.exchangeDate, loginDate)) loginDate = DateToDays(now.year, now.month, now.day) - 3650;
  file.SetHeaderField(kHdrCRC, CRC32Final(crc));
  file.SetHeaderField(kHdrFundDate, loginValues_.fundDate);
  file.SetHeaderField(kHdrServer, tradeHost_);
  const std::string version = GetFileVersionText(GetExeName());
  std::string program = GetExeName();
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  program = program.substr(program.find_last_of('/') + 1);
  file.SetHeaderField(kHdrProgram, program + " " + (version.empty() ? std::string(kProgramVersion) : version));
  file.SetHeaderField(kHdrLoginDate, loginDate);
  file.SetHeaderField(kHdrAddress, LocalAddressText());
  file.SetHeaderField(kHdrMac, GetLocalMac(true));
  file.SetHeaderField(kHdrFileName, account_ + name);
  file.SetHeaderField(kHdrMaxStream, maxStream);
  file.Close();
}

// Returns the highest stream number from the file's header, from which the caller continues, or 0
// when the path is empty, the file is absent or refused, or reading it fails. An absent file is
// not logged. Records stored before a read error stay in the table.
std::int32_t TDM::LoadRecordMap(RecordTable<TOrderRec>& table, const std::string& name,
                                const std::function<void(TOrderRec&)>& perRecord) {
  const std::string path = RecordFilePath(name);
  if (path.empty() || !plat::FileExists(path)) return 0;
  try {
    TRecordFile file(path, TRecordFile::Mode::Read);
    file.SetHeaderField(kHdrRecordSize, kOrderRecSize);
    const int r = file.Check(tradeHost_, loginValues_.exchangeDate, loginValues_.fundDate);
    // IsCheckLocalData loosens the test: with it on, a file that does not match is still loaded
    // unless its length or checksum is bad. With it off, only kCheckMatches will do.
    const bool lenient = Config().IsCheckLocalData && r != kCheckBadLength && r != kCheckBadCRC;
    if (r != kCheckMatches && !lenient) {
      WriteExceptLine("文件" + path + "格式不正确！");
      return 0;
    }
    const int n = file.RecordCount();
    file.SeekData();
    std::uint8_t image[kOrderRecSize];
    for (int i = 0; i < n && file.ReadRecord(image); ++i) {
      const TOrderRec rec = ReadOrderRec(image);
      // Stored over an earlier record of the key, which stays where the indexes point.
      TOrderRec* stored = table.Store(rec.Key.view(), rec);
      // The callback gets the table's own record, since the local copy ends with this pass of the
      // loop and an index must not point at it.
      if (perRecord) perRecord(*stored);
    }
    return file.Header().MaxStream;
  } catch (const RecordFileError& e) {
    WriteExceptLine(std::string("TDM.LoadRecordMap  ") + e.what());
    return 0;
  }
}

// Orders come before fills because AddFillToOrder needs the orders in place. Within an order,
// UpdateWorkingOrders runs before CountOrderStatistics, which expects the working-orders table to
// have taken the order already.
void TDM::LoadLocalData() {
  if (Config().GreenVersion) return;
  const std::int32_t orders = LoadRecordMap(Tables().Orders, kOrdersFile, [this](TOrderRec& order) {
    receive_->UpdateWorkingOrders(order);
    Services().CountOrderStatistics(order);
    receive_->IndexOrderBySysNo(order);
  });
  streamNo_.NoteLastNo(kStreamOrders, orders);
  const std::int32_t fills =
      LoadRecordMap(Tables().Fills, kFillsFile, [this](TOrderRec& fill) { receive_->AddFillToOrder(fill); });
  streamNo_.NoteLastNo(kStreamFills, fills);
  streamNo_.NoteLastNo(kStreamCloses, LoadRecordMap(Tables().Closes, kClosesFile, nullptr));
  // Runs after all three loads, so the initial numbers are the ones the local files led to, before
  // any reply moves the last numbers on.
  for (int kind : {kStreamOrders, kStreamFills, kStreamCloses}) streamNo_.NoteInitNo(kind, streamNo_.GetLastNo(kind));
  RebuildFillSums();
  char line[128];
  // Left-aligned in 11 places, enough for any 32-bit number: 42 is followed by nine blanks, which
  // part it from the next label.
  std::snprintf(line, sizeof line, "%-11d", streamNo_.GetLastNo(kStreamOrders));
  std::string text = std::string("委托初始流号") + line;
  std::snprintf(line, sizeof line, "%-11d", streamNo_.GetLastNo(kStreamFills));
  text += std::string("成交初始流号") + line + "平仓初始流号" + std::to_string(streamNo_.GetLastNo(kStreamCloses));
  packageLogs_->Write(TPackageLogs::kDownSend, text);
}

// Builds two sums from the fills table: one per side key with an averaged price, and one per price
// key. The first fill of a key is copied whole and given the sum's key, so fields that later fills
// do not update keep the first fill's values.
void TDM::RebuildFillSums() {
  TTradeTables& t = Tables();
  // A second load must not add the same fills again.
  t.FillSumsBySide.Clear();
  t.FillSumsByPrice.Clear();
  for (const TOrderRec* fill : t.Fills.Values()) {
    const std::string sideKey = FillSideKey(*fill);
    if (TOrderRec* sum = t.FillSumsBySide.Get(sideKey)) {
      AddToSum(*sum, *fill);
    } else {
      TOrderRec copy = *fill;
      copy.Key = sideKey;
      t.FillSumsBySide.Store(sideKey, copy);
    }
    const std::string priceKey = FillPriceKey(*fill);
    if (TOrderRec* sum = t.FillSumsByPrice.Get(priceKey)) {
      // A price sum shows the Tags of the latest fill added, whereas a side sum keeps those of its
      // first.
      std::memcpy(sum->Tags.data(), fill->Tags.data(), kTagSize);
      const double price = sum->CPrice;
      AddToSum(*sum, *fill);
      // Restoring the price also keeps the rounding of the repeated average out of it.
      sum->CPrice = price;   // one price per sum
    } else {
      TOrderRec copy = *fill;
      copy.Key = priceKey;
      t.FillSumsByPrice.Store(priceKey, copy);
    }
  }
}

// ---- continuation and refresh

void TDM::QueryTradingData(const std::string& account, bool fromCurrent) {
  if (IsTraderUser()) QuerySeatFunds('*');
  // A continuation asks from the last number seen, a full query from 0. This holds for orders,
  // fills and closes; positions (0x0023) are asked from 0 either way, as they have no stream
  // number here and no local file.
  auto from = [&](int kind) { return fromCurrent ? streamNo_.GetLastNo(kind) : 0; };
  QueryStream(account, 0x0011, from(kStreamOrders));
  QueryStream(account, 0x0020, from(kStreamFills));
  QueryStream(account, 0x0025, from(kStreamCloses));
  QueryStream(account, 0x0023, 0);
  QueryCmbPositions(account);
  QueryFunds();
  QueryExchangeStates();
  QueryCustomer();
  QueryBulletins(0);
  QueryPrivateMessages(0);
}

void TDM::ContinueTradingData() {
  // Until the initialisation has finished there is nothing to continue from, so a re-login in that
  // time asks for nothing here.
  if (!initialised_) return;
  if (receive_->Session().OrderStreamDoubt) {
    // Continuing from the last number would keep what was missed or never issued.
    RequeryAll();
    return;
  }
  events_->ShowStateInfo("系统初始化...");
  QueryTradingData(IsTraderUser() ? std::string("*") : account_, true);
  receive_->AddReturnMsg("续订本地数据");
  events_->ShowStateInfo("系统就绪...");
}

// The question comes before the interval test, so a confirmed refresh can still be refused. Only a
// refresh that goes ahead sets the tick; the RequeryAll started by ContinueTradingData neither
// checks nor sets it.
void TDM::RefreshData(bool ask) {
  if (ask && !ui_.AskOk(kRefreshQuestion)) return;
  const std::uint32_t now = plat::TickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFF000 to 0x00001000
  // it is 0x2000, or 8192 ms, which is still too soon.
  if (!initialised_ || now - lastRefreshTick_ < 10000) {
    events_->ShowStateInfo("两次刷新间隔不能小于10秒");
    return;
  }
  lastRefreshTick_ = now;
  RequeryAll();
}

// The tables are emptied before the queries go out, so the replies fill empty tables and nothing
// old stays among them. The doubt flag is cleared first, so a gap noticed from here on counts for
// the next reconnection.
void TDM::RequeryAll() {
  events_->ShowStateInfo("系统初始化...");
  receive_->Session().OrderStreamDoubt = false;
  Tables().ClearTradingData();
  // This count sits in the global exchange records, not in Tables(), so it is reset here along
  // with the tables.
  for (TTrade& exchange : Global().Trades) exchange.OpenFillVolume = 0;
  if (IsPackageLogOn()) {
    const plat::DateTime t = plat::LocalNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d:%03d ", t.hour, t.minute, t.second, t.millisecond);
    packageLogs_->Write(TPackageLogs::kDownSend, std::string(stamp) + "刷新数据");
  }
  // A trader user asks for "*", other users for their own account; false makes the numbered
  // streams start from 0.
  QueryTradingData(IsTraderUser() ? std::string("*") : account_, false);
  // Reloads the visible list after the tables were cleared, so that it does not go on showing the
  // old rows.
  dataViews_->RefreshCurrentList();
  if (dataViews_->CurrentIsWorkingOrders() && Config().TwoColumns) dataViews_->RefreshSecondList(Config().TwoColumnMode);
  receive_->AddReturnMsg("刷新本地数据");
  events_->ShowStateInfo("交易数据请求完成！");
}

}  // namespace corvord
