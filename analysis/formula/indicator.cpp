/*
 * Stores an indicator's definition and texts, with the variables, draw statements and reference
 * lines attached to it. Copying carries over only the stored definition; the attached parts are
 * emptied and have to be built again by a compile. Lookups by name give a position or -1, and
 * names match by GBK character. Calls that bind or search for stock references pass from the
 * indicator to its two chains, where each draw statement hands them on to its arguments.
 */
#include "analysis/formula/indicator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/user_settings.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr std::size_t kMinTextBuffer = 4096;

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Names compare without regard to ASCII case; both bytes of a double-byte character exactly.
bool GbkEqualNoCase(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *y) {
    // A trail byte may fall among the ASCII letters: 81 61 and 81 41 are different characters that
    // folding case would make equal. A lead byte right before the terminator is compared as a
    // single byte, so the scan never steps past the end.
    if (IsLead(*x) && x[1]) {
      if (x[0] != y[0] || x[1] != y[1]) return false;
      x += 2;
      y += 2;
      continue;
    }
    if (Upper(*x) != Upper(*y)) return false;
    ++x;
    ++y;
  }
  return *x == *y;
}

// FindParamN and FindVariableN: the name copied out of a longer text.
template <std::size_t N>
bool CopyName(char (&out)[N], const char* text, std::size_t length) {
  // Too long a name is refused, not cut, since a cut one could match a shorter name: the limit is
  // 31 bytes for parameters and 15 for variables.
  if (length > N - 1) return false;
  std::memcpy(out, text, length);
  out[length] = 0;
  return true;
}

bool IsPlainLineStyle(std::uint8_t style) {
  return style == IndexStyleLine || style == IndexStyleCircleDot || style == IndexStyleStick ||
         style == IndexStylePointDot || style == IndexStyleCrossDot || style == IndexStyleSslInternal;
}

}  // namespace

// buffer is null or a MemAlloc block. text must not point into it, because the block may be freed
// before the copy; when the allocation fails, buffer is left null and the old text is gone.
bool StoreIndexText(char*& buffer, const char* text, std::size_t length) {
  // A 10-byte text asks for 4096 bytes and a 5000-byte one for 5001, so short edits reuse the
  // block.
  const std::size_t need = std::max(length + 1, kMinTextBuffer);
  if (!buffer || MemSize(buffer) < need) {
    MemFree(buffer);
    buffer = static_cast<char*>(MemAlloc(need));
    if (!buffer) return false;
  }
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
  return true;
}

CZkIndex::CZkIndex() = default;

CZkIndex::~CZkIndex() {
  // The chain goes one by one rather than by nested destructors.
  std::unique_ptr<CZkIndex> rest = std::move(Next);
  while (rest) rest = std::move(rest->Next);
  // Clear writes into both text buffers, so it has to come before they are freed.
  Clear();
  MemFree(FormulaText);
  MemFree(NotesText);
}

// Empties the indicator but keeps its text buffers for reuse, and leaves Next and the error alone;
// old Params and RefLines entries stay in memory, beyond the zeroed counts.
void CZkIndex::Clear() {
  Name[0] = 0;
  Password[0] = 0;
  Description[0] = 0;
  if (FormulaText) FormulaText[0] = 0;
  if (NotesText) NotesText[0] = 0;
  Flags = 0;
  ParamCount = 0;
  RefLineCount = 0;
  CurrentVariable = nullptr;
  Variables.reset();
  DrawStatements.reset();
  NameEntry = nullptr;
  BarsEvaluated = 0;
  Selected = 0;
  TitleRect = plat::RECT{};
}

