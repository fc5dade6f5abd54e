/*
 * Prints a two-page document to a PDF in a temporary folder and inspects the result, then checks
 * aborting a job and the print dialog. The first test follows one job in order: output file and
 * title, BeginDoc, drawing on the device context from Canvas, NewPage, EndDoc; then Count searches
 * the finished bytes for page, image and font objects. The second aborts a started job, then lets
 * a responder answer PrintDialog, whose changes must show in the same Printer.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;

// Latin-1 turns each byte into one character, so binary PDF data can be searched without decoding
// errors. Matches do not overlap.
int Count(const QByteArray& bytes, const QRegularExpression& re) {
  int n = 0;
  auto it = re.globalMatch(QString::fromLatin1(bytes));
  while (it.hasNext()) {
    it.next();
    ++n;
  }
  return n;
}

TEST(Printing, WritesThePagesDrawnOnTheCanvasToPdf) {
  plat::testing::TempDir dir;
  Printer printer;
  printer.SetOutputFile(dir / "report.pdf");
  printer.SetTitle("成交报表");
  ASSERT_TRUE(printer.BeginDoc());
  EXPECT_FALSE(printer.BeginDoc());
  HDC dc = printer.Canvas();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), printer.PageWidth());
  EXPECT_GT(printer.PageWidth(), 4000);   // A4 or Letter at 600 per inch
  EXPECT_GT(GetDeviceCaps(dc, PHYSICALWIDTH), printer.PageWidth());

  // The reports' font: 宋体 of 9 points in printer units.
  HFONT font = CreateFont(-9 * 600 / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, tm);
  // -9 * 600 is -5400, and divided by 72 gives exactly -75, so the font asked for above is 75
  // units high.
  EXPECT_EQ(tm.tmHeight, 75);
  TextOut(dc, 200, 200, "(C) 2024 成交报表");
  MoveToEx(dc, 200, 300, nullptr);
  LineTo(dc, 2000, 300);
  Rectangle(dc, 199, 399, 1202, 902);

  // A window image stretched onto the page, as list views print themselves.
  plat::testing::Canvas shot(40, 20, RGB(0, 0, 0));
  EXPECT_TRUE(StretchBlt(dc, 200, 400, 1000, 500, shot.dc, 0, 0, 40, 20, SRCCOPY));
  EXPECT_EQ(printer.PageNumber(), 1);
  ASSERT_TRUE(printer.NewPage());
  TextOut(dc, 200, 200, "第二页");
  // The old font goes back while the context still exists: EndDoc ends it, and a font should not
  // be deleted while selected.
  SelectObject(dc, oldFont);
  ASSERT_TRUE(printer.EndDoc());
  EXPECT_EQ(printer.Canvas(), nullptr);
  DeleteObject(font);

  auto bytes = ReadFileBytes(dir / "report.pdf");
  ASSERT_TRUE(bytes);
  QByteArray pdf(bytes->data(), static_cast<qsizetype>(bytes->size()));
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  // The [^s] keeps the /Pages tree node out of the count, leaving the first page and the one from
  // NewPage.
  EXPECT_EQ(Count(pdf, QRegularExpression("/Type\\s*/Page[^s]")), 2);
  EXPECT_GE(Count(pdf, QRegularExpression("/Subtype\\s*/Image")), 1);
  EXPECT_GE(Count(pdf, QRegularExpression("/FontFile")), 1);   // the text's glyphs are in it
}

TEST(Printing, AbortLeavesNoFileAndTheDialogIsAnswerable) {
  plat::testing::TempDir dir;
  Printer printer;
  printer.SetOutputFile(dir / "cut.pdf");
  ASSERT_TRUE(printer.BeginDoc());
  TextOut(printer.Canvas(), 10, 10, "x");
  printer.Abort();
  EXPECT_FALSE(printer.Printing());
  EXPECT_FALSE(FileExists(dir / "cut.pdf"));

  // Captured by reference, so setting it later turns the same responder from accepting to
  // refusing.
  bool cancel = false;
  plat::testing::Scoped<CommonDialogResponder> answer(SetCommonDialogResponder, [&](CommonDialogRequest& r) {
    if (cancel || r.kind != CommonDialogRequest::Kind::Print) return false;
    r.printer->SetOutputFile(dir / "chosen.pdf");
    r.printer->SetCopies(2);
    return true;
  });
  ASSERT_TRUE(PrintDialog(0, printer));
  EXPECT_EQ(printer.OutputFile(), dir / "chosen.pdf");
  EXPECT_EQ(printer.Copies(), 2);
  cancel = true;
  EXPECT_FALSE(PrintDialog(0, printer));
}

}  // namespace
