/*
 * Resolves a built-in function's name to its argument limits, flags, category, help text and
 * evaluating routine. The records sit in one constant table in name order, so there is no set-up
 * step and no state that a call could change. Searches by name end in the binary search of Lookup;
 * a piece of text given by pointer and length is first copied into a terminated buffer by LookupN.
 * The public functions then copy the found record out or hand back just its routine. Aliases such
 * as C and CLOSE are separate records sharing one routine, so each carries its own help text.
 */
#include "analysis/formula/function_table.h"

#include <cstring>

#include "analysis/formula/builtin_impls.h"

namespace zenterm {
namespace {

// Bodies that are not part of the program yet: the parser refuses calls of them.
constexpr BuiltinImpl kNotBuilt = nullptr;

// Sorted by name (case-insensitive); the lookups rely on it.
constexpr BuiltinFunctionRecord kTable[kBuiltinFunctionCount] = {
    {"ABS", 0, 1, 1, BuiltinAbs, FunctionCategoryArithmetic,
     "求绝对值。\n用法：ABS(X)\n参数：X为变量或常数。\n说明：返回X的绝对值。"},
    {"ACOS", 0, 1, 1, BuiltinAcos, FunctionCategoryMathematics,
     "求反余弦值。\n用法：ACOS(X)\n参数：X为变量或常数，取值范围-1至1。\n说明：返回X的反余弦值（弧度）。"},
    {"AMOUNT", 0, 0, 0, BuiltinAmount, FunctionCategoryQuotes,
     "取得该周期成交额（期货为持仓量）。\n用法：AMOUNT\n参数：无。"},
    {"ASIN", 0, 1, 1, BuiltinAsin, FunctionCategoryMathematics,
     "求反正弦值。\n用法：ASIN(X)\n参数：X为变量或常数，取值范围-1至1。\n说明：返回X的反正弦值（弧度）。"},
    {"ATAN", 0, 1, 1, BuiltinAtan, FunctionCategoryMathematics,
     "求反正切值。\n用法：ATAN(X)\n参数：X为变量或常数。\n说明：返回X的反正切值（弧度）。"},
    {"AVEDEV", 0, 2, 2, BuiltinAvedev, FunctionCategoryStatistics,
     "求平均绝对偏差。\n用法：AVEDEV(X,N)\n参数：X为变量，N为常数（建议小于8192，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的平均绝对偏差。"},
    {"BACKSET", 3, 2, 2, BuiltinBackset, FunctionCategoryReference,
     "向前赋值。注意：此函数为未来函数。\n用法：BACKSET(X,N)\n参数：X为条件，N为常数。\n"
     "说明：若X非0，则将当前位置到N周期前的数值设为1。"},
    {"BARPOS", 0, 0, 0, BuiltinBarPos, FunctionCategoryTime,
     "取得当前周期的位置。\n用法：BARPOS\n参数：无。\n说明：返回从第一个周期开始的序号，第一个周期为1。"},
    {"BARSCOUNT", 0, 0, 1, BuiltinBarsCount, FunctionCategoryReference,
     "求总的周期数。\n用法：BARSCOUNT(X)\n参数：X为变量，可省略。\n说明：返回数据的总周期数。"},
    {"BARSLAST", 0, 1, 1, BuiltinBarsLast, FunctionCategoryReference,
     "求上一次条件成立到当前的周期数。\n用法：BARSLAST(X)\n参数：X为条件。\n"
     "说明：条件成立的周期返回0，否则返回距上一次条件成立的周期数。"},
    {"BARSSINCE", 0, 1, 1, BuiltinBarsSince, FunctionCategoryReference,
     "求第一个条件成立到当前的周期数。\n用法：BARSSINCE(X)\n参数：X为条件。\n"
     "说明：条件从未成立时返回0，第一次成立的周期返回1。"},
    {"BARSTATUS", 0, 0, 0, BuiltinBarStatus, FunctionCategoryTime,
     "取得当前周期的位置状态。\n用法：BARSTATUS\n参数：无。\n说明：第一个周期返回1，最后一个周期返回2，其余返回0。"},
    {"BETWEEN", 0, 3, 3, BuiltinBetween, FunctionCategoryLogic,
     "判断介于两个数之间。\n用法：BETWEEN(A,B,C)\n参数：A、B、C为变量或常数。\n"
     "说明：A处于B和C之间（含两端）时返回1，否则返回0。"},
    {"C", 0, 0, 0, BuiltinClose, FunctionCategoryQuotes,
     "取得该周期收盘价。\n用法：C\n参数：无。\n说明：与CLOSE相同。"},
    {"CEILING", 0, 1, 1, BuiltinCeiling, FunctionCategoryArithmetic,
     "向上舍入。\n用法：CEILING(X)\n参数：X为变量或常数。\n说明：返回不小于X的最小整数。"},
    {"CLOSE", 0, 0, 0, BuiltinClose, FunctionCategoryQuotes,
     "取得该周期收盘价。\n用法：CLOSE\n参数：无。\n说明：与C相同。"},
    {"COLORRGB", 0, 3, 3, BuiltinColorRgb, FunctionCategoryDrawing,
     "求颜色值。\n用法：COLORRGB(R,G,B)\n参数：R、G、B为红、绿、蓝分量，取值0至255。\n"
     "说明：例如COLORRGB(255,0,0)为红色。"},
    {"COS", 0, 1, 1, BuiltinCos, FunctionCategoryMathematics,
     "求余弦值。\n用法：COS(X)\n参数：X为变量或常数（弧度）。"},
    {"COUNT", 0, 2, 2, BuiltinCount, FunctionCategoryReference,
     "统计满足条件的周期数。\n用法：COUNT(X,N)\n参数：X为条件，N为常数（建议小于1024，否则将计算缓慢）。\n"
     "说明：统计最近N周期中X成立的周期数，若N为0则从第一个有效周期开始统计。"},
    {"CROSS", 0, 2, 2, BuiltinCross, FunctionCategoryLogic,
     "判断向上交叉。\n用法：CROSS(A,B)\n参数：A、B为变量或常数。\n说明：A从下方向上穿过B时返回1，否则返回0。"},
    {"CURRENTDATE", 0, 0, 0, BuiltinCurrentDate, FunctionCategoryTime,
     "取得计算机的当前日期。\n用法：CURRENTDATE\n参数：无。\n说明：该日期是从1900年开始的日期，例如2006年1月1日将返回1060101。"},
    {"CURRENTTIME", 0, 0, 0, BuiltinCurrentTime, FunctionCategoryTime,
     "取得计算机的当前时间。\n用法：CURRENTTIME\n参数：无。\n说明：格式为HHMMSS，例如10点5分3秒将返回100503。"},
    {"DATACOUNT", 0, 0, 0, BuiltinDataCount, FunctionCategoryReference,
     "求总的周期数。\n用法：DATACOUNT\n参数：无。\n说明：返回数据的总周期数。"},
    {"DATAPERIOD", 0, 0, 0, BuiltinDataPeriod, FunctionCategoryOther,
     "取得数据的周期类型。\n用法：DATAPERIOD\n参数：无。\n"
     "返回值：1为1分钟，2为5分钟，3为15分钟，4为30分钟，5为60分钟，6为日线，7为周线，8为月线，9为年线，"
     "10为多日线，11为多分钟线。"},
    {"DATE", 0, 0, 0, BuiltinDate, FunctionCategoryTime,
     "求当前周期的年月日。\n用法：DATE\n参数：无。\n说明：该日期是从1900年开始的日期，例如2006年1月1日将返回1060101。"},
    {"DAY", 0, 0, 0, BuiltinDay, FunctionCategoryTime,
     "求当前周期的日。\n用法：DAY\n参数：无。\n说明：返回1至31。"},
    {"DEVSQ", 0, 2, 2, BuiltinDevsq, FunctionCategoryStatistics,
     "求偏差平方和。\n用法：DEVSQ(X,N)\n参数：X为变量，N为常数（建议小于8192，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的偏差平方和。"},
    {"DMA", 0, 2, 2, BuiltinDma, FunctionCategoryReference,
     "求动态移动平均。\n用法：DMA(X,A)\n参数：X为变量，A为权重，取值大于0且不大于1。\n"
     "说明：Y=A*X+(1-A)*Y'，其中Y'为上一周期的Y值。"},
    {"EMA", 0, 2, 2, BuiltinEma, FunctionCategoryReference,
     "求指数平滑移动平均。\n用法：EMA(X,N)\n参数：X为变量，N为常数。\n"
     "说明：Y=(2*X+(N-1)*Y')/(N+1)，其中Y'为上一周期的Y值。"},
    {"EMA2", 0, 2, 2, BuiltinWma, FunctionCategoryReference,
     "求加权移动平均。\n用法：EMA2(X,N)\n参数：X为变量，N为常数（建议小于1024，否则将计算缓慢）。\n说明：与WMA相同。"},
    {"EXP", 0, 1, 1, BuiltinExp, FunctionCategoryMathematics,
     "求e的X次幂。\n用法：EXP(X)\n参数：X为变量或常数。"},
    {"FILTER", 2, 2, 2, BuiltinFilter, FunctionCategoryReference,
     "过滤连续出现的信号。\n用法：FILTER(X,N)\n参数：X为条件，N为常数。\n"
     "说明：X成立后，将其后N周期内成立的X设为0。"},
    {"FLOOR", 0, 1, 1, BuiltinFloor, FunctionCategoryArithmetic,
     "向下舍入。\n用法：FLOOR(X)\n参数：X为变量或常数。\n说明：返回不大于X的最大整数。"},
    {"FRACPART", 0, 1, 1, BuiltinFracPart, FunctionCategoryArithmetic,
     "取得小数部分。\n用法：FRACPART(X)\n参数：X为变量或常数。\n说明：例如FRACPART(12.3)返回0.3，FRACPART(-2.8)返回-0.8。"},
    {"H", 0, 0, 0, BuiltinHigh, FunctionCategoryQuotes,
     "取得该周期最高价。\n用法：H\n参数：无。\n说明：与HIGH相同。"},
    {"HHV", 0, 2, 2, BuiltinHhv, FunctionCategoryReference,
     "求最高值。\n用法：HHV(X,N)\n参数：X为变量，N为常数（建议小于1024，否则将计算缓慢）。\n"
     "说明：求X最近N周期的最高值，若N为0则从第一个有效周期开始计算。"},
    {"HIGH", 0, 0, 0, BuiltinHigh, FunctionCategoryQuotes,
     "取得该周期最高价。\n用法：HIGH\n参数：无。\n说明：与H相同。"},
    {"HOUR", 0, 0, 0, BuiltinHour, FunctionCategoryTime,
     "求当前周期的小时。\n用法：HOUR\n参数：无。\n说明：返回0至23。"},
    {"IF", 0, 3, 3, BuiltinIf, FunctionCategoryLogic,
     "根据条件求不同的值。\n用法：IF(X,A,B)\n参数：X为条件，A、B为变量或常数。\n说明：X成立时返回A，否则返回B。"},
    {"IFELSE", 0, 3, 3, BuiltinIf, FunctionCategoryLogic,
     "根据条件求不同的值。\n用法：IFELSE(X,A,B)\n参数：X为条件，A、B为变量或常数。\n说明：与IF相同。"},
    {"INTPART", 0, 1, 1, BuiltinIntPart, FunctionCategoryArithmetic,
     "取整。\n用法：INTPART(X)\n参数：X为变量或常数。\n说明：向0方向取整，例如INTPART(-2.8)返回-2。"},
    {"ISCONTRACT", 0, 1, 1, BuiltinIsContract, FunctionCategoryOther,
     "判断当前品种是否为指定合约。\n用法：ISCONTRACT('CU')\n"
     "说明：当前代码以指定文字开头且其后为数字或结束时返回1，否则返回0。"},
    {"ISDOWN", 0, 0, 0, BuiltinIsDown, FunctionCategoryLogic,
     "判断该周期是否收阴。\n用法：ISDOWN\n参数：无。\n说明：收盘价小于开盘价时返回1，否则返回0。"},
    {"ISEQUAL", 0, 0, 0, BuiltinIsEqual, FunctionCategoryLogic,
     "判断该周期是否平盘。\n用法：ISEQUAL\n参数：无。\n说明：收盘价等于开盘价时返回1，否则返回0。"},
    {"ISLASTBAR", 0, 0, 0, BuiltinIsLastBar, FunctionCategoryLogic,
     "判断是否为最后一个周期。\n用法：ISLASTBAR\n参数：无。\n说明：最后一个周期返回1，否则返回0。"},
    {"ISLASTPERIOD", 0, 0, 0, BuiltinIsLastBar, FunctionCategoryLogic,
     "判断是否为最后一个周期。\n用法：ISLASTPERIOD\n参数：无。\n说明：与ISLASTBAR相同。"},
    {"ISSTOCK", 0, 1, 1, BuiltinIsContract, FunctionCategoryOther,
     "判断当前品种是否为指定品种。\n用法：ISSTOCK('CU')\n说明：与ISCONTRACT相同。"},
    {"ISUP", 0, 0, 0, BuiltinIsUp, FunctionCategoryLogic,
     "判断该周期是否收阳。\n用法：ISUP\n参数：无。\n说明：收盘价大于开盘价时返回1，否则返回0。"},
    {"L", 0, 0, 0, BuiltinLow, FunctionCategoryQuotes,
     "取得该周期最低价。\n用法：L\n参数：无。\n说明：与LOW相同。"},
    {"LLV", 0, 2, 2, BuiltinLlv, FunctionCategoryReference,
     "求最低值。\n用法：LLV(X,N)\n参数：X为变量，N为常数（建议小于1024，否则将计算缓慢）。\n"
     "说明：求X最近N周期的最低值，若N为0则从第一个有效周期开始计算。"},
    {"LN", 0, 1, 1, BuiltinLn, FunctionCategoryMathematics,
     "求自然对数。\n用法：LN(X)\n参数：X为变量或常数，应大于0。"},
    {"LOG", 0, 1, 1, BuiltinLog, FunctionCategoryMathematics,
     "求以10为底的对数。\n用法：LOG(X)\n参数：X为变量或常数，应大于0。"},
    {"LONGCROSS", 0, 3, 3, BuiltinLongCross, FunctionCategoryLogic,
     "判断维持一定周期后交叉。\n用法：LONGCROSS(A,B,N)\n参数：A、B为变量，N为常数（不超过511）。\n"
     "说明：A在N周期内都小于B，本周期A从下方向上穿过B时返回1，否则返回0。"},
    {"LOW", 0, 0, 0, BuiltinLow, FunctionCategoryQuotes,
     "取得该周期最低价。\n用法：LOW\n参数：无。\n说明：与L相同。"},
    {"MA", 0, 2, 2, BuiltinMa, FunctionCategoryReference,
     "求简单移动平均。\n用法：MA(X,N)\n参数：X为变量，N为常数（建议小于1024，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的简单移动平均，若N为0则从第一个有效周期开始计算。"},
    {"MAX", 0, 2, 16, BuiltinMax, FunctionCategoryArithmetic,
     "求最大值。\n用法：MAX(A,B...)\n参数：均为变量或常数。\n说明：返回所有参数中的最大值。参数可以有2至16个。"},
    {"MIN", 0, 2, 16, BuiltinMin, FunctionCategoryArithmetic,
     "求最小值。\n用法：MIN(A,B...)\n参数：均为变量或常数。\n说明：返回所有参数中的最小值。参数可以有2至16个。"},
    {"MINUTE", 0, 0, 0, BuiltinMinute, FunctionCategoryTime,
     "求当前周期的分钟。\n用法：MINUTE\n参数：无。\n说明：返回0至59。"},
    {"MOD", 0, 2, 2, BuiltinMod, FunctionCategoryArithmetic,
     "求模运算。\n用法：MOD(A,B)\n参数：A、B为变量或常数。\n说明：返回A除以B的余数，例如MOD(13,10)返回3；B为0时返回0。"},
    {"MONTH", 0, 0, 0, BuiltinMonth, FunctionCategoryTime,
     "求当前周期的月份。\n用法：MONTH\n参数：无。\n说明：返回1至12。"},
    {"NOT", 0, 1, 1, BuiltinNot, FunctionCategoryLogic,
     "求逻辑非。\n用法：NOT(X)\n参数：X为条件。\n说明：X不成立时返回1，否则返回0。"},
    {"O", 0, 0, 0, BuiltinOpen, FunctionCategoryQuotes,
     "取得该周期开盘价。\n用法：O\n参数：无。\n说明：与OPEN相同。"},
    {"OPEN", 0, 0, 0, BuiltinOpen, FunctionCategoryQuotes,
     "取得该周期开盘价。\n用法：OPEN\n参数：无。\n说明：与O相同。"},
    {"POW", 0, 2, 2, BuiltinPow, FunctionCategoryMathematics,
     "求乘幂。\n用法：POW(A,B)\n参数：A、B为变量或常数。\n说明：返回A的B次幂；A为0且B小于0时返回0。"},
    {"RANGE", 0, 3, 3, BuiltinRange, FunctionCategoryLogic,
     "判断是否在某个范围内。\n用法：RANGE(A,B,C)\n参数：A、B、C为变量或常数。\n说明：B不大于A且A不大于C时返回1，否则返回0。"},
    {"REF", 0, 2, 2, BuiltinRef, FunctionCategoryReference,
     "引用若干周期前的数据。\n用法：REF(X,N)\n参数：X为变量，N为常数。\n"
     "说明：返回N周期前X的值，例如REF(CLOSE,1)为上一周期的收盘价。"},
    {"REFX", 3, 2, 2, BuiltinRefx, FunctionCategoryReference,
     "引用若干周期后的数据。注意：此函数为未来函数。\n用法：REFX(X,N)\n参数：X为变量，N为常数。\n"
     "说明：返回N周期后X的值，超出最后一个周期时取最后一个周期的值。"},
    {"REVERSE", 0, 1, 1, BuiltinReverse, FunctionCategoryArithmetic,
     "求相反数。\n用法：REVERSE(X)\n参数：X为变量或常数。\n说明：返回-X。"},
    {"SAR", 2, 3, 3, BuiltinSar, FunctionCategoryStatistics,
     "抛物转向。\n用法：SAR(N,S,M)\n参数：N、S、M为常数。\n"
     "说明：N为计算周期，S为步长，M为极值。例如SAR(10,2,20)表示10日抛物转向，步长为2%，极限值为20%。"},
    {"SAR_ZENTRIK", 2, 3, 3, BuiltinSarZentrik, FunctionCategoryStatistics,
     "以收盘价判断转向的抛物转向。\n用法：SAR_ZENTRIK(N,S,M)\n参数：N、S、M为常数。\n"
     "说明：N为计算周期，S为步长，M为极值，均与SAR相同；转向以收盘价判断。"},
    {"SETTLE", 0, 0, 0, BuiltinSettle, FunctionCategoryQuotes,
     "取得该周期结算价。\n用法：SETTLE\n参数：无。"},
    {"SGN", 0, 1, 1, BuiltinSgn, FunctionCategoryArithmetic,
     "求符号值。\n用法：SGN(X)\n参数：X为变量或常数。\n说明：X大于0返回1，小于0返回-1，等于0返回0。"},
    {"SIN", 0, 1, 1, BuiltinSin, FunctionCategoryMathematics,
     "求正弦值。\n用法：SIN(X)\n参数：X为变量或常数（弧度）。"},
    {"SMA", 0, 3, 3, BuiltinSma, FunctionCategoryReference,
     "求移动平均。\n用法：SMA(X,N,M)\n参数：X为变量，N、M为常数，M小于等于N。\n"
     "说明：Y=(M*X+(N-M)*Y')/N，其中Y'为上一周期的Y值。"},
    {"SQRT", 0, 1, 1, BuiltinSqrt, FunctionCategoryMathematics,
     "求平方根。\n用法：SQRT(X)\n参数：X为变量或常数。\n说明：X不大于0时返回0。"},
    {"STD", 0, 2, 2, BuiltinStd, FunctionCategoryStatistics,
     "求估算标准差。\n用法：STD(X,N)\n参数：X为变量，N为常数（建议小于8192，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的估算标准差。"},
    {"STDP", 0, 2, 2, BuiltinStdp, FunctionCategoryStatistics,
     "求总体标准差。\n用法：STDP(X,N)\n参数：X为变量，N为常数（建议小于8192，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的总体标准差。"},
    {"STKTYPE", 0, 0, 0, BuiltinStkType, FunctionCategoryOther,
     "取市场类型。\n用法：STKTYPE\n参数：无。\n返回值：0为国内股票指数、1为国内股票、6为外汇、7为国内期货、5为其它。"},
    {"SUM", 0, 2, 2, BuiltinSum, FunctionCategoryReference,
     "求总和。\n用法：SUM(X,N)\n参数：X为变量，N为常数（建议小于1024，否则将计算缓慢）。\n"
     "说明：统计X最近N周期的总和，若N为0则从第一个有效周期开始统计。"},
    {"T0TOTIME", 0, 1, 1, BuiltinT0ToTime, FunctionCategoryTime,
     "将秒数转换为时间。\n用法：T0TOTIME(X)\n参数：X为从0点开始的秒数。\n说明：返回HHMMSS格式的时间，例如T0TOTIME(3661)返回10101。"},
    {"TAN", 0, 1, 1, BuiltinTan, FunctionCategoryMathematics,
     "求正切值。\n用法：TAN(X)\n参数：X为变量或常数（弧度）。"},
    {"TIME", 0, 0, 0, BuiltinTime, FunctionCategoryTime,
     "求当前周期的时间。\n用法：TIME\n参数：无。\n说明：格式为HHMMSS，例如10点5分将返回100500。"},
    {"TIME0", 0, 0, 0, BuiltinTime0, FunctionCategoryTime,
     "求当前周期的时间秒数。\n用法：TIME0\n参数：无。\n说明：返回从0点开始的秒数。"},
    {"TIMETOT0", 0, 1, 1, BuiltinTimeToT0, FunctionCategoryTime,
     "将时间转换为秒数。\n用法：TIMETOT0(X)\n参数：X为HHMMSS格式的时间。\n说明：返回从0点开始的秒数，例如TIMETOT0(235959)返回86399。"},
    {"V", 0, 0, 0, BuiltinVol, FunctionCategoryQuotes,
     "取得该周期成交量。\n用法：V\n参数：无。\n说明：与VOL相同。"},
    {"VALUEWHEN", 0, 2, 2, BuiltinValueWhen, FunctionCategoryLogic,
     "条件跟随。\n用法：VALUEWHEN(X,A)\n参数：X为条件，A为变量。\n"
     "说明：X成立时返回A的当前值，否则返回上一次X成立时A的值。"},
    {"VAR", 0, 2, 2, BuiltinVar, FunctionCategoryStatistics,
     "求估算方差。\n用法：VAR(X,N)\n参数：X为变量，N为常数（建议小于8192，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的估算方差。"},
    {"VARP", 0, 2, 2, BuiltinVarp, FunctionCategoryStatistics,
     "求总体方差。\n用法：VARP(X,N)\n参数：X为变量，N为常数（建议小于8192，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的总体方差。"},
    {"VOL", 0, 0, 0, BuiltinVol, FunctionCategoryQuotes,
     "取得该周期成交量。\n用法：VOL\n参数：无。\n说明：与V相同。"},
    {"WEEKDAY", 0, 0, 0, BuiltinWeekday, FunctionCategoryTime,
     "求当前周期是星期几。\n用法：WEEKDAY\n参数：无。\n说明：返回0至6，0为星期日。"},
    {"WMA", 0, 2, 2, BuiltinWma, FunctionCategoryReference,
     "求加权移动平均。\n用法：WMA(X,N)\n参数：X为变量，N为常数（建议小于1024，否则将计算缓慢）。\n"
     "说明：计算X最近N周期的加权移动平均，越近的周期权重越大。"},
    {"YEAR", 0, 0, 0, BuiltinYear, FunctionCategoryTime,
     "求当前周期的年份。\n用法：YEAR\n参数：无。"},
    {"ZIG", 3, 2, 2, BuiltinZig, FunctionCategoryStatistics,
     "之字转向。注意：此函数为未来函数。\n用法：ZIG(K,N)\n参数：K、N为常数。\n"
     "说明：当价格变化量超过N%时转向。K取值：0-开盘价；1-最高价；2-最低价；3-收盘价；4-低点采用最低价，高点采用最高价。"},
};

// Orders two NUL-terminated strings byte by byte with ASCII case ignored, giving -1, 0 or 1. The
// table must be sorted by exactly this order, since Lookup decides with it which half to drop.
// Neither pointer may be null.
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Going through unsigned char makes the order the same whether plain char is signed or not.
    // Bytes from 0x80 up, as in UTF-8 Chinese text, then sort after every ASCII letter.
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    // Lower-case letters lie 32 above the upper-case ones, so 'm' (109) becomes 'M' (77); other
    // bytes stay as they are, whatever the locale. Folding upwards also places '_' (95) after the
    // letters, which decides where a record such as SAR_ZENTRIK may stand among its neighbours.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    // Equal bytes keep the loop going unless they are the NUL that ends both strings together. A
    // name that is the beginning of another differs at its own NUL: C against CEILING compares 0
    // with 'E' and gives -1. Neither pointer therefore moves past its terminator.
    if (x != y || x == 0) return x < y ? -1 : x > y ? 1 : 0;
  }
}

