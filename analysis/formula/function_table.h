// The table of the formula language's 93 built-in functions, sorted by name, and its lookups.
// The parser binds calls through it; the function picker lists it by category.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zenterm {

struct IndexCalcContext;
class CZkIndexFunctionParam;

// One implementation of a built-in function: its value at the context's current bar. It
// evaluates its own arguments (firstArg and its Next chain; null without arguments).
using BuiltinImpl = double (*)(const IndexCalcContext& context, CZkIndexFunctionParam* firstArg);

enum : std::uint32_t {
  FunctionFlagFuture = 1,        // reads bars after the current one
  FunctionFlagWholeSeries = 2,   // the indicator is always recalculated in full
};

enum FunctionCategory : std::uint8_t {
  FunctionCategoryQuotes = 1,
  FunctionCategoryArithmetic = 2,
  FunctionCategoryMathematics = 3,
  FunctionCategoryDrawing = 4,
  FunctionCategoryTime = 5,
  FunctionCategoryLogic = 6,
  FunctionCategoryStatistics = 7,
  FunctionCategoryReference = 8,
  FunctionCategoryOperators = 9,   // the picker's operator rows only
  FunctionCategoryOther = 10,
};

// The picker's name of a category ("行情" ...), UTF-8; empty for an unknown code.
const char* FunctionCategoryName(std::uint8_t category);

struct BuiltinFunctionRecord {
  char Name[16];           // upper case, NUL-terminated
  std::uint32_t Flags;     // FunctionFlag*
  std::int32_t MinArgs;
  std::int32_t MaxArgs;
  // Null while the function's body is not part of the program: the parser refuses a call of
  // it ("known but not available") rather than let it evaluate to a made-up value.
  BuiltinImpl Impl;
  std::uint8_t Category;   // FunctionCategory
  const char* HelpText;    // UTF-8, lines separated by '\n'; at most 258 bytes once in GBK
};

inline constexpr int kBuiltinFunctionCount = 93;

int BuiltinFunctionCount();
// Copies record i (0 to 92); false, out untouched, for any other i.
bool BuiltinFunctionAt(int i, BuiltinFunctionRecord& out);
// Case-insensitive lookup of a NUL-terminated name; false when unknown.
bool FindBuiltinFunction(const char* name, BuiltinFunctionRecord& out);
// The same for a text of a given length; a length above 15 is unknown without a search.
bool FindBuiltinFunction(const char* text, std::size_t length, BuiltinFunctionRecord& out);
// The record's implementation; null when the name is unknown or its body is not built.
BuiltinImpl FindBuiltinImpl(const char* name);
BuiltinImpl FindBuiltinImpl(const char* text, std::size_t length);

}  // namespace zenterm
