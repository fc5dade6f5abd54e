// The quote list on paper: its window picture laid out and turned black on white as every printed
// window is (analysis/shell/print_picture.h), with the maker's notice line above it.
#pragma once

#include <string>

namespace zenterm {

// The line printed above the picture, with the year.
std::string ReportNoticeLine(int year);

}  // namespace zenterm