// Binary search; names outside the first and last record are unknown at once, so the
// neighbours tested inside the loop always exist.
const BuiltinFunctionRecord* Lookup(const char* name) {
  // The count in the header must match the records written in the table. Too many do not compile,
  // but with too few the array ends in zeroed records whose empty name would become the upper
  // bound, and the range test below would then turn every name away.
  constexpr int kLast = kBuiltinFunctionCount - 1;
  // Names before ABS or after ZIG leave here, among them the empty string and a longer name such
  // as ZIGX. For the rest, a record before the name and one after it, or the name itself, are
  // known to be in the table.
  if (CompareNoCase(name, kTable[0].Name) < 0 || CompareNoCase(name, kTable[kLast].Name) > 0) return nullptr;
  int lo = 0;
  int hi = kLast;
  while (lo <= hi) {
    // With 93 records the first probe is 0 + 92 / 2 = 46, ISSTOCK. Looking up MA goes on through
    // 69 (SAR_ZENTRIK), 57 (MINUTE) and 51 (LOG) and finds it at 54, the fifth probe.
    const int mid = lo + (hi - lo) / 2;
    // The record is the left operand, so a negative result means that the name lies further down
    // the table, and a positive one that it lies further up.
    const int c = CompareNoCase(kTable[mid].Name, name);
    if (c == 0) return &kTable[mid];
    if (c < 0) {
      // If this record is before the name and the next one after it, the name falls into the gap
      // and cannot be present. IST ends at the first probe this way, as it sorts between ISSTOCK
      // and ISUP.
      if (mid < kLast && CompareNoCase(kTable[mid + 1].Name, name) > 0) return nullptr;
      lo = mid + 1;
    } else {
      // The mirror case: the previous record is already before the name. ISO ends here at the
      // first probe, because it sorts after ISLASTPERIOD (45) and before ISSTOCK (46).
      if (mid > 0 && CompareNoCase(kTable[mid - 1].Name, name) < 0) return nullptr;
      hi = mid - 1;
    }
  }
  // In a sorted table an absent name is caught by the range test or by one of the neighbour tests,
  // so the loop is not expected to run out; this return covers that path all the same.
  return nullptr;
}

