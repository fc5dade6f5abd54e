/*
 * Scrolls a text by rotating it: each timer tick moves the first character to the end and stores
 * the result as the new caption. Caption() therefore returns the text as currently rotated, and an
 * empty label holds the key help as its caption after one tick.
 */
#include "onlinetrade/widgets/move_label.h"

#include "platform/gdi.h"
#include "platform/text.h"

namespace deltrex {

namespace {

constexpr char kKeyHelp[] = "F1帮助 F2行情盘口 F5刷新 Del撤单 =撤单改价 ";

}  // namespace

TMoveLabel::TMoveLabel(QWidget* parent) : QLabel(parent) {
  plat::LOGFONT lf;
  lf.lfFaceName = "宋体";
  lf.lfHeight = -12;   // 9 points at 96 dpi
  plat::HFONT font = plat::CreateFontIndirect(lf);
  std::string family = plat::FontFamilyOf(font);
  plat::DeleteObject(font);
  QFont f(QString::fromStdString(family));
  f.setPointSize(9);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(p);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void TMoveLabel::SetCaption(std::string_view gbk) {
  caption_ = std::string(gbk);
  setText(QString::fromStdString(plat::GbkToUtf8(caption_)));
}

void TMoveLabel::StartScroll() {
  timer_.start(Interval);
}

void TMoveLabel::StopScroll() { timer_.stop(); }

void TMoveLabel::Tick() {
  std::string text = caption_.empty() ? plat::Utf8ToGbk(kKeyHelp) : caption_;
  // A GBK lead byte is 0x80 or above, so "中A" moves two bytes and "A中" one.
  std::size_t n = static_cast<unsigned char>(text[0]) >= 0x80 ? 2 : 1;
  n = std::min(n, text.size());
  SetCaption(text.substr(n) + text.substr(0, n));
}

}  // namespace deltrex
