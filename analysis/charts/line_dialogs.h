// The two dialogs of the self-drawn lines: TTextLineDlg ("请输入文字") asks for the text and font
// of a new text note; TLinePropertyDlg ("自画线属性") shows and edits the time and price of a line's
// ends and its colour. Both are made per use and run modally by their caller. GUI thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string_view>

#include "analysis/charts/line_object.h"

class QLabel;

namespace zenterm {

class TXPButton;
class TXPEdit;
class TXPDateTimePicker;

// The size of a note's text as drawn with its font (height, style bits 1 bold, 2 italic,
// 4 underline, 8 strikeout, face); italic text is |height| / 2 wider.
plat::SIZE MeasureLineText(std::string_view text, std::int32_t height, std::uint32_t style, std::string_view face);
// The default colour of a note: black on a bright background, white on a dark one.
plat::COLORREF DefaultTextColor(const UtilSettings& theme);

class TTextLineDlg : public QDialog {
 public:
  // Sets the note's defaults (height 15, no style, "Tahoma", black or white by the background);
  // the line must outlive the dialog.
  TTextLineDlg(QWidget* owner, TLine& line);
  ~TTextLineDlg() override;

  // "确定": the text into the note with its measured size; an empty text ends with Cancel.
  void Button1Click();
  // "字体(&F)": the font dialog sets the note's height, style, colour and face.
  void Button3Click();

  TXPEdit* Edit1;
  TXPButton* Button1;   // "确定"
  TXPButton* Button2;   // "取消"
  TXPButton* Button3;   // "字体(&F)"

 private:
  TLine& line_;
  plat::LOGFONT fontDialogFont_;   // the font dialog's own font, kept between its uses
};

class TLinePropertyDlg : public QDialog {
 public:
  TLinePropertyDlg(QWidget* owner, const TLine& line);
  ~TLinePropertyDlg() override;

  // "颜色": the colour dialog on the chosen colour.
  void XPButton1Click();
  // "确定": the ends' prices and times from the fields; the dialog ends with OK.
  void XPButton2Click();

  std::uint16_t LineType = 0;
  int EndpointCount = 1;
  LinePoint Anchor0;
  LinePoint Anchor1;
  plat::COLORREF ChosenColor = 0;

  QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
  TXPDateTimePicker* DateTimePicker1;   // date of end 1, "YYYY-MM-DD"
  TXPEdit* DateTimePicker2;             // time of end 1, "HH:MM"
  TXPEdit* Edit1;
  QWidget* Panel1;
  TXPDateTimePicker* DateTimePicker3;
  TXPEdit* DateTimePicker4;
  TXPEdit* Edit2;
  QWidget* Panel2;
  TXPButton* XPButton1;   // "颜色"
  TXPButton* XPButton2;   // "确定"
  TXPButton* XPButton3;   // "取消"
};

}  // namespace zenterm