// Lets a name be looked up in place within a longer text, for instance the first 2 characters of
// "MA(CLOSE,5)". The result points into the table and not into the local copy, so it stays valid
// after the return.
const BuiltinFunctionRecord* LookupN(const char* text, std::size_t length) {
  // Fifteen characters and a NUL fill a record's Name of 16 bytes, so a longer text cannot match.
  // The test also keeps the copy and its terminator inside the buffer below, and has to come
  // before both.
  if (!text || length > 15) return nullptr;
  char name[16];
  std::memcpy(name, text, length);
  // Lookup reads up to a NUL, which the source text need not have at this place. With length 0 the
  // buffer becomes an empty string, which sorts before ABS and is reported as unknown.
  name[length] = 0;
  return Lookup(name);
}

}  // namespace

// Uses the category code directly as an index. The result is a string literal in every case, so
// callers need neither test for null nor free it.
const char* FunctionCategoryName(std::uint8_t category) {
  // The positions must follow the FunctionCategory values: 1 is 行情, 3 is 数学 and 10 is 其它. Entry 0
  // is a filler, as the codes begin at 1. A new category needs its name at the matching place
  // here.
  static constexpr const char* kNames[] = {"",     "行情", "算术", "数学",   "绘图", "时间",
                                           "逻辑", "统计", "引用", "运算符", "其它"};
  // The bound is taken from the array itself, so it grows with the list. With 11 entries, code 10
  // is the last one that has a name and 11 gives the empty string.
  return category < std::size(kNames) ? kNames[category] : "";
}