void CZkIndex::Assign(const CZkIndex& source) {
  if (&source == this) return;
  Clear();
  SetError("", 0, 0);
  std::memcpy(Name, source.Name, sizeof Name);
  std::memcpy(Password, source.Password, sizeof Password);
  std::memcpy(Description, source.Description, sizeof Description);
  Flags = source.Flags;
  std::copy(std::begin(source.Params), std::end(source.Params), Params);
  ParamCount = source.ParamCount;
  SetNotes(source.NotesText);
  if (source.FormulaText && source.FormulaText[0]) {
    // A failed allocation leaves the formula absent, without an error.
    (void)SetFormulaText(source.FormulaText, std::strlen(source.FormulaText));
  }
}

// Empty text leaves the present notes as they are, so this cannot erase them; SetNotesFromWindow
// can.
void CZkIndex::SetNotes(const char* text) {
  if (!text || !text[0]) return;
  (void)StoreIndexText(NotesText, text, std::strlen(text));
}

void CZkIndex::SetNotesFromWindow(plat::HWND window) {
  const std::string gbk = plat::Utf8ToGbk(plat::GetWindowText(window));
  (void)StoreIndexText(NotesText, gbk.data(), gbk.size());
}

bool CZkIndex::SetFormulaText(const char* text, std::size_t length) {
  return StoreIndexText(FormulaText, text, length);
}

void CZkIndex::SetError(const char* messageUtf8, std::int32_t pos, std::uint32_t len) {
  plat::Utf8ToField(ErrorText, sizeof ErrorText, messageUtf8 ? messageUtf8 : "");
  ErrorPos = pos;
  ErrorLen = len;
}

void CZkIndex::GetError(char* message, std::size_t messageSize, std::int32_t* pos, std::uint32_t* len) const {
  if (message && messageSize > 0) {
    const std::size_t n = std::min(strnlen(ErrorText, sizeof ErrorText), messageSize - 1);
    std::memcpy(message, ErrorText, n);
    message[n] = 0;
  }
  if (pos) *pos = ErrorPos;
  if (len) *len = ErrorLen;
}

bool CZkIndex::AddParam(const CZkIndexParam& param) {
  if (ParamCount >= kMaxIndexParams) return false;
  // The stored name may fill its field with no terminator, so it is compared from a copy one byte
  // longer.
  char name[sizeof param.Name + 1] = {};
  std::memcpy(name, param.Name, sizeof param.Name);
  if (FindParam(name) >= 0) return false;
  Params[ParamCount++] = param;
  return true;
}

CZkIndexParam* CZkIndex::GetParam(std::uint32_t index) { return index < ParamCount ? &Params[index] : nullptr; }

void CZkIndex::SetParam(std::uint32_t index, const CZkIndexParam& param) {
  if (index < ParamCount) Params[index] = param;
}

int CZkIndex::FindParam(const char* name) const {
  if (!name) return -1;
  for (std::uint32_t i = 0; i < ParamCount; ++i) {
    char own[sizeof Params[i].Name + 1] = {};
    std::memcpy(own, Params[i].Name, sizeof Params[i].Name);
    if (GbkEqualNoCase(own, name)) return static_cast<int>(i);
  }
  return -1;
}

int CZkIndex::FindParamN(const char* text, std::size_t length) const {
  char name[32];
  return CopyName(name, text, length) ? FindParam(name) : -1;
}

bool CZkIndex::AddRefLine(double value, std::int32_t decimals) {
  // A repeated value counts as success and keeps the first one's decimals; being tested before the
  // limit, it succeeds even when the table is full.
  for (std::uint32_t i = 0; i < RefLineCount; ++i) {
    if (RefLines[i].Value == value) return true;
  }
  if (RefLineCount >= kMaxIndexRefLines) return false;
  RefLines[RefLineCount].Decimals = decimals;
  RefLines[RefLineCount].Padding = 0;
  RefLines[RefLineCount].Value = value;
  ++RefLineCount;
  return true;
}

const CZkIndexRefLine* CZkIndex::GetRefLine(std::uint32_t index) const {
  return index < RefLineCount ? &RefLines[index] : nullptr;
}

