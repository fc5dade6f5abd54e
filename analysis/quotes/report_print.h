// The quote list on paper: the page layout of its window picture (margins of a twentieth, a
// quarter turn when page and window orientations differ), the black-on-white picture and the
// maker's notice line above it.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace zenterm {

struct ReportPageLayout {
  int marginX = 0, marginY = 0;
  bool turned = false;
  int width = 0, height = 0;   // of the printed picture
};
ReportPageLayout ComputeReportPage(int pageWidth, int pageHeight, int windowWidth, int windowHeight);

// White where the pixel has one of the background colours, black elsewhere; turned a quarter
// clockwise when asked (the window's column x, row y to column H - 1 - y, row x).
QImage ReportPrintPicture(const QImage& window, const std::vector<plat::COLORREF>& whites, bool turned);

// The line printed above the picture, with the year.
std::string ReportNoticeLine(int year);

}  // namespace zenterm
