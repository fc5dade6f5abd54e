// The information-mine dialog (信息地雷): an always-on-top window listing an instrument's dated
// news entries ("<code>2.idx"), newest first, and showing the chosen entry's text from
// "<code>2.txt". One dialog serves the process and is re-targeted; closing only hides it.
// GUI thread only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/quotes/text_view.h"

namespace zenterm {

class AppContext;
class InfoTextBox;
class MarketRegistry;
struct UtilSettings;
struct QuoteAccount;
class TListBox;

inline constexpr int kMaxInfoLinkEntries = 128;

using InfoLinkRecord = std::array<std::uint8_t, kF10EntrySize>;

// The last (newest) min(n, 128) whole entries of the index file, in file order; each title is cut
// at 63 bytes. Empty when the file is missing.
std::vector<InfoLinkRecord> LoadInfoLinkEntries(const std::string& indexFile);
// The list line of an entry (UTF-8): "y.mm.dd title (n字)" in list kind 2, "hh:mm:ss title (n字)"
// otherwise; n is half the length, 0 for an entry of the whole file.
std::string InfoLinkLine(const InfoLinkRecord& entry, int kind);

class TInfoLinkDlg : public QWidget {
 public:
  // The context's account's market rights decide whether an entry's text may be asked for; its
  // information client is asked.
  TInfoLinkDlg(QWidget* owner, AppContext& app, int kind, const STKPTR& stock, int entry);
  ~TInfoLinkDlg() override;

  // Takes over another instrument or kind, selects the entry's line and shows the list.
  void ShowList(int kind, int entry, const STKPTR& stock);
  void FillList();
  void LoadEntries();
  // Shows entry e's text in the reader; a missing or empty one is asked for when mayRequest.
  void ShowEntry(int e, bool mayRequest);
  void RequestEntryText(int e);
  // Entry texts arrived: the selected entry again, without asking, when they are the dialog's.
  void RefreshText(int kind, const STKPTR& stock);
  void ApplyColors();

  // Double click or Enter on a line: the reader with that entry.
  void OpenSelectedLine();
  // Back to the list from the reader.
  void ShowListAgain();

  int Count() const { return static_cast<int>(entries_.size()); }
  int Kind() const { return kind_; }
  STKPTR Stock() const { return stock_; }
  TListBox* ListBox1 = nullptr;
  InfoTextBox* RichEdit1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectEntryLine(int entry);

  const AppContext& app_;
  const UtilSettings& settings_;
  const QuoteAccount& account_;
  const MarketRegistry& markets_;   // the instrument's files and name entry
  int kind_;
  STKPTR stock_;
  std::vector<InfoLinkRecord> entries_;
  std::int64_t lastReaderPress_ = -1000;
};

}  // namespace zenterm