// The upper limit for a walk with BuiltinFunctionAt, which runs from 0 to one less than this
// value. Such a walk meets the records in name order, not grouped by category.
int BuiltinFunctionCount() { return kBuiltinFunctionCount; }

// Reads by position for callers that list the functions. A position is no lasting identity of a
// function, because a record inserted in name order shifts all those after it; the name is the
// stable handle.
bool BuiltinFunctionAt(int i, BuiltinFunctionRecord& out) {
  if (i < 0 || i >= kBuiltinFunctionCount) return false;
  // The copy is shallow: Name is duplicated, while HelpText still points to the table's literal.
  // The caller must not free it and may keep it as long as the program runs.
  out = kTable[i];
  return true;
}

// Takes a null name as unknown, testing it here because Lookup and CompareNoCase read through the
// pointer at once.
bool FindBuiltinFunction(const char* name, BuiltinFunctionRecord& out) {
  const BuiltinFunctionRecord* r = name ? Lookup(name) : nullptr;
  // The record is written on a hit only, so after a false result the caller's record still holds
  // what it held before.
  if (r) out = *r;
  return r != nullptr;
}

// For text without a terminator of its own. Null text and a length of 0 or above 15 all end as
// false, since LookupN gives no record for them.
bool FindBuiltinFunction(const char* text, std::size_t length, BuiltinFunctionRecord& out) {
  const BuiltinFunctionRecord* r = LookupN(text, length);
  if (r) out = *r;
  return r != nullptr;
}

// Skips the copy of the record for callers that need just the routine. The argument limits are not
// checked here; they come with the full record from FindBuiltinFunction.
BuiltinImpl FindBuiltinImpl(const char* name) {
  const BuiltinFunctionRecord* r = name ? Lookup(name) : nullptr;
  return r ? r->Impl : nullptr;
}

// A null result does not tell an unknown name from a record without a routine. A caller that has
// to report the two differently should use FindBuiltinFunction and look at Impl itself.
BuiltinImpl FindBuiltinImpl(const char* text, std::size_t length) {
  const BuiltinFunctionRecord* r = LookupN(text, length);
  return r ? r->Impl : nullptr;
}

}  // namespace zenterm
