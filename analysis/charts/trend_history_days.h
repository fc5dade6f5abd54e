// The trend view's days: today's live day and the older days shown before it (历史回忆), each
// past day loaded from its stored trend file and asked of the server while the file is
// missing. The view is reached through TrendDaysHost. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/charts/multi_day_trend.h"

namespace plat {
class FileCache;
}

namespace zenterm {

class IInfoRequests;
class MarketRegistry;

class TrendDaysHost {
 public:
  virtual ~TrendDaysHost() = default;
  // What the days read of the instrument, taken now.
  virtual TrendAttr Attr() const = 0;
  // Today's minutes as the live series holds them; null and 0 without a series.
  virtual const MinuteRecord* TodayMinutes(int& count) const = 0;
  // The pane a missing file is asked for (the server's answer names it).
  virtual std::uint32_t PaneId() const = 0;
  // The cache the stored days' files are read through.
  virtual plat::FileCache& TrendFiles() const = 0;
  // The information client missing files are asked of; null while offline.
  virtual IInfoRequests* ConnectedClient() const = 0;
  // The markets the stored days are read from.
  virtual const MarketRegistry& Markets() const = 0;
};

class TrendHistoryDays {
 public:
  TrendHistoryDays(TrendDaysHost& host, CMultiTrend& trend) : host_(host), trend_(trend) {}

  // Makes the newest day today's live day.
  void MakeNewestToday();
  // Adds up to count older days in front; the number added.
  int AddOlderDays(int count);
  // Marks the older days pending and loads them newest first until a file is missing.
  void Reload();
  // Loads a past day's stored trend; its record count, or -1 while the file is missing
  // (asked of the server when ask is set).
  int LoadDay(TickData& day, bool ask);
  // A day whose file arrived loads again with the older days still pending, newest first
  // until a file is missing. False when the date is not shown.
  bool DayArrived(PackedTime arrived);

 private:
  TrendDaysHost& host_;
  CMultiTrend& trend_;
  std::vector<TrendRecord> buffer_;   // a day's file as read, before it becomes the day's
};

}  // namespace zenterm
