// Kept apart from indicator.cpp: it is the one member of the object model that needs the
// parser linked in.
#include "analysis/formula/indicator.h"

namespace zenterm {

void CZkIndex::AssignAndCompile(const CZkIndex& source, const UtilSettings& theme) {
  if (&source == this) return;
  Assign(source);
  // The formula is compiled rather than only copied; a failure wipes the definition, and
  // the caller is not told.
  if (source.FormulaText && source.FormulaText[0]) (void)Compile(source.FormulaText, nullptr, theme);
}

}  // namespace zenterm
