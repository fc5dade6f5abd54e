#include "demo/demo_start_page.h"

#include <cstdio>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/shell/page_file.h"
#include "analysis/shell/split_tree.h"
#include "analysis/shell/view_attr.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Where the simulated servers put the copper contract when the record's text cannot be looked up:
// the Shanghai futures market (third market), its non-ferrous group, its first instrument.
constexpr StkField kCopperFallback{2, 2, 0};

// Written before any user folder or indicator library exists: the built-in display defaults.
const UtilSettings kNoUser{};
const IndexKinds kNoLibrary{};

struct DemoLeaf : SplitPane {
  VIEW_ATTR_FILE_VERSION_12 record{};
  MVCDATA_12 data{kNoUser};
};

void SetName(char (&field)[16], const char* name) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, name, sizeof field - 1);
}

}  // namespace

std::string DemoCopperCode(const plat::DateTime& utcNow) {
  const std::int64_t markets = plat::UnixFromUtc(utcNow) + 8 * 3600;
  const plat::DateTime today = plat::UtcFromUnix(markets);
  int year = today.year;
  int month = today.month + 2;
  if (month > 12) {
    month -= 12;
    ++year;
  }
  char code[16];
  std::snprintf(code, sizeof code, "cu%02d%02d", year % 100, month);
  return code;
}

std::string BuildDemoStartPage(const std::string& copperCode) {
  DemoLeaf list;
  // Written before the program runs: no block table yet, so no system block's instrument.
  InitViewAttr({kNoUser, nullptr, kNoLibrary}, kViewReport, &list.record.attr);

  DemoLeaf chart;
  VIEW_ATTR_12& attr = chart.record.attr;
  InitViewAttr({kNoUser, nullptr, kNoLibrary}, kViewKLine, &attr);
  attr.stock = kCopperFallback;
  attr.cycle = 8;   // daily bars
  attr.indicatorCount = 3;
  const char* panes[3] = {"K", "VOL", "MACD"};
  for (int i = 0; i < 6; ++i) {
    SetName(attr.indicatorNames[i], i < 3 ? panes[i] : "");
    SetName(chart.data.indicatorNames[i], i < 3 ? panes[i] : "");
  }
  chart.data.indicatorCount = 3;
  SetName(chart.data.overlayNames[0], "MA");
  plat::CopyToField(chart.record.stockText, sizeof chart.record.stockText, "shf " + copperCode);

  SplitNode top;
  top.first = std::make_unique<SplitNode>();
  top.second = std::make_unique<SplitNode>();
  top.first->parent = top.second->parent = &top;
  top.first->side = 1;
  top.first->ratio = 0.35f;
  top.first->pane = &list;
  top.second->side = 2;
  top.second->ratio = 0.65f;
  top.second->pane = &chart;

  char name[kPageNameSize] = {};
  plat::CopyToField(name, sizeof name, plat::Utf8ToGbk("行情与K线"));
  return BuildPageFile(name, top, [](const SplitNode& leaf, std::string& out) {
    const auto& pane = static_cast<const DemoLeaf&>(*leaf.pane);
    out.append(reinterpret_cast<const char*>(&pane.record), sizeof pane.record);
    out.append(reinterpret_cast<const char*>(&pane.data), sizeof pane.data);
  });
}

bool WriteDemoStartPage(const std::string& cfgFolder, std::string* error) {
  const std::string path = cfgFolder + "Default.ppg";
  if (plat::WriteFileAtomic(path, BuildDemoStartPage(DemoCopperCode(plat::UtcNow())))) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

}  // namespace zenterm
