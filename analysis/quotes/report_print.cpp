/*
 * Prints the list as a picture of its window, with a frame around it and a notice line above.
 * PrintView shows the print dialog and reports a failure; PrintTo does the drawing between
 * BeginDoc and EndDoc. The result is true only if the picture itself was copied to the page, so a
 * page with just the frame and notice counts as failed.
 */
#include "analysis/quotes/report_print.h"

#include <QPixmap>
#include <algorithm>
#include <cstdio>

#include "analysis/core/user_settings.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/maker_name.h"
#include "analysis/shell/print_picture.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/printer.h"

namespace zenterm {

namespace {
constexpr char kPrintFailedText[] = "资源不足，无法打印。  ";
}

std::string ReportNoticeLine(int year) {
  char line[128];
  // snprintf cuts a longer text to 127 characters and still ends it with a zero.
  std::snprintf(line, sizeof line, "(C) %d %s", year, kMakerCompany);
  return line;
}

bool TReport::PrintTo(plat::Printer& printer) {
  // Repainted first so that the grabbed picture shows the current rows.
  Grid->Repaint();
  const QImage window = grab().toImage();
  // A job that did not begin must not be ended, so this leaves before EndDoc; later failures fall
  // through to it.
  if (!printer.BeginDoc()) return false;
  bool printed = false;
  plat::HDC canvas = printer.Canvas();
  if (canvas && !window.isNull()) {
    const PrintLayout l = ComputePrintLayout(printer.PageWidth(), printer.PageHeight(), window.width(), window.height());
    std::vector<plat::COLORREF> whites = {ListColour(Shell().App().Settings(), colour::kRowBackground),
                                          ListColour(Shell().App().Settings(), colour::kHeaderBackground),
                                          ListColour(Shell().App().Settings(), colour::kEvenRow),
                                          ListColour(Shell().App().Settings(), colour::kSelectedRow), 0xFFFFFFFF};
    if (l.rotated) whites.push_back(plat::GetSysColor(plat::COLOR_BTNFACE));
    plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(0, 0, 0)));
    plat::HGDIOBJ oldPen = plat::SelectObject(canvas, pen.get());
    // The empty brush keeps Rectangle from filling the inside, so only the outline is drawn.
    plat::HGDIOBJ oldBrush = plat::SelectObject(canvas, plat::GetStockObject(plat::NULL_BRUSH));
    plat::Rectangle(canvas, l.marginX - 1, l.marginY - 1, l.marginX + l.printedWidth + 2, l.marginY + l.printedHeight + 2);
    plat::SelectObject(canvas, oldBrush);
    plat::SelectObject(canvas, oldPen);
    plat::SetBkMode(canvas, plat::TRANSPARENT);
    plat::SetTextColor(canvas, plat::RGB(0, 0, 0));
    plat::SIZE size{};
    const std::string notice = ReportNoticeLine(plat::LocalNow().year);
    plat::GetTextExtentPoint32(canvas, notice, size);
    // The notice sits two units above the picture's margin: margin 100 and text height 30 give 68.
    // A margin too small for it puts the text at the page's top edge.
    plat::TextOut(canvas, l.marginX, std::max(0, l.marginY - size.cy - 2), notice);
    const QImage picture = MonochromeImage(window, whites, l.rotated);
    plat::GdiHandle bitmap(plat::CreateBitmapFromImage(picture));
    plat::HDC memory = plat::CreateCompatibleDC(canvas);
    if (bitmap && memory && l.printedWidth > 0 && l.printedHeight > 0) {
      plat::HGDIOBJ old = plat::SelectObject(memory, bitmap.get());
      plat::SetStretchBltMode(canvas, plat::COLORONCOLOR);
      // The source size comes from the converted picture, not the window, because rotation can
      // swap width and height.
      printed = plat::StretchBlt(canvas, l.marginX, l.marginY, l.printedWidth, l.printedHeight, memory, 0, 0, picture.width(),
                                 picture.height(), plat::SRCCOPY);
      // The bitmap has to be out of the memory context before either is deleted.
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
  // A job that can't start, a missing canvas, an empty picture and a failed copy all end in the
  // same message; cancelling the dialog shows none.
  if (!PrintTo(printer)) {
    plat::MessageBox(Handle(), kPrintFailedText, "提示", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
  }
}

}  // namespace zenterm
