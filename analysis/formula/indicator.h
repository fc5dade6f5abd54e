// The indicator object: one formula with its definition (name, description, password, chart
// placement, parameters, notes, reference lines), its compiled program (variables and draw
// statements), results and last compile error. Library groups, chart panes, the editor and
// the import each hold their own chains of them. Buffers come from MemAlloc. GUI thread.
//
// Texts in the fixed fields and both text buffers are GBK, as the library files hold them.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "analysis/core/market_records.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/formula/expression.h"
#include "platform/wintypes.h"

namespace zenterm {

// CZkIndex::Flags, with the values of its ChartKind bits.
enum : std::uint32_t {
  IndexChartKindMask = 3,
  IndexChartSub = 0,               // own pane
  IndexChartOverlay = 1,           // drawn over the main chart
  IndexChartMain = 2,
  IndexHasPassword = 4,
  IndexSystemIndex = 8,
  IndexRelativeOverlay = 0x10,
  IndexNeedsFullRecalc = 0x400,    // also on variables and draw statements
};

// CZkIndexVariable::Flags.
enum : std::uint32_t {
  VariableVisibleOutput = 1,   // drawn output (NAME: or a bare expression), not NAME:=
  VariableExplicitColor = 2,
  VariablePaletteColor = 4,    // Color is a ThemeColors index (the line follows the theme)
  VariableNeedsFullRecalc = IndexNeedsFullRecalc,
};

enum IndexOutputStyle : std::uint8_t {
  IndexStyleLine = 0,
  IndexStyleColorStick = 1,
  IndexStyleVolStick = 2,
  IndexStyleCircleDot = 3,
  IndexStyleKStick = 4,        // series of BarRecord
  IndexStyleBarStick = 5,      // series of BarRecord
  IndexStyleTowerStick = 6,    // series of TowerRecord
  IndexStylePointFigure = 7,   // 16 bytes per bar, never filled nor painted
  IndexStyleStick = 8,
  IndexStylePointDot = 9,
  IndexStyleCrossDot = 10,
  IndexStyleSslInternal = 11,
};

enum IndexDrawKind : std::int32_t {
  IndexDrawText = 1,
  IndexDrawIcon = 2,
  IndexDrawBmp = 3,
  IndexDrawBkBmp = 4,
  IndexDrawGbk = 5,
  IndexDrawNumber = 7,
  IndexDrawFillRgn = 8,
  IndexDrawStickLine = 9,
  IndexDrawKLine = 10,
  IndexDrawPartLine = 12,
  IndexDrawPolyLine = 13,
  IndexDrawBarLine = 14,
  IndexDrawLine = 15,
  IndexDrawSl = 16,
  IndexDrawVertLine = 17,
};

inline constexpr int kMaxIndexParams = 16;
inline constexpr int kMaxIndexRefLines = 16;

// One parameter; also the 72-byte parameter record of the library and export files.
struct CZkIndexParam {
  char Name[32] = {};
  double MinValue = 0;
  double MaxValue = 0;
  double DefaultValue = 0;
  double Reserved = 0;   // stored and copied, read by nothing
  double Value = 0;
};
static_assert(sizeof(CZkIndexParam) == 72);

struct CZkIndexRefLine {
  std::int32_t Decimals = 0;
  std::int32_t Padding = 0;
  double Value = 0;
};
static_assert(sizeof(CZkIndexRefLine) == 16);

// Bytes per bar of a variable's series by style.
std::size_t SeriesElementSize(std::uint8_t style);

class CZkIndex;
class ICoreNotices;
class MarketRegistry;
struct UtilSettings;

// One compiled statement with a per-bar result.
class CZkIndexVariable {
 public:
  CZkIndexVariable() = default;
  ~CZkIndexVariable();
  CZkIndexVariable(const CZkIndexVariable&) = delete;
  CZkIndexVariable& operator=(const CZkIndexVariable&) = delete;

  // Flags, style, colour 0, line thickness 1, name empty; destroys the expression, the
  // series and the rest of the chain. Precision stays.
  void Clear();
  // Zero-fills the name and copies length bytes (at most 15).
  void SetName(const char* text, std::size_t length);
  // The f64 at the bar; 0 for the record styles (4 to 7, 12 and above), a missing series or
  // a bar outside it. Inline: formulas read variables at every bar.
  double GetValue(std::uint32_t bar) const {
    if (!HoldsValues() || MemSize(Series) < (std::size_t{bar} + 1) * sizeof(double)) return 0;
    return static_cast<const double*>(Series)[bar];
  }
  // The style keeps one f64 per bar.
  bool HoldsValues() const { return Style < IndexStyleKStick || (Style > IndexStylePointFigure && Style < 12); }
  void SetValue(std::uint32_t bar, double value);
  // The colour to paint with: the theme entry's value with VariablePaletteColor.
  std::uint32_t ResolvedColor(const UtilSettings& theme) const;

