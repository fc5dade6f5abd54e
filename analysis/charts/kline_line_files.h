// The K-line view's self-drawn lines and the main pane's reference lines in their files
// (linerec.dat, RefLine.dat under the user folder): the view's lines to records and back, by
// instrument and period. The view through KLineLineFilesHost. GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/charts/line_store.h"
#include "analysis/core/market_records.h"

namespace zenterm {

class MarketRegistry;
class TLine;
struct KLineLines;
struct KLinePanes;
struct UtilSettings;

class KLineLineFilesHost {
 public:
  virtual ~KLineLineFilesHost() = default;
  virtual STKPTR Instrument() const = 0;
  virtual const NameTableEntry* InstrumentEntry() const = 0;
  virtual std::uint8_t Cycle() const = 0;
  virtual int PaneCount() const = 0;
  // The loaded lines placed on the chart.
  virtual void LayoutLines() = 0;
  // Where the user folder is (empty before it is known: no file is read or written then).
  virtual const UtilSettings& UserSettings() const = 0;
  // The markets the instrument's folder comes from.
  virtual const MarketRegistry& Markets() const = 0;
};

class KLineLineFiles {
 public:
  KLineLineFiles(KLineLineFilesHost& host, KLineLines& lines, KLinePanes& panes) : host_(host), lines_(lines), panes_(panes) {}

  // The instrument's key in both files: its market folder and code.
  StoreKey Key() const;
  // The laid-out lines replace the instrument's and period's records.
  void Save() const;
  // The instrument's and period's lines, each on the pane whose first indicator it was drawn on.
  void Load();
  void SaveRefLines() const;
  void LoadRefLines();

 private:
  LKEEPER RecordOf(const TLine& line) const;
  std::unique_ptr<TLine> LineOf(const LKEEPER& record, int pane) const;
  std::string StorePath(std::string_view name) const;

  KLineLineFilesHost& host_;
  KLineLines& lines_;
  KLinePanes& panes_;
};

}  // namespace zenterm
