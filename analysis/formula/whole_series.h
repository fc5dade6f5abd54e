// A full pass of a variable evaluated a statement at a time over every bar at once: each operator
// and each built-in of the set below works on whole arrays, in the order the bar-by-bar
// evaluation works, so that both give the same values bit for bit. The sums and extremes slide
// as the bar-by-bar calls slide them; a variance takes each window whole, as they do.
// Expressions with anything else (other built-ins, references to other instruments, the
// variable's own series, a window length that changes from bar to bar, a sliding sum that the
// bar-by-bar evaluation serves on some bars only) are left to that evaluation, which also serves
// every incremental pass.
// GUI thread only: the scratch arrays are process-wide.
#pragma once

#include <cstdint>

#include "analysis/formula/expression.h"

namespace zenterm {

class CZkIndex;
class CZkIndexVariable;

// out[0 .. count - 1] = the expression at bars 0 .. count - 1 (context.BarCount == count). False
// when the expression holds something only the bar-by-bar evaluation serves; out may then hold a
// partial result, which that evaluation overwrites.
bool EvaluateWholeSeries(const CZkIndexExpression& expression, const IndexCalcContext& context, std::uint32_t count,
                         double* out);

// A full pass of three or four statements at once where the first is KDJ's RSV of price fields,
// the next two are averages whose weights on the last value are powers of two, the second of the
// first's series (K and D), and a fourth may be u*K-v*D (J): how many series were written, or 0
// with nothing written.
int CalculateStochastic(CZkIndex* index, CZkIndexVariable& rsv, const char* code, std::uint8_t dataType,
                        std::int32_t multiplier, const NameTableEntry* nameEntry, const BarRecord* bars,
                        std::uint32_t count, std::uint32_t priceDivisor);

// A full pass of two statements at once where the second is EMA or SMA of the first and the
// first is itself EMA or SMA (K and D of KDJ), or two of them of one series joined by +, - or *
// (DIF and DEA of MACD): both series written, true; false, with nothing written, otherwise.
bool CalculateRecursionPair(CZkIndex* index, CZkIndexVariable& first, CZkIndexVariable& second, const char* code,
                            std::uint8_t dataType, std::int32_t multiplier, const NameTableEntry* nameEntry,
                            const BarRecord* bars, std::uint32_t count, std::uint32_t priceDivisor);

// While a scope lives, the bars stay as they are: the full passes of its statements share the
// bar fields and the calls that read only the bars. One indicator's pass opens one.
class WholeSeriesPass {
 public:
  WholeSeriesPass();
  ~WholeSeriesPass();
  WholeSeriesPass(const WholeSeriesPass&) = delete;
  WholeSeriesPass& operator=(const WholeSeriesPass&) = delete;
};

// On by default; tests turn it off to compare the two evaluations.
void EnableWholeSeries(bool on);

}  // namespace zenterm
