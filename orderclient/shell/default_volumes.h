// The default order volumes per contract or commodity ("下单默认数量设置"): the rows the dialog
// edits, kept sorted by code, and what OK makes of the engine's table and DownParam.dat.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "orderclient/shell/user_choice_files.h"

class QAbstractItemView;
class QWidget;

namespace corvord {

class DefaultVolumes {
 public:
  // closeShown: the server (protocol 2.2 on) has closing volumes.
  DefaultVolumes(std::vector<DownParamRecord> table, bool closeShown);

  const std::vector<DownParamRecord>& Rows() const { return rows_; }
  // The code without blanks, upper case; an existing code (any case) takes the volumes, a new one
  // a row at its sorted place. The row's index.
  int Submit(const std::string& code, int openVol, int closeVol);
  void SetVolumes(int row, int openVol, int closeVol);
  // Removes the rows; their codes leave the engine's table on Commit.
  void Delete(std::vector<int> rows);
  // The engine's table after OK: removed codes gone, every row stored under its code (cut to 18
  // characters). Without closing volumes a stored code keeps its closing volume, a new one has 0.
  std::vector<DownParamRecord> Commit(const std::vector<DownParamRecord>& table) const;

 private:
  bool closeShown_;
  std::vector<DownParamRecord> rows_;
  std::vector<std::string> removed_;
};

struct DefaultVolumesHost {
  std::string dataFolder;   // ends with '/'
  std::string styleFolder;  // CodeVolSetupGrid.Ini keeps the list's column widths; empty: not kept
  bool closeShown = false;
  std::function<std::vector<DownParamRecord>()> table;   // the engine's table (DownParam.dat when absent)
  std::function<void(const std::vector<DownParamRecord>&)> setTable;
  // Gives the list the look of the orders window's list; nothing while that window does not exist.
  std::function<void(QAbstractItemView&)> copyLook;
};

// Runs the dialog; on OK the engine gets the new table and DownParam.dat is rewritten.
void RunDefaultVolumesDialog(const DefaultVolumesHost& host, QWidget* parent);

}  // namespace corvord