  // Computes the series for bars first .. first + count - 1; the series must already hold
  // first + count elements.
  void Calculate(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                 const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t first, std::uint32_t count,
                 std::uint32_t priceDivisor);
  // Walk the expression, then the rest of the chain.
  void BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                      std::uint8_t dataType, std::int32_t multiplier);
  bool RefersTo(const STKPTR& stock) const;

  char Name[16] = {};
  std::unique_ptr<CZkIndexVariable> Next;
  std::uint32_t Flags = 0;
  std::int32_t Precision = 4;
  std::uint8_t Style = 0;
  std::uint32_t Color = 0;   // COLORREF, or a ThemeColors index with VariablePaletteColor
  std::int32_t LineThick = 1;
  std::unique_ptr<CZkIndexExpression> Expression;
  void* Series = nullptr;    // MemAlloc, element by Style
};

// A loaded picture of a draw statement. The painter derives from it to hold its bitmap, so
// that the statement frees it without the formula library knowing the drawing layer.
class IndexDrawPicture {
 public:
  virtual ~IndexDrawPicture() = default;
};

// One compiled draw statement.
class CZkIndexDraw {
 public:
  explicit CZkIndexDraw(std::int32_t kind = 0) : Kind(kind) {}
  ~CZkIndexDraw();
  CZkIndexDraw(const CZkIndexDraw&) = delete;
  CZkIndexDraw& operator=(const CZkIndexDraw&) = delete;

  // Fills the mask and value arrays for bars first .. first + count - 1.
  void Calculate(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                 const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t first, std::uint32_t count,
                 std::uint32_t priceDivisor);
  // Walk the five arguments, then the rest of the chain.
  void BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                      std::uint8_t dataType, std::int32_t multiplier);
  bool RefersTo(const STKPTR& stock) const;

  std::uint32_t AlignOf() const { return Align & 0xFFFF; }
  std::uint32_t VAlignOf() const { return Align >> 16; }

  std::unique_ptr<CZkIndexDraw> Next;
  std::int32_t Kind;
  std::uint32_t Flags = 0;
  std::unique_ptr<CZkIndexExpression> Args[5];
  std::uint8_t* Mask = nullptr;        // MemAlloc, bit i % 8 of byte i / 8 for bar i
  double* Values[4] = {};              // MemAlloc, one f64 per bar
  std::uint32_t Align = 0x00010001;    // low 16 bits Align, high 16 bits VAlign
  std::uint32_t Color = 0xFFFFFFFF;    // none
  std::uint8_t DotStyle = 0;
  std::uint8_t LineThick = 1;
  std::uint8_t FontSize = 0;           // 0: the pane's font
  std::unique_ptr<IndexDrawPicture> Gdi;
  char Text[260] = {};                 // DRAWICON: an i32 icon number at its start
  std::int32_t LastPointX = INT_MAX;
  std::int32_t LastPointY = INT_MAX;
};

class CZkIndex {
 public:
  CZkIndex();
  // Destroys the Next chain, then Clear, then frees both text buffers.
  virtual ~CZkIndex();
  CZkIndex(const CZkIndex&) = delete;
  CZkIndex& operator=(const CZkIndex&) = delete;

  // Empties the definition and the program; the error and Next stay, text buffers are kept.
  void Clear();
  // Copies the definition (not the program nor the reference lines); Next stays.
  void Assign(const CZkIndex& source);
  // As Assign, but a non-empty formula is compiled (instrument check skipped) instead of copied.
  void AssignAndCompile(const CZkIndex& source, const UtilSettings& theme);
  // Null or empty text keeps the notes; a failed allocation leaves them absent.
  void SetNotes(const char* text);
  // The window's text (UTF-8) as GBK notes.
  void SetNotesFromWindow(plat::HWND window);
  // Stores the text (FormulaText buffer rule); false when the buffer cannot be had.
  [[nodiscard]] bool SetFormulaText(const char* text, std::size_t length);
  const char* FormulaOrEmpty() const { return FormulaText ? FormulaText : ""; }
  const char* NotesOrEmpty() const { return NotesText ? NotesText : ""; }

