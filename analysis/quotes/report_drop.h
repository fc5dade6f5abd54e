// Instruments dragged out of a quote list and dropped on one: the drag text "market folder,code"
// (GBK, at most 63 characters) and the list's drop target, which keeps a dropped text in this
// process under the number WM_DROP_CODES carries to its view. GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/core/market_records.h"
#include "platform/dragdrop.h"

namespace zenterm {

inline constexpr plat::UINT WM_DROP_CODES = 2552;
inline constexpr std::size_t kMaxReportDragText = 63;
inline constexpr char kSystemBlockDropText[] = "不能向系统板块中添加品种。  ";
inline constexpr char kUserBlockFullText[] = "自选品种数量太多，请加至其它自选板块。  ";

// "folder,code" of the instrument; empty when it names none.
std::string ReportDragText(const STKPTR& stock);
// The instrument a drag text names (the folder and the code compared without regard to case).
std::optional<STKPTR> StockOfDragText(std::string_view gbk);
// Keeps a dropped text for the view and returns its number (never 0); the latest 64 are kept.
std::uint32_t StoreReportDrop(std::string text);
std::optional<std::string> TakeReportDrop(std::uint32_t number);

class CReportViewDropTarget : public plat::DropTarget {
 public:
  explicit CReportViewDropTarget(plat::HWND view) : view_(view) {}
  plat::DWORD DragEnter(const plat::DragData& data, plat::DWORD keys, plat::POINT screen, plat::DWORD allowed) override;
  plat::DWORD DragOver(plat::DWORD keys, plat::POINT screen, plat::DWORD allowed) override;
  void DragLeave() override {}
  // Posts WM_DROP_CODES for a text of at most 63 characters holding a comma; the effect is
  // always none, the text acting through the message.
  plat::DWORD Drop(const plat::DragData& data, plat::DWORD keys, plat::POINT screen, plat::DWORD allowed) override;

 private:
  plat::HWND view_;
};

}  // namespace zenterm
