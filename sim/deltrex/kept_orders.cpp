// The conditional orders the back end keeps, as the terminal addresses them after placing:
// every change names the order by date and serial ("date|serial|..."), a state change carries
// the new state after them, and a modify replaces only the fields it carries. The lists answer
// each kind in its own row layout, with the filled and triggered hands the back end counts.

#include "sim/deltrex/functions.h"
#include "sim/deltrex/packet.h"

namespace sim::deltrex::detail {
namespace {

// The placing function of a change or a list of kept orders.
int PlacingOf(int function) {
  switch (function) {
    case 5439: case 5440: case 5441: return 5438;
    case 5443: case 5444: case 5445: return 5442;
    case 5448: case 5449: return 5446;
    default: return 5450;   // 5451, 5452, 5453
  }
}

// Where a modify's fields (after date and serial) go among the placed fields: runs of
// (first modify field, first placed field, count).
struct Run {
  size_t from, to, count;
};
std::vector<Run> ModifyRuns(int change) {
  if (change == 5440) return {{2, 6, 8}};                       // both instructions
  if (change == 5443) return {{2, 5, 8}};                       // kind .. valid date
  return {{2, 4, 3}, {5, 11, 3}, {8, 14, 3}};                   // 5451: both legs' prices, conditions
}

}  // namespace

Answer ServeKeptChange(ServeContext& ctx, int function, const Fields& f, Account& a) {
  const std::string date = Field(f, 4);
  const int serial = ToInt(Field(f, 5));
  for (KeptOrder& k : ctx.book.Kept()) {
    if (k.function != PlacingOf(function) || k.client != a.client_no || k.serial != serial) continue;
    if (!date.empty() && date != k.date) continue;
    if (function == 5441 || function == 5444 || function == 5448 || function == 5452) {
      if (!Field(f, 6).empty()) k.status = Field(f, 6)[0];
    } else {
      for (const Run& r : ModifyRuns(function))
        for (size_t i = 0; i < r.count; ++i) {
          if (k.fields.size() <= r.to + i) k.fields.resize(r.to + i + 1);
          k.fields[r.to + i] = Field(f, 4 + r.from + i);
        }
    }
    return Ok(Row({"0", "", std::to_string(k.serial)}));
  }
  return Fail("组合流水号不存在");
}

Answer ServeKeptRows(ServeContext& ctx, int function, Account& a) {
  const int placing = PlacingOf(function);
  std::string body;
  for (const KeptOrder& k : ctx.book.Kept()) {
    if (k.function != placing || k.client != a.client_no) continue;
    std::vector<std::string> r = {"0", k.date, std::to_string(k.serial), std::string(1, k.status),
                                  std::string(1, k.trigger)};
    auto put = [&](size_t from, size_t count) {
      for (size_t i = 0; i < count; ++i) r.push_back(Field(k.fields, from + i));
    };
    if (placing == 5438) {          // order, filled and triggered hands, instructions, date, note
      put(0, 6);
      r.insert(r.end(), {"0", "0"});
      put(6, 9);
      r.push_back("");
    } else if (placing == 5442) {   // as placed, then the note
      put(0, 13);
      r.push_back("");
    } else if (placing == 5446) {   // first order, filled and triggered hands, second order, note
      put(0, 7);
      r.insert(r.end(), {"0", "0"});
      put(7, 8);
      r.push_back("");
    } else {                        // both legs and conditions, note, open/close and kind
      put(0, 17);
      r.push_back("");
      put(17, 2);
    }
    body += Row(r);
  }
  return Ok(body);
}

}  // namespace sim::deltrex::detail