  // The message is UTF-8; it is kept in ErrorText as GBK, cut to the field.
  void SetError(const char* messageUtf8, std::int32_t pos, std::uint32_t len);
  // Copies out what is asked for; the message as GBK (64 bytes at most).
  void GetError(char* message, std::size_t messageSize, std::int32_t* pos, std::uint32_t* len) const;

  bool AddParam(const CZkIndexParam& param);
  CZkIndexParam* GetParam(std::uint32_t index);
  void SetParam(std::uint32_t index, const CZkIndexParam& param);
  int FindParam(const char* name) const;
  int FindParamN(const char* text, std::size_t length) const;

  bool AddRefLine(double value, std::int32_t decimals);
  const CZkIndexRefLine* GetRefLine(std::uint32_t index) const;

  // -1: CurrentVariable; else the index-th variable or null.
  CZkIndexVariable* VariableAt(int index) const {
    if (index == -1) return CurrentVariable;
    if (index < 0) return nullptr;
    CZkIndexVariable* v = Variables.get();
    for (; v && index > 0; --index) v = v->Next.get();
    return v;
  }
  int FindVariable(const char* name) const;
  int FindVariableN(const char* text, std::size_t length) const;
  void AppendVariable(std::unique_ptr<CZkIndexVariable> variable);
  void AppendDraw(std::unique_ptr<CZkIndexDraw> draw);

  bool RefersTo(const STKPTR& stock, bool followChain) const;
  void BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                      std::uint8_t dataType, std::int32_t multiplier);
  // Colours the plain visible outputs without an explicit colour from the theme, starting
  // at the index and cycling 3..10; the next index.
  int AssignDefaultColors(const UtilSettings& theme, int start);

  // The formula (GBK) compiled into variables, draw statements and reference lines; a draw
  // statement's theme colour is the value theme holds now. A reference's instrument must be in
  // instruments' markets; without them (a library load) it is not looked up.
  bool Compile(const char* text, const MarketRegistry* instruments, const UtilSettings& theme);
  bool CompileFromWindow(plat::HWND window, const MarketRegistry* instruments, const UtilSettings& theme);
  // Runs the program over the bars (see the calculation's own file), its references to other
  // instruments, looked up in markets, subscribing the window to series of the table (none
  // without both). False when a result buffer could not be had: that indicator stays empty and
  // the chain is not followed further.
  // A shortage of memory in the functions is told to notices (null: the error output).
  bool Calculate(DataAgentTable* series, const MarketRegistry* markets, plat::HWND window, const char* code,
                 std::uint8_t dataType, std::int32_t multiplier,
                 const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t barCount, bool followChain,
                 bool incremental, ICoreNotices* notices);

  std::uint32_t ChartKind() const { return Flags & IndexChartKindMask; }

  char Name[16] = {};
  char Password[32] = {};
  char Description[512] = {};
  char* FormulaText = nullptr;   // MemAlloc, at least 4096 bytes
  char* NotesText = nullptr;     // MemAlloc, at least 4096 bytes
  std::uint32_t Flags = 0;
  CZkIndexParam Params[kMaxIndexParams];
  std::uint32_t ParamCount = 0;
  CZkIndexRefLine RefLines[kMaxIndexRefLines];
  std::uint32_t RefLineCount = 0;
  std::unique_ptr<CZkIndexVariable> Variables;
  CZkIndexVariable* CurrentVariable = nullptr;
  std::unique_ptr<CZkIndexDraw> DrawStatements;
  char ErrorText[64] = {};
  std::int32_t ErrorPos = 0;
  std::uint32_t ErrorLen = 0;
  const NameTableEntry* NameEntry = nullptr;
  std::uint32_t BarsEvaluated = 0;
  ICoreNotices* Notices = nullptr;   // told of the last calculation's shortages, its paints' too
  std::uint8_t Selected = 0;
  plat::RECT TitleRect;
  std::unique_ptr<CZkIndex> Next;
};

// The buffer rule of FormulaText and NotesText: room for the text and its NUL, at least
// 4096 bytes; a large enough block is reused, a small one replaced. False, with no buffer
// left, when a new one cannot be had.
[[nodiscard]] bool StoreIndexText(char*& buffer, const char* text, std::size_t length);

}  // namespace zenterm
