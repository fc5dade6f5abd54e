// The site speed test: one connection per trade site at once, each asked for function 5999 with
// the time of day, each answer timed on the monotonic clock of its own connection and read from
// that connection's own buffer. Also the hidden run the login window makes, the scoring that
// picks the best site at the login press, and the test window "交易测速". GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/packet_cipher.h"
#include "platform/socket.h"

class QPushButton;
class QTimer;

namespace deltrex {

class TNewList;

// Field positions of a row ('|'-terminated GBK text).
enum SpeedRowField : int {
  srNo = 0,
  srName = 1,
  srStatus = 2,
  srTime = 3,
  srCount = 4,
  srIp = 5,
  srPort = 6,
  srTime2 = 7,
  srConnectCount = 8,
};

inline constexpr int kSpeedFunction = 5999;
inline constexpr int kMaxSites = 64;

// The clocks of a test: milliseconds that never go back (wrapping at 2^32 like the tick count)
// for the round trip, and the local time of day (a fraction of a day) for the request's text.
struct SpeedClock {
  std::function<std::uint32_t()> ticks;
  std::function<double()> timeOfDay;
};
SpeedClock SystemSpeedClock();

// The request body: the time of day in the default floating-point text form, then "|".
std::string SpeedRequestBody(double timeOfDay);
// The rows of the sites in the settings file's [Address] section (IP1 ... IP64).
StringList ReadSpeedTestRows(const std::string& iniPath);
// Status texts of a row (UTF-8; rows hold them in GBK).
std::string SpeedRowStatus(std::string_view row);

class SiteSpeedTest {
 public:
  SiteSpeedTest(StringList rows, SpeedClock clock = SystemSpeedClock(),
                const PacketCipherSettings& cipher = DeploymentCipherSettings());
  ~SiteSpeedTest();
  SiteSpeedTest(const SiteSpeedTest&) = delete;
  SiteSpeedTest& operator=(const SiteSpeedTest&) = delete;

  const StringList& Rows() const { return rows_; }
  // Starts a connection to every row's site ("重新测速" too); false (after its box) with no rows.
  bool Start();
  // While any row is still connecting.
  bool Running() const;
  // The one-second check: once no row is connecting, closes what is left, sorts the rows by
  // Time2 (fastest first) and numbers them again. True when that happened.
  bool TimerTick();
  // Closes every connection.
  void Close();

  // Runs after any row changed.
  std::function<void()> OnChanged;
  // Boxes are shown over this window.
  plat::HWND owner = 0;

 private:
  struct Probe;
  void Notice(int row, std::uint16_t event, std::uint16_t error);
  void Connected(int row);
  void Failed(int row);
  void Read(int row);
  // false when the connection must be closed.
  bool TakePackets(int row);
  void Answered(int row, std::string_view body);
  void CloseProbe(int row);
  void SetRow(int row, int field, std::string_view value);
  void Changed();

  StringList rows_;
  SpeedClock clock_;
  const PacketCipherSettings& cipher_;
  std::vector<std::unique_ptr<Probe>> probes_;
  int sequence_ = 0;
  bool timerOn_ = false;
};

// What the login window keeps of a finished hidden run (GBK texts).
struct SiteResult {
  std::string Time;   // milliseconds; "99999" for no answer
  std::string Count;
  std::string ConnectCount;
  std::string Name;
};

std::vector<SiteResult> SiteResultsOf(const StringList& rows);

// The scoring at the login press: the winner's index, or -1 with no results; `stop` when a
// site does not report what it accepts (the press ends and the automatic choice goes off).
struct BestSiteChoice {
  int winner = -1;
  bool stop = false;
  std::vector<double> scores;
};
BestSiteChoice ChooseBestSite(const std::vector<SiteResult>& results);

// The site box entry for a name: the first whose first blank-separated word equals the trimmed
// name (ASCII case ignored); -1 when none.
int FindSiteEntry(const StringList& entries, std::string_view name);

inline constexpr std::string_view kBestSiteTooOld =
    "由于您连接的客户端服务器版本太低，暂时不能使用\"登陆时自动选择最快的交易站点\"功能！,请点最快站点手动选择";

// The best-site step of the login press. With the automatic choice on and results taken:
// either selects the winner's entry (through select) and returns true, or, for a back end too
// old to report its limits, shows the message, turns the choice off in the settings file and
// returns false (the press makes no connection).
bool ApplyBestSiteChoice(const std::vector<SiteResult>& results, const StringList& siteEntries,
                         const std::string& iniPath, bool& autoChooseSite, const std::function<void(int)>& select,
                         plat::HWND owner = 0);

// The login window's hidden run, ticked every 500 ms: the test starts on the first tick and its
// results are taken on the fourth. The test may be handed to the visible window meanwhile; the
// run then ends without results.
class BestSiteRun {
 public:
  using Factory = std::function<std::unique_ptr<SiteSpeedTest>()>;
  explicit BestSiteRun(Factory make);
  ~BestSiteRun();

  // One tick; true when the timer is to be switched off.
  bool Tick();
  int Ticks() const { return ticks_; }
  bool Done() const { return done_; }
  const std::vector<SiteResult>& Results() const { return results_; }
  // The running test, for "最快站点" (nullptr when none).
  std::unique_ptr<SiteSpeedTest> TakeTest();

 private:
  Factory make_;
  std::unique_ptr<SiteSpeedTest> test_;
  std::vector<SiteResult> results_;
  int ticks_ = 0;
  bool done_ = false;
};

// The window "交易测速": the list, "重新测速", "确定" and "取消"; a double click is "确定".
class TfrmTestConnect : public QDialog {
 public:
  // Shows the test (a running one as it is, else started at once); select takes the chosen
  // site's name (GBK).
  TfrmTestConnect(std::unique_ptr<SiteSpeedTest> test, std::function<void(const std::string&)> select,
                  QWidget* parent = nullptr);
  ~TfrmTestConnect() override;

  TNewList* NewListServer;
  QPushButton* btnTest;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QTimer* tmrEnable;

  void btnTestClick();
  void tmrEnableTimer();
  void btnOkClick();
  SiteSpeedTest& Test() { return *test_; }

 private:
  void Refill();

  std::unique_ptr<SiteSpeedTest> test_;
  std::function<void(const std::string&)> select_;
};

// "最快站点": the hidden run's test when one is under way (that run then ends without
// results), else a new test of the settings file's sites; the modal result.
int ShowSpeedTestWindow(BestSiteRun* hiddenRun, const std::string& iniPath,
                        std::function<void(const std::string&)> select);

}  // namespace deltrex
