// The K-line view's property dialog: the shell's display-parameters dialog reduced to what one
// chart pane keeps (detail panel, value axis, trade-detail order, Enter key, detail items) and
// the program-wide "minute bars of today only".
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zenterm {

class TQuoteOptionDlg;
class TTechForm;

inline constexpr int kMaxChartDetailItems = 26;

// The dialog's list: the chart's items (0-terminated, at most 26) ticked and in their order,
// then every other selectable id unticked in the dialog's fixed order (22..26 are never listed).
std::vector<std::pair<int, bool>> PropertyDetailRows(const std::uint8_t* items);
// The ticked ids in list order, at most 26.
std::vector<std::uint8_t> TickedDetailItems(const std::vector<std::pair<int, bool>>& rows);

// Hides what does not belong to one chart, lays the dialog out for its chart page and fills the
// controls from the view.
void PrepareKLinePropertyDialog(TQuoteOptionDlg& dialog, const TTechForm& view);
// What OK changes in the view, from the dialog's controls.
void ApplyKLinePropertyDialog(const TQuoteOptionDlg& dialog, TTechForm& view);

}  // namespace zenterm
