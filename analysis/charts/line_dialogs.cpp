/*
 * Lets the user fill in a new text note and edit the ends and colour of an existing line; each
 * button handler does its work before done() closes the dialog. TTextLineDlg writes straight into
 * the caller's TLine, starting with defaults set in its constructor. TLinePropertyDlg takes a
 * const line, edits copies of its ends and leaves the results in its public fields. Small helpers
 * turn times and prices into text and back, while MeasureLineText and DefaultTextColor supply a
 * note's size and first colour.
 */
#include "analysis/charts/line_dialogs.h"

#include <QFrame>
#include <QLabel>
#include <initializer_list>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/packed_time.h"
#include "analysis/formula/dialogs/formula_dialog_util.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/form_helpers.h"
#include "platform/dialogs.h"
#include "platform/gdi_handles.h"
#include "platform/modal_form.h"

namespace zenterm {

namespace {

// Copies text into a zero-terminated field of size bytes, cut at a character boundary.
void CopyField(char* field, std::size_t size, std::string_view text) {
  // One byte is kept for the final zero, so size must be at least 1. When the cut would fall
  // inside a UTF-8 sequence, the loop steps back to its lead byte: eleven 3-byte characters for a
  // 32-byte field start at n = 31, a continuation byte, and end at 30, so ten whole characters are
  // copied.
  std::size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

plat::GdiHandle<plat::HFONT> NoteFont(std::int32_t height, std::uint32_t style, std::string_view face) {
  return plat::GdiHandle<plat::HFONT>(plat::CreateFont(height, 0, 0, 0, (style & 1) ? plat::FW_BOLD : plat::FW_NORMAL,
                                                       (style & 2) != 0, (style & 4) != 0, (style & 8) != 0,
                                                       plat::DEFAULT_CHARSET, 0, 0, 0, plat::FF_SWISS, face));
}

std::string DateText(PackedTime t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", PackedYear(t), PackedMonth(t), PackedDay(t));
  return text;
}

std::string TimeText(PackedTime t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u", PackedHour(t), PackedMinute(t));
  return text;
}

// From 1 upward, seven decimals are finer than a float's own steps (about 0.00000012 between 1 and
// 2), so a price the user leaves alone reads back as the same float.
std::string PriceText(float price) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7f", static_cast<double>(price));
  return text;
}

// The end's time from its date and time texts; a date that is no calendar date keeps the old time.
PackedTime ReadEndTime(const std::string& date, const std::string& time, PackedTime old) {
  unsigned y = 0, m = 0, d = 0, hh = 0, mm = 0;
  if (std::sscanf(date.c_str(), "%u-%u-%u", &y, &m, &d) != 3) return old;
  // A half-read time such as "9" has already set hh, so both parts are cleared and the end falls
  // on midnight of its date.
  if (std::sscanf(time.c_str(), "%u:%u", &hh, &mm) != 2) hh = mm = 0;
  // The month is tested before DaysInMonth receives it. One part out of range rejects date and
  // time together: "2023-02-29" or an hour of 24 gives back the old time.
  if (y > 4095 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || hh > 23 || mm > 59) return old;
  return MakePackedTime(y, m, d, hh, mm);
}

}  // namespace

plat::SIZE MeasureLineText(std::string_view text, std::int32_t height, std::uint32_t style, std::string_view face) {
  plat::GdiHandle<plat::HDC> dc(plat::CreateCompatibleDC(nullptr));
  auto font = NoteFont(height, style, face);
  plat::SIZE size{};
  {
    plat::DcSaver saved(dc.get(), font.get());
    plat::GetTextExtentPoint32(dc.get(), text, size);
  }
  // The height may be negative, as the font dialog's usually is, so its absolute value counts: -12
  // adds 6 pixels, 15 adds 7.
  if (style & 2) size.cx += std::abs(height) / 2;
  return size;
}

plat::COLORREF DefaultTextColor(const UtilSettings& theme) {
  plat::COLORREF b = ThemeColor(theme, colour::kBackground);
  // The weights add up to 1000, so luma runs from 0 to 255000 and the switch lies at middle grey:
  // grey 128 gives 128000 and black text, grey 127 gives 127000 and white text.
  int luma = plat::GetRValue(b) * 299 + plat::GetGValue(b) * 587 + plat::GetBValue(b) * 114;
  return luma > 127999 ? plat::RGB(0, 0, 0) : plat::RGB(255, 255, 255);
}

// ---- TTextLineDlg

TTextLineDlg::TTextLineDlg(QWidget* owner, TLine& line) : QDialog(owner), line_(line) {
  setObjectName("TextLineDlg");
  setWindowTitle(Q("请输入文字"));
  SetDialogBorder(*this);
  setFixedSize(293, 82);
  Edit1 = MakeEdit(this, 8, 12, 277, 21);
  Button3 = MakeButton(this, "字体(&F)", 8, 48, 75, 25, [this] { Button3Click(); });
  Button1 = MakeButton(this, "确定", 130, 48, 75, 25, [this] { Button1Click(); });
  Button1->SetDefault(true);
  Button2 = MakeButton(this, "取消", 210, 48, 75, 25, [this] { done(plat::mrCancel); });
  Button2->SetCancel(true);
  SetFormFont(*this, "宋体", 12);
  CentreOnScreen(*this);
  // GDI takes a negative height as character height and a positive one as cell height, so this -12
  // and the note's 15 below are measured differently.
  fontDialogFont_.lfHeight = -12;
  fontDialogFont_.lfFaceName = "Tahoma";
  // Every new note starts from the same defaults, whatever the last one chose.
  line_.FontHeight = 15;
  line_.FontStyle = 0;
  CopyField(line_.FontName, sizeof line_.FontName, "Tahoma");
  line_.Color = DefaultTextColor(line_.Theme());
}

TTextLineDlg::~TTextLineDlg() = default;

void TTextLineDlg::Button1Click() {
  std::string text = Edit1->Text();
  // The field is filled first because the test for emptiness and the measuring must both see the
  // text as stored, cut to at most 255 bytes.
  CopyField(line_.Text, sizeof line_.Text, text);
  if (line_.Text[0] == '\0') {
    done(plat::mrCancel);
    return;
  }
  plat::SIZE size = MeasureLineText(line_.Text, line_.FontHeight, line_.FontStyle, line_.FontName);
  line_.TextWidth = size.cx;
  line_.TextHeight = size.cy;
  done(plat::mrOk);
}

void TTextLineDlg::Button3Click() {
  plat::CHOOSEFONT cf;
  cf.hwndOwner = FormHandle(this);
  cf.lf = fontDialogFont_;
  cf.rgbColors = line_.Color;
  // CF_INITTOLOGFONTSTRUCT opens the dialog on lf, the last font accepted here, and CF_EFFECTS
  // adds underline, strikeout and colour. A cancelled dialog leaves the note as it was.
  cf.flags = plat::CF_SCREENFONTS | plat::CF_EFFECTS | plat::CF_INITTOLOGFONTSTRUCT;
  if (!plat::ChooseFont(cf)) return;
  fontDialogFont_ = cf.lf;
  line_.FontHeight = cf.lf.lfHeight;
  // Weights below 700, semi-bold included, count as normal. A bold underlined font gives 1 | 4 =
  // 5, the bits that NoteFont takes apart again.
  line_.FontStyle = (cf.lf.lfWeight >= plat::FW_BOLD ? 1u : 0u) | (cf.lf.lfItalic ? 2u : 0u) |
                    (cf.lf.lfUnderline ? 4u : 0u) | (cf.lf.lfStrikeOut ? 8u : 0u);
  line_.Color = cf.rgbColors & 0xFFFFFF;
  CopyField(line_.FontName, sizeof line_.FontName, cf.lf.lfFaceName);
}

// ---- TLinePropertyDlg

TLinePropertyDlg::TLinePropertyDlg(QWidget* owner, const TLine& line) : QDialog(owner) {
  setObjectName("LinePropertyDlg");
  setWindowTitle(Q("自画线属性"));
  SetDialogBorder(*this);
  setFixedSize(251, 200);
  auto rule = [this](int y) {
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    panel->setGeometry(8, y, 235, 2);
    return panel;
  };
  auto dateBox = [this](int y) {
    auto* picker = new TXPDateTimePicker(this);
    picker->SetBounds(44, y, 104, 21);
    picker->CreateHandle();   // its edit, which holds the text, comes with the window
    return picker;
  };
  Label2 = MakeLabel(this, "端点①坐标", 8, 8, 120, 16);
  Label3 = MakeLabel(this, "时间:", 8, 30, 34, 16);
  DateTimePicker1 = dateBox(27);
  DateTimePicker2 = MakeEdit(this, 152, 27, 56, 21, 5);
  Label4 = MakeLabel(this, "价格:", 8, 56, 34, 16);
  Edit1 = MakeEdit(this, 44, 53, 164, 21);
  Panel1 = rule(80);
  Label5 = MakeLabel(this, "端点②坐标", 8, 88, 120, 16);
  Label6 = MakeLabel(this, "时间:", 8, 110, 34, 16);
  DateTimePicker3 = dateBox(107);
  DateTimePicker4 = MakeEdit(this, 152, 107, 56, 21, 5);
  Label7 = MakeLabel(this, "价格:", 8, 136, 34, 16);
  Edit2 = MakeEdit(this, 44, 133, 164, 21);
  Panel2 = rule(160);
  XPButton1 = MakeButton(this, "颜色", 8, 168, 60, 25, [this] { XPButton1Click(); });
  XPButton2 = MakeButton(this, "确定", 100, 168, 68, 25, [this] { XPButton2Click(); });
  XPButton2->SetDefault(true);
  XPButton3 = MakeButton(this, "取消", 176, 168, 68, 25, [this] { done(plat::mrCancel); });
  XPButton3->SetCancel(true);
  SetFormFont(*this, "Tahoma", 12);

  LineType = line.Type;
  EndpointCount = 1;
  Anchor0 = line.Anchors[0];
  DateTimePicker1->SetText(DateText(Anchor0.time));
  DateTimePicker2->SetText(TimeText(Anchor0.time));
  Edit1->SetText(PriceText(Anchor0.price));
  // With a single anchor the second end's fields are hidden, the buttons move from 168 up to 92
  // and the window shrinks from 200 to 158. EndpointCount stays 1, which keeps XPButton2Click away
  // from the hidden fields.
  if (line.AnchorCount < 2) {
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Label6, Label7, Panel2, DateTimePicker3,
                                                      DateTimePicker4, Edit2}) {
      w->hide();
    }
    for (TXPButton* b : {XPButton1, XPButton2, XPButton3}) b->SetBounds(b->Left(), 92, b->Width(), b->Height());
    setFixedSize(251, 158);
  } else {
    EndpointCount = 2;
    Anchor1 = line.Anchors[1];
    DateTimePicker3->SetText(DateText(Anchor1.time));
    DateTimePicker4->SetText(TimeText(Anchor1.time));
    Edit2->SetText(PriceText(Anchor1.price));
  }
  ChosenColor = line.Color;
  CentreOnScreen(*this);
}

TLinePropertyDlg::~TLinePropertyDlg() = default;

void TLinePropertyDlg::XPButton1Click() {
  plat::CHOOSECOLOR cc;
  cc.hwndOwner = FormHandle(this);
  cc.rgbResult = ChosenColor;
  cc.flags = plat::CC_RGBINIT;
  if (plat::ChooseColor(cc)) ChosenColor = cc.rgbResult & 0xFFFFFF;
}

void TLinePropertyDlg::XPButton2Click() {
  // A price that is not a number reads as 0, as the line's users expect of this box.
  Anchor0.price = static_cast<float>(std::atof(Edit1->Text().c_str()));
  // The old time goes in as the fallback, so an unusable date leaves this end's time alone while
  // its new price is still taken and the dialog still ends with OK.
  Anchor0.time = ReadEndTime(DateTimePicker1->Text(), DateTimePicker2->Text(), Anchor0.time);
  if (EndpointCount == 2) {
    Anchor1.price = static_cast<float>(std::atof(Edit2->Text().c_str()));
    Anchor1.time = ReadEndTime(DateTimePicker3->Text(), DateTimePicker4->Text(), Anchor1.time);
  }
  done(plat::mrOk);
}

}  // namespace zenterm
