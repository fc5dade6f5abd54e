// Deltrex's text, number and date routines. Rows, answers and request bodies are fields each
// followed by a one-byte separator ('|' almost everywhere); texts here are GBK bytes, and a
// separator byte that is the trail byte of a double-byte character never splits a field.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace deltrex {

using StringList = std::vector<std::string>;

// A text that is no number or no date where the caller needs one.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Field n (from 0) of the text; empty when the text has fewer fields or n is negative.
std::string GetField(std::string_view text, int n, char sep = '|');
// Every field of the text at once (the same fields GetField gives one by one).
std::vector<std::string_view> SplitFields(std::string_view text, char sep = '|');
// The text with field n replaced, every field followed by the separator, missing fields added empty.
std::string SetField(std::string_view text, std::string_view value, int n, char sep = '|');
void SetFieldInPlace(std::string& text, std::string_view value, int n, char sep = '|');
// The first row whose field n equals the text (blanks trimmed, ASCII case ignored); -1 when none.
int FindRowByField(const StringList& rows, int n, char sep, std::string_view text);
// The first row whose field n, as keyOf makes it, is a key: what a scan of the rows finds, kept
// between calls for rows that change a few at a time. A kept row is checked against its text
// before it is given; a key it does not know is looked for in the rows themselves.
class FieldRowIndex {
 public:
  using KeyOf = std::string (*)(std::string_view field);
  FieldRowIndex(int n, char sep, KeyOf keyOf) : n_(n), sep_(sep), keyOf_(keyOf) {}
  // -1 when no row has the key.
  int Find(const StringList& rows, std::string_view key);

 private:
  int Scan(const StringList& rows, const std::string& key) const;
  int n_;
  char sep_;
  KeyOf keyOf_;
  std::unordered_map<std::string, int> rowOf_;
  std::size_t indexedRows_ = 0;
};
// FindRowByField's key: blanks trimmed, ASCII letters in upper case.
std::string TrimmedUpperKey(std::string_view field);

// Sorts by field n: numerically when every field converts (commas dropped), else byte by byte;
// order '1' descending. A last row of totals ("累计", "小计") stays last.
void SortListByField(StringList& rows, int n, char sep, char order);

std::string PadLeftChar(std::string_view text, int n, char fill);
std::string PadLeftStr(std::string_view text, std::string_view fill, int n);
std::string PadRightStr(std::string_view text, std::string_view fill, int n);
// Exactly n bytes (cut or blank-padded on the right), no terminator.
void PutPaddedText(char* area, int n, std::string_view text);

std::string GroupDigits(std::string_view digits);
std::string FormatMoney(double x, bool threeDecimals);
std::string FormatMoneyText(std::string_view text, bool threeDecimals);
std::string FormatGroupedInt(double x);
std::string RemoveCommas(std::string_view text);
// Blanks around the number are allowed; def for an empty text or one that is no number.
double TextToFloat(std::string_view text, double def);
// A number the whole text spells, or nothing.
bool TryTextToFloat(std::string_view text, double& value);
// A number as a trader types one into a price or volume field: blanks around it, a sign, digits
// and at most one point. "7e4", "inf" and "0x10" are refused there, never read as another number.
bool TryTypedNumber(std::string_view text, double& value);

// YYYYMMDD; throws EConvertError for an impossible date.
std::chrono::year_month_day IntToDate(int yyyymmdd);
std::string IntToDateText(int yyyymmdd);   // "2024年01月05日" (GBK)
std::string IntToTimeText(int hhmmss);     // "09:30:05"
int TodayAsInt();
int NowTimeAsInt();
// Chinese capital money text (GBK): 10001 gives "壹万零壹元整".
std::string MoneyToChineseText(double amount);
inline double MaxFloat(double a, double b) { return a > b ? a : b; }

// Position of the first separator at or after `from` that is no trail byte; npos when none.
std::size_t FindSeparator(std::string_view text, std::size_t from, char sep);

}  // namespace deltrex
