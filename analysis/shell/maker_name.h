// The maker's name that the about box and the printed notice lines show; a setting of the build
// (define ZENTERM_MAKER_COMPANY to change it).
#pragma once

#ifndef ZENTERM_MAKER_COMPANY
#define ZENTERM_MAKER_COMPANY "Vexlo 软件"
#endif

namespace zenterm {

inline constexpr char kMakerCompany[] = ZENTERM_MAKER_COMPANY;

}  // namespace zenterm
