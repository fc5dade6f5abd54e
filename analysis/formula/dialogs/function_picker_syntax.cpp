// The picker's rows beside the built-in functions: draw statements, output attributes, the
// reference-line statement and the operators, with their help texts.
#include "analysis/formula/dialogs/function_picker.h"

#include <iterator>

#include "platform/text.h"

namespace zenterm {
namespace {

// Shared by the draw statements, the attributes such as ALIGN or COLOR, and REFLINE. Takes
// compares this code with the chosen category, so all of these rows are listed together, next to
// the built-in functions that carry the same code.
constexpr std::uint8_t kDraw = FunctionCategoryDrawing;
// Carried by the rows from "()" to the quoted pair. AND and OR are among them, so the picker lists
// them with the operators and not with the logic functions.
constexpr std::uint8_t kOp = FunctionCategoryOperators;

// Draw statements take exactly their arguments; POLYLINE and DRAWLINE join bars across the
// series, so their rows carry the whole-series flag as the functions do.
constexpr BuiltinFunctionRecord kSyntaxHelp[] = {
    {"DRAWTEXT", 0, 3, 3, nullptr, kDraw,
     "输出文字。\n用法：DRAWTEXT(CON,P,T)\n参数：CON、P可为变量或常数，T为字符串。\n"
     "说明：当CON不为0时，在P处输出文字T。例如，DRAWTEXT(CLOSE/REF(CLOSE,1)>=1.1,LOW,'涨停')。"},
    {"DRAWICON", 0, 3, 3, nullptr, kDraw,
     "输出图标。\n用法：DRAWICON(CON,P,T)\n参数：CON、P可为变量或常数，T为常数。\n"
     "说明：当CON不为0时，在P处输出图标T。T取值范围为1至14。例如，DRAWICON(CLOSE/REF(CLOSE,1)>=1.1,LOW,1)。"},
    {"DRAWBMP", 0, 3, 3, nullptr, kDraw,
     "输出图片。\n用法：DRAWBMP(CON,P,T)\n参数：CON、P可为变量或常数，T为字符串。\n"
     "说明：当CON不为0时，在P处输出图片T。由T指定的图片必须位于程序安装目录的cfg\\bmp目录下。"
     "例如，DRAWBMP(CLOSE/REF(CLOSE,1)>=1.1,LOW,'涨停.bmp')。"},
    {"DRAWBKBMP", 0, 2, 2, nullptr, kDraw,
     "设置背景图片。\n用法：DRAWBKBMP(CON,T)\n参数：CON可为变量或常数，T为字符串。\n"
     "说明：当可见的最后一周期CON不为0时，将图片T设置为背景。由T指定的图片必须位于程序安装目录的cfg\\bmp目录下。"
     "例如，DRAWBKBMP(CLOSE/REF(CLOSE,1)>=1.1,'涨停.bmp')。"},
    {"DRAWGBK", 0, 4, 4, nullptr, kDraw,
     "设置渐变背景色。\n用法：DRAWGBK(CON,C1,C2,D)\n参数：CON,C1,C2,D可为变量或常数。\n"
     "说明：当可见的最后一周期CON不为0时，以C1至C2的渐变色填充背景。D指定渐变方向，0表示从左到右，1表示从上到下。"
     "例如，DRAWGBK(CLOSE>OPEN,COLORRGB(255,0,0),COLORRGB(255,255,0),0)。"},
    {"DRAWNUMBER", 0, 4, 4, nullptr, kDraw,
     "输出数值。\n用法：DRAWNUMBER(CON,P,VALUE,D)\n参数：CON、P、VALUE、D可为变量或常数。\n"
     "说明：当CON不为0时，在P处输出数值VALUE，小数位数为D。例如，DRAWNUMBER(C>REF(C,1),H,C,1)。"},
    {"FILLRGN", 0, 3, 3, nullptr, kDraw,
     "区间填充。\n用法：FILLRGN(CON,P1,P2)\n参数：CON、P1、P2可为变量或常数。\n"
     "说明：当CON不为0时，填充P1、P2之间的区域。例如，FILLRGN(C>REF(C,1),L,H),COLORRED。"},
    {"PARTLINE", 0, 2, 2, nullptr, kDraw,
     "分段画线。\n用法：PARTLINE(CON,P)\n参数：CON、P可为变量或常数。\n"
     "说明：当CON不为0时，在P处画线。例如，PARTLINE(C>REF(C,1),C),COLORRED。"},
    {"POLYLINE", FunctionFlagWholeSeries, 2, 2, nullptr, kDraw,
     "绘制折线。\n用法：POLYLINE(CON,P)\n参数：CON、P可为变量或常数。\n"
     "说明：以线段依次连接每一个CON不为0的周期，位置为P。例如，POLYLINE(H>=HHV(H,10),H),LINETHICK2,COLORRED。"},
    {"STICKLINE", 0, 5, 5, nullptr, kDraw,
     "绘制柱线。\n用法：STICKLINE(CON,P1,P2,W,E)\n参数：CON、P1、P2、W、E可为变量或常数。\n"
     "说明：当CON不为0时，在P1和P2之间画柱线。W为柱线宽度，4为标准值。E不为0时画空心柱。"
     "例如，STICKLINE(CLOSE>OPEN,CLOSE,OPEN,4,1)。"},
    {"DRAWLINE", FunctionFlagWholeSeries, 5, 5, nullptr, kDraw,
     "绘制直线。\n用法：DRAWLINE(CON1,P1,CON2,P2,EXP)\n参数：CON1、P1、CON2、P2、EXP可为变量或常数。\n"
     "说明：当CON1不为0时，在P1画直线起点，当CON2不为0时,在P2画直线终点。EXP表示直线是否延长：0为不延长，1为延长。"},
    {"DRAWKLINE", 0, 4, 4, nullptr, kDraw,
     "绘制K线。\n用法：DRAWKLINE(H1,O1,L1,C1)\n参数：H1、O1、L1、C1可为变量或常数。\n"
     "说明：以H1为最高价、O1为开盘价、L1为最低价、C1为收盘价绘制K线。例如，DRAWKLINE(H,O,L,C)。"},
    {"DRAWBARLINE", 0, 4, 4, nullptr, kDraw,
     "绘制BAR线。\n用法：DRAWBARLINE(H1,O1,L1,C1)\n参数：H1、O1、L1、C1可为变量或常数。\n"
     "说明：以H1为最高价、O1为开盘价、L1为最低价、C1为收盘价绘制BAR线。例如，DRAWBARLINE(H,O,L,C)。"},
    {"DRAWSL", 0, 5, 5, nullptr, kDraw,
     "绘制斜线。\n用法：DRAWSL(CON,P,S,LEN,D)\n参数：CON、P、S、LEN、D可为变量或常数。\n"
     "说明：当CON不为0时，以P为起点绘制斜率为每周期变化S，长度为LEN周期的直线。LEN为0则直线无限延伸。"
     "D为绘制方向：0为向右，1为向左，2为双向。"},
    {"VERTLINE", 0, 1, 1, nullptr, kDraw,
     "绘制垂直线。\n用法：VERTLINE(CON)\n参数：CON可为变量或常数。\n说明：当CON不为0时绘制垂直线。"},
    {"ALIGN", 0, 0, 0, nullptr, kDraw,
     "水平对齐方式。\n用法：ALIGNX\n参数：X为常数。\n"
     "说明：用逗号隔开放置在DRAWTEXT、DRAWICON、DRAWBMP等语句之后，指定水平对齐方式。"
     "X为0表示左对齐，X为1表示中对齐，X为2表示右对齐。"},
    {"VALIGN", 0, 0, 0, nullptr, kDraw,
     "垂直对齐方式。\n用法：VALIGNX\n参数：X为常数。\n"
     "说明：用逗号隔开放置在DRAWTEXT、DRAWICON、DRAWBMP等语句之后，指定垂直对齐方式。"
     "X为0表示上对齐，X为1表示中对齐，X为2表示下对齐，X为3表示自动。"},
    {"FONTSIZE", 0, 0, 0, nullptr, kDraw,
     "字体大小。\n用法：FONTSIZEX\n参数：X为常数。\n"
     "说明：用逗号隔开放置在DRAWTEXT、DRAWNUMBER语句之后，指定字体大小。X取值范围为8至72。"},
    {"LINETHICK", 0, 0, 0, nullptr, kDraw,
     "输出线宽。\n用法：LINETHICKX\n参数：X为常数。\n"
     "说明：用逗号隔开放置在输出语句之后，设定指标线宽度，X可以为0至7，若设为0则表示不显示。"},
    {"CIRCLEDOT", 0, 0, 0, nullptr, kDraw,
     "小圆圈线。\n用法：CIRCLEDOT\n参数：无。\n说明：用逗号隔开放置在输出语句之后，将该输出绘制为小圆圈线。"},
    {"COLORSTICK", 0, 0, 0, nullptr, kDraw,
     "阴阳颜色柱线。\n用法：COLORSTICK\n参数：无。\n说明：用逗号隔开放置在输出语句之后，将该输出绘制为阴阳颜色柱线。"},
    {"CROSSDOT", 0, 0, 0, nullptr, kDraw,
     "斜叉线。\n用法：CROSSDOT\n参数：无。\n说明：用逗号隔开放置在输出语句之后，将该输出绘制为斜叉线。"},
    {"POINTDOT", 0, 0, 0, nullptr, kDraw,
     "点线。\n用法：POINTDOT\n参数：无。\n说明：用逗号隔开放置在输出语句之后，将该输出绘制为点线。"},
    {"STICK", 0, 0, 0, nullptr, kDraw,
     "柱线。\n用法：STICK\n参数：无。\n说明：用逗号隔开放置在输出语句之后，将该输出绘制为柱线。"},
    {"VOLSTICK", 0, 0, 0, nullptr, kDraw,
     "成交量柱线。\n用法：VOLSTICK\n参数：无。\n说明：用逗号隔开放置在输出语句之后，将该输出绘制为成交量柱线。"},
    {"REFLINE", 0, 0, 0, nullptr, kDraw,
     "设定指标参考线。\n用法：REFLINE:A,B,C...\n参数：A、B、C等均为常数。\n示例：REFLINE:-100,0,100;。"},
    {"PRECIS", 0, 0, 0, nullptr, kDraw,
     "指定数值的输出精度（小数位数）。\n用法：PRECISX\n参数：X为常数。\n"
     "说明：用逗号隔开放置在指标线语句之后，指定其小数位数，X可以为0至6，若设为0则表示不显示小数。"},
    {"COLOR", 0, 0, 0, nullptr, kDraw,
     "指定指标线的颜色。\n用法：COLORBBGGRR 或 COLORSYSCOLORX\n参数：BBGGRR、X为常数。\n"
     "说明：用逗号隔开放置在指标线语句之后，指定其颜色。BB、GG、RR分别表示蓝、绿和红的分量，"
     "取值范围均为16进制的00至FF。X代表系统颜色号，取值范围为0至63。"},
    {"()", 0, 0, 0, nullptr, kOp, "括号。\n说明：使用括号可改变运算次序。"},
    {"+", 0, 0, 0, nullptr, kOp, "加（正）。\n说明：进行加法运算或定义一个正数。"},
    {"-", 0, 0, 0, nullptr, kOp, "减（负）。\n说明：进行减法运算或定义一个负数。"},
    {"*", 0, 0, 0, nullptr, kOp, "乘。\n说明：进行乘法运算。"},
    {"/", 0, 0, 0, nullptr, kOp, "除。\n说明：进行除法运算。"},
    {"<", 0, 0, 0, nullptr, kOp, "小于。\n说明：判断是否小于。"},
    {">", 0, 0, 0, nullptr, kOp, "大于。\n说明：判断是否大于。"},
    {"<=", 0, 0, 0, nullptr, kOp, "小于等于。\n说明：判断是否小于等于。"},
    {">=", 0, 0, 0, nullptr, kOp, "大于等于。\n说明：判断是否大于等于。"},
    {"=", 0, 0, 0, nullptr, kOp, "相等。\n说明：判断是否相等。"},
    {"<>", 0, 0, 0, nullptr, kOp, "不等。\n说明：判断是否不等。"},
    {"AND", 0, 0, 0, nullptr, kOp, "逻辑与。\n说明：X AND Y，当X、Y均不为0时返回1，否则返回0。"},
    {"OR", 0, 0, 0, nullptr, kOp, "逻辑或。\n说明：X OR Y，当X不为0或Y不为0时返回1，否则返回0。"},
    {"{}", 0, 0, 0, nullptr, kOp, "添加注释。\n说明：在公式中添加注释，便于理解公式内容。\n示例：MA(C,5);{5日均线}。"},
    {"\"\"", 0, 0, 0, nullptr, kOp,
     "跨品种引用数据。\n说明：引用其它品种的数据。\n"
     "示例：\"010008$CLOSE\"引用沪铜8月的收盘价，\"EURUSD$HIGH\"引用欧元美元的最高价，"
     "\"SH000001$LOW\"引用上证指数的最低价，\"SZ399001$VOL\"引用深证成指的成交量。"},
};
// Ties the table to the count published in the header: 28 rows with kDraw and 15 with kOp make 43.
// SyntaxHelpAt checks its index against the constant and not against the table, so with a larger
// constant it would read past the last row, and with a smaller one the last rows would never reach
// the list. Adding or removing a row means changing kSyntaxHelpCount too.
static_assert(std::size(kSyntaxHelp) == kSyntaxHelpCount);

}  // namespace

// PickerEntries counts i up from 0 until this returns false, so the valid indexes must run without
// a gap: 0 to 42 give a row, 43 ends the loop. A false result leaves out as it was.
bool SyntaxHelpAt(int i, BuiltinFunctionRecord& out) {
  if (i < 0 || i >= kSyntaxHelpCount) return false;
  // Copies the record, but its HelpText still points to the string literal in the table. That text
  // lives as long as the program, so a caller may keep the copy without owning the help.
  out = kSyntaxHelp[i];
  return true;
}

// Walks the table from the top and compares whole names, so "color" finds COLOR but "COLORRED"
// finds nothing. An empty name matches no row. FindPickerEntry comes here only after the built-in
// functions, so a row sharing a built-in function's name would be listed but would resolve to that
// function.
bool FindSyntaxHelp(std::string_view name, BuiltinFunctionRecord& out) {
  for (const BuiltinFunctionRecord& row : kSyntaxHelp) {
    // The names here contain no blank and the longest, DRAWBARLINE, has 11 characters. New rows
    // must keep to this: PickerLineName reads 15 characters and cuts at the first blank, so a
    // longer name or one with a blank would come back shortened and no longer match its row.
    if (plat::Utf8EqualNoCase(row.Name, name)) {
      out = row;
      return true;
    }
  }
  // ShowFunctionHelp takes this as an unresolved line and leaves the choice and the help box
  // empty.
  return false;
}

}  // namespace zenterm