int CZkIndex::FindVariable(const char* name) const {
  if (!name || !name[0]) return -1;
  int i = 0;
  for (const CZkIndexVariable* v = Variables.get(); v; v = v->Next.get(), ++i) {
    // Nameless variables never match but still count: behind one of them, the first named variable
    // is at position 1.
    if (v->Name[0] && GbkEqualNoCase(v->Name, name)) return i;
  }
  return -1;
}

int CZkIndex::FindVariableN(const char* text, std::size_t length) const {
  char name[16];
  return CopyName(name, text, length) ? FindVariable(name) : -1;
}

void CZkIndex::AppendVariable(std::unique_ptr<CZkIndexVariable> variable) {
  std::unique_ptr<CZkIndexVariable>* link = &Variables;
  while (*link) link = &(*link)->Next;
  *link = std::move(variable);
}

void CZkIndex::AppendDraw(std::unique_ptr<CZkIndexDraw> draw) {
  std::unique_ptr<CZkIndexDraw>* link = &DrawStatements;
  while (*link) link = &(*link)->Next;
  *link = std::move(draw);
}

bool CZkIndex::RefersTo(const STKPTR& stock, bool followChain) const {
  for (const CZkIndex* index = this; index; index = followChain ? index->Next.get() : nullptr) {
    if (index->Variables && index->Variables->RefersTo(stock)) return true;
    if (index->DrawStatements && index->DrawStatements->RefersTo(stock)) return true;
  }
  return false;
}

// Covers this indicator alone; unlike RefersTo, it never follows Next to other indicators.
void CZkIndex::BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                              std::uint8_t dataType, std::int32_t multiplier) {
  if (Variables) Variables->BindReferences(series, markets, owner, dataType, multiplier);
  if (DrawStatements) DrawStatements->BindReferences(series, markets, owner, dataType, multiplier);
}

// Returns the entry after the last one used, so another call can continue the cycle. With start 9
// and three outputs to colour, they get entries 9, 10 and 3, and the result is 4. A start of 20
// runs on to 63 before dropping into 3 to 10.
int CZkIndex::AssignDefaultColors(const UtilSettings& theme, int start) {
  constexpr int kFirstCycled = 3;
  constexpr int kLastCycled = 10;
  constexpr int kThemeEntries = 64;
  // An index outside the theme table starts the cycle instead of reading past it.
  int next = start >= 0 && start < kThemeEntries ? start : kFirstCycled;
  for (CZkIndexVariable* v = Variables.get(); v; v = v->Next.get()) {
    // Skipped variables do not use up an entry, so the outputs coloured here take successive ones.
    if (!(v->Flags & VariableVisibleOutput) || (v->Flags & VariableExplicitColor) || !IsPlainLineStyle(v->Style)) {
      continue;
    }
    v->Color = theme.colors[next];
    v->Flags &= ~VariablePaletteColor;
    next = next == kLastCycled || next + 1 >= kThemeEntries ? kFirstCycled : next + 1;
  }
  return next;
}

// --- CZkIndexDraw ---

CZkIndexDraw::~CZkIndexDraw() {
  MemFree(Mask);
  for (double*& v : Values) MemFree(v);
  std::unique_ptr<CZkIndexDraw> rest = std::move(Next);
  while (rest) rest = std::move(rest->Next);
}

void CZkIndexDraw::BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                                  std::uint8_t dataType, std::int32_t multiplier) {
  // Walks the whole chain from this statement on, so CZkIndex calls it once on the head; argument
  // slots may be empty.
  for (CZkIndexDraw* d = this; d; d = d->Next.get()) {
    for (auto& arg : d->Args) {
      if (arg) arg->BindReferences(series, markets, owner, dataType, multiplier);
    }
  }
}

bool CZkIndexDraw::RefersTo(const STKPTR& stock) const {
  for (const CZkIndexDraw* d = this; d; d = d->Next.get()) {
    for (const auto& arg : d->Args) {
      if (arg && arg->RefersTo(stock)) return true;
    }
  }
  return false;
}

}  // namespace zenterm
