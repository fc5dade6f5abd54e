#include "analysis/quotes/report_print.h"

#include <QPixmap>
#include <algorithm>
#include <cstdio>

#include "analysis/core/user_settings.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/maker_name.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/printer.h"

namespace zenterm {

namespace {
constexpr char kPrintFailedText[] = "资源不足，无法打印。  ";
}

ReportPageLayout ComputeReportPage(int pw, int ph, int w, int h) {
  ReportPageLayout l;
  l.marginX = pw / 20;
  l.marginY = ph / 20;
  const int areaW = pw - 2 * l.marginX;
  const int areaH = ph - 2 * l.marginY;
  l.turned = pw != ph && w != h && ((pw > ph) != (w > h));
  if (w <= 0 || h <= 0) return l;
  const float s = l.turned ? std::min(static_cast<float>(areaH) / w, static_cast<float>(areaW) / h)
                           : std::min(static_cast<float>(areaW) / w, static_cast<float>(areaH) / h);
  l.width = static_cast<int>((l.turned ? h : w) * s) - 1;
  l.height = static_cast<int>((l.turned ? w : h) * s) - 1;
  return l;
}

QImage ReportPrintPicture(const QImage& window, const std::vector<plat::COLORREF>& whites, bool turned) {
  const int w = window.width();
  const int h = window.height();
  QImage out(turned ? h : w, turned ? w : h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb c = window.pixel(x, y);
      const plat::COLORREF ref = plat::RGB(qRed(c), qGreen(c), qBlue(c));
      const bool white = std::find(whites.begin(), whites.end(), ref) != whites.end();
      const QRgb v = white ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      if (turned) {
        out.setPixel(h - 1 - y, x, v);
      } else {
        out.setPixel(x, y, v);
      }
    }
  }
  return out;
}

std::string ReportNoticeLine(int year) {
  char line[128];
  std::snprintf(line, sizeof line, "Copyright (C) %d %s", year, kMakerCompany);
  return line;
}

bool TReport::PrintTo(plat::Printer& printer) {
  DrawGrid1->Repaint();
  const QImage window = grab().toImage();
  if (!printer.BeginDoc()) return false;
  bool printed = false;
  plat::HDC canvas = printer.Canvas();
  if (canvas && !window.isNull()) {
    const ReportPageLayout l = ComputeReportPage(printer.PageWidth(), printer.PageHeight(), window.width(), window.height());
    std::vector<plat::COLORREF> whites = {Colour(17), Colour(34), Colour(63), Colour(64), 0xFFFFFFFF};
    if (l.turned) whites.push_back(plat::GetSysColor(plat::COLOR_BTNFACE));
    plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(0, 0, 0)));
    plat::HGDIOBJ oldPen = plat::SelectObject(canvas, pen.get());
    plat::HGDIOBJ oldBrush = plat::SelectObject(canvas, plat::GetStockObject(plat::NULL_BRUSH));
    plat::Rectangle(canvas, l.marginX - 1, l.marginY - 1, l.marginX + l.width + 2, l.marginY + l.height + 2);
    plat::SelectObject(canvas, oldBrush);
    plat::SelectObject(canvas, oldPen);
    plat::SetBkMode(canvas, plat::TRANSPARENT);
    plat::SetTextColor(canvas, plat::RGB(0, 0, 0));
    plat::SIZE size{};
    const std::string notice = ReportNoticeLine(plat::LocalNow().year);
    plat::GetTextExtentPoint32(canvas, notice, size);
    plat::TextOut(canvas, l.marginX, std::max(0, l.marginY - size.cy - 2), notice);
    const QImage picture = ReportPrintPicture(window, whites, l.turned);
    plat::GdiHandle bitmap(plat::CreateBitmapFromImage(picture));
    plat::HDC memory = plat::CreateCompatibleDC(canvas);
    if (bitmap && memory && l.width > 0 && l.height > 0) {
      plat::HGDIOBJ old = plat::SelectObject(memory, bitmap.get());
      plat::SetStretchBltMode(canvas, plat::COLORONCOLOR);
      printed = plat::StretchBlt(canvas, l.marginX, l.marginY, l.width, l.height, memory, 0, 0, picture.width(),
                                 picture.height(), plat::SRCCOPY);
      plat::SelectObject(memory, old);
    }
    if (memory) plat::DeleteDC(memory);
  }
  printer.EndDoc();
  return printed;
}

void TReport::PrintView() {
  plat::Printer& printer = plat::GlobalPrinter();
  if (!plat::PrintDialog(Handle(), printer)) return;
  if (!PrintTo(printer)) {
    plat::MessageBox(Handle(), kPrintFailedText, "提示", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
  }
}

}  // namespace zenterm
