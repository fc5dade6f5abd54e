// The shipped system indicators as text in the project (analysis/formula/system/*.txt), made into
// the system library at build time.
//
// One item per line (UTF-8); blank lines and lines starting with '#' are skipped outside the
// text blocks:
//   group NAME                 a group; the indicators below belong to it
//   index NAME                 an indicator (a system indicator)
//   description TEXT
//   chart sub|overlay|main     its placement; sub when not given
//   relative                   an overlay on its own relative scale
//   param NAME MIN MAX DEFAULT at most 16, in order
//   formula                    the lines up to a line "end" are the formula
//   notes                      the lines up to a line "end" are the usage notes
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/formula/index_manager.h"

namespace zenterm {

// The groups and their indicators with texts in GBK, not compiled yet; null with the line and
// the reason in *error.
std::unique_ptr<CZkIndexGroup> ParseSystemIndexSource(std::string_view text, std::string* error);

// Compiles every indicator's formula (no instrument check) over the theme; the definition's flags
// stay as they were. False at the first formula that does not compile, with the indicator, the
// message and its position in *error.
bool CompileIndexGroups(CZkIndexGroup* groups, const UtilSettings& theme, std::string* error);

}  // namespace zenterm
