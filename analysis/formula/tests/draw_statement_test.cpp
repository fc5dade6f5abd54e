/*
 * Compiles draw statements from formula text and checks both the parsed result and the values
 * calculated from it. The compile tests turn the first statement into one line of text and compare
 * that, or check the message, position and length of the error. The calculation tests run Compile
 * and then Calculate on one indicator over ten fixed bars, then follow the Next links, which keep
 * the order of the formula, and read each statement's mask and value buffers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/tests/formula_builders.h"
#include "analysis/formula/tests/program_text.h"

namespace zenterm {
namespace {

// A fresh context's colours, for formulas that name no theme colour.
const UtilSettings kTheme;

// The chart hands over its instrument code as an 8-byte record.
constexpr char kCode[8] = "CU0601";

using testing::ErrorMessage;
using testing::Gbk;
using testing::TokensOf;

// A draw statement as text: kind, argument slots ("0=tokens"), its text or icon number, then the
// attributes that differ from a new statement's.
std::string DrawText(const CZkIndexDraw& d) {
  std::string s = std::to_string(d.Kind);
  for (int i = 0; i < 5; ++i) {
    if (d.Args[i]) s += " " + std::to_string(i) + "=" + TokensOf(*d.Args[i]);
  }
  // An icon's number sits as a raw integer in the first four bytes of Text. The kind has to be
  // tested before Text[0], because icon 0 starts with a zero byte and would otherwise pass for a
  // statement without text.
  if (d.Kind == IndexDrawIcon) {
    std::int32_t icon = 0;
    std::memcpy(&icon, d.Text, sizeof icon);
    s += " icon=" + std::to_string(icon);
  } else if (d.Text[0]) {
    s += " T=" + plat::GbkToUtf8(d.Text);
  }
  char buffer[48];
  // Both halves of a new statement's alignment are 1, so VALIGN2 alone prints as 1/2 and ALIGN2
  // alone as 2/1.
  if (d.Align != 0x00010001) {
    std::snprintf(buffer, sizeof buffer, " align=%u/%u", d.AlignOf(), d.VAlignOf());
    s += buffer;
  }
  // All bits set stands for no colour given. Red sits in the low byte, so COLORRED prints as
  // 0000FF.
  if (d.Color != 0xFFFFFFFF) {
    std::snprintf(buffer, sizeof buffer, " color=%06X", d.Color);
    s += buffer;
  }
  if (d.LineThick != 1) s += " thick=" + std::to_string(d.LineThick);
  if (d.DotStyle) s += " dot=" + std::to_string(d.DotStyle);
  if (d.FontSize) s += " font=" + std::to_string(d.FontSize);
  if (d.Flags & IndexNeedsFullRecalc) s += " full";
  return s;
}

TEST(DrawStatements, CompileWithTheirArgumentsAndAttributes) {
  ScopedContext<AppContext> context;
  // Set before compiling, because COLORSYSCOLOR5 is replaced by the theme's colour during Compile:
  // the statement itself then holds ABCDEF, not the slot number.
  context.Get().Settings().colors[5] = 0xABCDEF;
  struct Case {
    const char* formula;
    const char* draw;
  };
  // Arguments come out in postfix order, so C>O reads C O >, and letters are raised to upper case
  // even inside quotes. Slot 0 is kept for the condition, which is why DRAWKLINE(H,O,L,C) leaves
  // it empty and fills slots 1 to 4. The ten-digit icon number is clamped to 2147483647.
  // LINETHICK1 prints nothing because 1 is already the default, while LINETHICK0 does print.
  const Case cases[] = {
      {"DRAWTEXT(CLOSE/REF(CLOSE,1)>=1.1,LOW,'涨停');", "1 0=CLOSE REF(CLOSE,1) / 1.1 >= 1=LOW T=涨停"},
      {"drawtext(c>o,l,'up'),ALIGN0,VALIGN3,COLORRED,FONTSIZE12;",
       "1 0=C O > 1=L T=UP align=0/3 color=0000FF font=12"},
      {"DRAWTEXT (C>O , L , 'X' ) ", "1 0=C O > 1=L T=X"},
      {"DRAWICON(C>O,L,0);", "2 0=C O > 1=L icon=0"},
      {"DRAWICON( C>O , L , 12 ) ;", "2 0=C O > 1=L icon=12"},
      {"DRAWICON(C>O,L,9999999999);", "2 0=C O > 1=L icon=2147483647"},
      {"DRAWBMP(C>O,H,'up.bmp');", "3 0=C O > 1=H T=UP.BMP"},
      {"DRAWBKBMP(1,'bk');", "4 0=1 T=BK"},
      {"DRAWGBK(1,COLORRGB(255,0,0),0,1);", "5 0=1 1=COLORRGB(255,0,0) 2=0 3=1"},
      {"DRAWNUMBER(C>O,H,C,2),FONTSIZE72;", "7 0=C O > 1=H 2=C 3=2 font=72"},
      {"FILLRGN(C>O,H,L),COLOR00FF00;", "8 0=C O > 1=H 2=L color=00FF00"},
      {"STICKLINE(C>O,C,O,4,1);", "9 0=C O > 1=C 2=O 3=4 4=1"},
      {"DRAWKLINE(H,O,L,C);", "10 1=H 2=O 3=L 4=C"},
      {"PARTLINE(C>O,C),LINETHICK2,CIRCLEDOT;", "12 0=C O > 1=C thick=2 dot=3"},
      {"PARTLINE(C>O,C),POINTDOT {x} , CROSSDOT;", "12 0=C O > 1=C dot=10"},
      {"POLYLINE(C>O,C),LINETHICK0;", "13 0=C O > 1=C thick=0 full"},
      {"DRAWBARLINE(H,O,L,C),COLORSYSCOLOR5;", "14 1=H 2=O 3=L 4=C color=ABCDEF"},
      {"DRAWLINE(C>O,H,C<O,L,1),LINETHICK7;", "15 0=C O > 1=H 2=C O < 3=L 4=1 thick=7 full"},
      {"DRAWSL(C>O,H,0.1,5,2),LINETHICK3,VALIGN2;", "16 0=C O > 1=H 2=0.1 3=5 4=2 align=1/2 thick=3"},
      {"VERTLINE(C>O),LINETHICK1,ALIGN2;", "17 0=C O > align=2/1"},
      {"VERTLINE(REFX(C,1)>C);", "17 0=REFX(C,1) C > full"},
  };
  for (const Case& c : cases) {
    CZkIndex index;
    // Formulas are written here as UTF-8 but compiled as GBK, hence the conversion. A failure ends
    // the test, since the lines below dereference the statement.
    ASSERT_TRUE(index.Compile(Gbk(c.formula).c_str(), nullptr, context.Get().Settings())) << c.formula << ": " << ErrorMessage(index) << " at "
                                                           << index.ErrorPos;
    ASSERT_TRUE(index.DrawStatements) << c.formula;
    EXPECT_EQ(DrawText(*index.DrawStatements), c.draw) << c.formula;
    EXPECT_FALSE(index.Variables) << c.formula;
    // The indicator has to repeat the flag of its statement. Looking at the end of the expected
    // text works because DrawText appends "full" last.
    EXPECT_EQ(static_cast<bool>(index.Flags & IndexNeedsFullRecalc), std::string(c.draw).ends_with(" full"))
        << c.formula;
  }
  context.Get().Settings().colors[5] = 0;
}

TEST(DrawStatements, ReportTheirErrorsAtTheFaultySpan) {
  struct Case {
    // A std::string rather than a pointer, because two rows are joined at run time from a
    // 260-character text.
    std::string formula;
    const char* message;
    std::int32_t pos;
    std::uint32_t len;
  };
  const std::string text259(259, 'X');
  const std::string text260(260, 'X');
  // Positions count from 0. The span covers just the faulty part: in DRAWICON(C>O,L,1X) it is the
  // X at 16, not the digit at 15. An empty text is marked with its two quotes, a text that is too
  // long without them, and an unclosed one up to the end of the formula. A bad control word is
  // marked whole, but a number out of range only by its digits. Input that simply stops gives
  // length 0 at its end, as in VERTLINE(C>O.
  const Case cases[] = {
      {"DRAWICON(C>O,L,A);", "此处需要十进制整数，取值范围 1 - 14 。", 15, 1},
      {"DRAWICON(C>O,L,1X);", "此处需要十进制整数，取值范围 1 - 14 。", 16, 1},
      {"DRAWICON(C>O,L,12345678901);", "数值太长。此处取值范围为 1 - 14 。", 15, 11},
      {"DRAWICON(C>O,L,);", "语法错误。", 15, 1},
      {"DRAWTEXT(C>O,L,'');", "文字不能为空。", 15, 2},
      {"DRAWBMP(C>O,L,'');", "图片路径不能为空。", 14, 2},
      {"DRAWTEXT(C>O,L,'" + text260 + "');", "文字长度不能超过256（128个汉字）。", 16, 260},
      {"DRAWBKBMP(C>O,'" + text260 + "');", "图片路径长度不能超过 256。", 15, 260},
      {"DRAWTEXT(C>O,L,X);", "此处应使用字符串。", 15, 1},
      {"DRAWTEXT(C>O,L,'X);", "表达式意外结束。", 15, 4},
      {"STICKLINE(C>O,C,O,4);", "函数缺少参数。", 19, 1},
      {"STICKLINE(C>O,C,O,4,1,2);", "语法错误。", 21, 1},
      {"DRAWKLINE(H,O,L,C,1);", "语法错误。", 17, 1},
      {"FILLRGN(C>O,H,L),LINETHICK2;", "控制符不可识别或不可在此使用。", 17, 10},
      {"DRAWTEXT(C>O,L,'X'),CIRCLEDOT;", "控制符不可识别或不可在此使用。", 20, 9},
      {"DRAWTEXT(C>O,L,'X'),LINETHICK2;", "控制符不可识别或不可在此使用。", 20, 10},
      {"PARTLINE(C>O,C),FONTSIZE9;", "控制符不可识别或不可在此使用。", 16, 9},
      {"PARTLINE(C>O,C),STICK;", "控制符不可识别或不可在此使用。", 16, 5},
      {"DRAWNUMBER(C>O,H,C,2),FONTSIZE7;", "此处需要十进制整数，取值范围 8 - 72 。", 30, 1},
      {"DRAWNUMBER(C>O,H,C,2),FONTSIZE;", "语法错误。此处需要十进制整数，取值范围 8 - 72 。", 30, 1},
      {"DRAWNUMBER(C>O,H,C,2),FONTSIZE73;", "此处需要十进制整数，取值范围 8 - 72 。", 30, 2},
      {"DRAWTEXT(C>O,L,'X'),ALIGN3;", "此处需要十进制整数，取值范围 0 - 2 。", 25, 1},
      {"DRAWTEXT(C>O,L,'X'),ALIGN12345678901;", "数值太长。此处取值范围为 0 - 2 。", 25, 11},
      {"DRAWTEXT(C>O,L,'X'),VALIGN4;", "此处需要十进制整数，取值范围 0 - 3 。", 26, 1},
      {"DRAWTEXT(C>O,L,'X'),VALIGN;", "语法错误。", 26, 1},
      {"PARTLINE(C>O,C),LINETHICK8;", "此处需要十进制整数，取值范围 0 - 7 。", 25, 1},
      {"PARTLINE(C>O,C),LINETHICK;", "语法错误。此处需要十进制整数，取值范围 0 - 7 。", 25, 1},
      {"DRAWTEXT(C>O,L,'X'),COLORBAD;", "颜色值格式不正确。", 25, 3},
      {"DRAWTEXT(C>O,L,'X') 1;", "语法错误。", 20, 1},
      {"DRAWTEXT C>O,L,'X');", "语法错误。", 9, 1},
      {"DRAWTEXT(,L,'X');", "语法错误。", 9, 1},
      {"DRAWTEXT(C>O,,'X');", "语法错误。", 13, 1},
      {"DRAWTEXT(C>O L,'X');", "语法错误。", 13, 1},
      {"DRAWTEXT(C>O,L;", "语法错误。", 14, 1},
      {"VERTLINE(C>O", "语法错误。", 12, 0},
      {"A:C;DRAWTEXT(C>O,FOO,'X');", "变量未定义。", 17, 3},
  };
  for (const Case& c : cases) {
    CZkIndex index;
    EXPECT_FALSE(index.Compile(Gbk(c.formula).c_str(), nullptr, kTheme)) << c.formula;
    EXPECT_EQ(ErrorMessage(index), c.message) << c.formula;
    EXPECT_EQ(index.ErrorPos, c.pos) << c.formula;
    EXPECT_EQ(index.ErrorLen, c.len) << c.formula;
    // A statement that failed halfway is not kept, even when its first arguments were read
    // correctly.
    EXPECT_FALSE(index.DrawStatements) << c.formula;
  }
  CZkIndex index;
  // The longest text that compiles: 259 bytes are stored complete, while the table above shows 260
  // being refused.
  ASSERT_TRUE(index.Compile(("DRAWTEXT(C>O,L,'" + text259 + "');").c_str(), nullptr, kTheme));
  EXPECT_EQ(std::string(index.DrawStatements->Text), text259);
}

// Draw statements calculated over bars through the indicator, which sizes and clears their
// buffers: closes 10, 12, 11, 9, 13, 14, 8, 15, 16, 17 (x 100), opens 1 below the close on
// even bars and 1 above on odd ones, so C>O holds on the even bars.
class DrawCalculation : public ::testing::Test {
 protected:
  void SetUp() override {
    bars = testing::Bars({1000, 1200, 1100, 900, 1300, 1400, 800, 1500, 1600, 1700});
    // Bars has already set high and low to 5 above and below the close, and they are not adjusted
    // here. The new opens therefore lie outside the high-low range, and the low of bar 2 stays
    // 1095.
    for (std::size_t i = 0; i < bars.size(); ++i) bars[i].open = bars[i].close + (i % 2 ? 100 : -100);
    // Turns stored prices into the quoted ones the tests expect: 1000 reads as 10.
    entry.priceDivisor = 100;
  }
  void Run(const char* formula) {
    ASSERT_TRUE(index.Compile(formula, nullptr, kTheme)) << formula << ": " << ErrorMessage(index);
    ASSERT_TRUE(index.Calculate(nullptr, nullptr, 0, kCode, 7, 1, &entry, bars.data(), static_cast<std::uint32_t>(bars.size()),
                                false, false, nullptr));
  }
  // The mask holds one bit per bar, lowest bit first, so bar 8 is bit 0 of byte 1. The statement
  // must have a mask; kinds without a condition, such as DRAWKLINE, have none.
  std::vector<int> MarkedBars(const CZkIndexDraw& d) const {
    std::vector<int> marked;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      if ((d.Mask[i / 8] >> (i % 8)) & 1) marked.push_back(static_cast<int>(i));
    }
    return marked;
  }
  // Values[k] belongs to argument slot k + 1, because the condition in slot 0 goes to the mask.
  // The buffer is read for the full number of bars, so it must exist.
  std::vector<double> ValuesOf(const CZkIndexDraw& d, int k) const {
    return std::vector<double>(d.Values[k], d.Values[k] + bars.size());
  }

  std::vector<BarRecord> bars;
  NameTableEntry entry{};
  CZkIndex index;
};

TEST_F(DrawCalculation, DrawLineMarksStartAndEndBarsInTurn) {
  // CON1 holds on bars 3 and 5, CON2 on bars 4 and 8; BARPOS counts from 1.
  Run("DRAWLINE(BARPOS=4 OR BARPOS=6,C,BARPOS=5 OR BARPOS=9,O,1);");
  const CZkIndexDraw& d = *index.DrawStatements;
  // Start and end bars share one mask, while the value buffers tell them apart: the start price C
  // is present only on bars 3 and 5, the end price O and the last argument only on bars 4 and 8.
  EXPECT_EQ(MarkedBars(d), (std::vector<int>{3, 4, 5, 8}));
  EXPECT_EQ(ValuesOf(d, 0), (std::vector<double>{0, 0, 0, 9, 0, 14, 0, 0, 0, 0}));
  EXPECT_EQ(ValuesOf(d, 2), (std::vector<double>{0, 0, 0, 0, 12, 0, 0, 0, 15, 0}));
  EXPECT_EQ(ValuesOf(d, 3), (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST_F(DrawCalculation, MaskedKindsFillValuesOnMarkedBarsOnly) {
  Run("DRAWTEXT(C>O,C,'X');STICKLINE(C>O,H,L,4,BARPOS);VERTLINE(LN(-1));");
  const CZkIndexDraw& text = *index.DrawStatements;
  EXPECT_EQ(MarkedBars(text), (std::vector<int>{0, 2, 4, 6, 8}));
  // C>O fails on the odd bars, so their values stay 0 although the close there is not.
  EXPECT_EQ(ValuesOf(text, 0), (std::vector<double>{10, 0, 11, 0, 13, 0, 8, 0, 16, 0}));
  const CZkIndexDraw& stick = *text.Next;
  EXPECT_EQ(ValuesOf(stick, 3), (std::vector<double>{1, 0, 3, 0, 5, 0, 7, 0, 9, 0}));
  EXPECT_DOUBLE_EQ(ValuesOf(stick, 1)[2], 10.95);   // the low of bar 2, 0.05 below its close
  EXPECT_EQ(ValuesOf(stick, 2)[2], 4.0);
  // A condition that is not a number marks nothing; a vertical line keeps no values.
  const CZkIndexDraw& vertical = *stick.Next;
  EXPECT_TRUE(MarkedBars(vertical).empty());
  EXPECT_FALSE(vertical.Values[0]);
}

TEST_F(DrawCalculation, BandsLinesAndCandlesFillEveryBar) {
  // Here values are filled without regard to the condition. Bar 1 keeps its open of 13 although
  // C>O fails there, and PARTLINE(0,...) marks no bar but still holds all ten values. DRAWKLINE
  // has no condition and so gets no mask.
  Run("FILLRGN(C>O,C,O);PARTLINE(0,BARPOS);DRAWKLINE(H,O,L,C);DRAWGBK(1,2,3,0);");
  const CZkIndexDraw& band = *index.DrawStatements;
  EXPECT_EQ(ValuesOf(band, 1), (std::vector<double>{9, 13, 10, 10, 12, 15, 7, 16, 15, 18}));
  const CZkIndexDraw& line = *band.Next;
  EXPECT_TRUE(MarkedBars(line).empty());
  EXPECT_EQ(ValuesOf(line, 0), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const CZkIndexDraw& candle = *line.Next;
  EXPECT_FALSE(candle.Mask);
  EXPECT_EQ(ValuesOf(candle, 3), (std::vector<double>{10, 12, 11, 9, 13, 14, 8, 15, 16, 17}));
  // A background is evaluated when painted.
  const CZkIndexDraw& background = *candle.Next;
  EXPECT_FALSE(background.Mask);
  EXPECT_FALSE(background.Values[0]);
}

}  // namespace
}  // namespace zenterm
