/*
 * Runs print jobs on one QPrinter, giving each job its own QPainter and a device context built on
 * it. BeginDoc creates the pair, NewPage moves on and counts, and EndDoc or Abort takes the pair
 * down through Impl::Finish. A non-null painter is the one sign of a running job, so BeginDoc
 * refuses while it is set and the other job calls do nothing without it.
 */
#include "platform/printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/files.h"
#include "platform/gdi_internal.h"

namespace plat {

struct Printer::Impl {
  QPrinter printer{QPrinter::HighResolution};
  std::unique_ptr<QPainter> painter;
  HDC dc = nullptr;
  int page = 0;
  int copies = 1;

  // The DC was built on the painter, so it goes first; ending the painter then closes the
  // document. Page 0 and a null DC are what callers see between jobs.
  void Finish() {
    if (dc) DeleteDC(dc);
    dc = nullptr;
    if (painter && painter->isActive()) painter->end();
    painter.reset();
    page = 0;
  }
};

Printer::Printer() : impl_(new Impl) {
  // A laser printer's units: what the programs' printing code measures its margins in.
  impl_->printer.setResolution(600);
  impl_->printer.setFullPage(false);
}

// A job still open here is aborted, not completed.
Printer::~Printer() {
  if (impl_->painter) Abort();
}

std::vector<std::string> Printer::PrinterNames() {
  std::vector<std::string> out;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
  return out;
}

std::string Printer::PrinterName() const { return impl_->printer.printerName().toStdString(); }

bool Printer::SetPrinterName(std::string_view name) {
  QString n = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
  if (!QPrinterInfo::availablePrinterNames().contains(n)) return false;
  impl_->printer.setOutputFileName({});
  impl_->printer.setOutputFormat(QPrinter::NativeFormat);
  impl_->printer.setPrinterName(n);
  return true;
}

void Printer::SetOutputFile(std::string_view path) {
  QString p = QString::fromUtf8(path.data(), static_cast<int>(path.size()));
  // The format is set by hand because Qt picks PDF by itself only for names ending in .pdf.
  impl_->printer.setOutputFormat(p.isEmpty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
  impl_->printer.setOutputFileName(p);
}

std::string Printer::OutputFile() const { return impl_->printer.outputFileName().toStdString(); }

void Printer::SetOrientation(Orientation o) {
  impl_->printer.setPageOrientation(o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

Printer::Orientation Printer::GetOrientation() const {
  return impl_->printer.pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                             : Orientation::Portrait;
}

void Printer::SetTitle(std::string_view title) {
  impl_->printer.setDocName(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
}

void Printer::SetCopies(int copies) {
  impl_->copies = std::max(copies, 1);
  impl_->printer.setCopyCount(impl_->copies);
}

int Printer::Copies() const { return impl_->printer.copyCount(); }

int Printer::Resolution() const { return impl_->printer.resolution(); }

int Printer::PageWidth() const { return static_cast<int>(impl_->printer.pageRect(QPrinter::DevicePixel).width()); }
int Printer::PageHeight() const { return static_cast<int>(impl_->printer.pageRect(QPrinter::DevicePixel).height()); }

bool Printer::BeginDoc() {
  if (impl_->painter) return false;
  impl_->painter = std::make_unique<QPainter>();
  if (!impl_->painter->begin(&impl_->printer)) {
    // Left in place, the unused painter would make Printing() answer true and block later jobs.
    impl_->painter.reset();
    return false;
  }
  impl_->page = 1;
  impl_->dc = gdi::CreatePrinterDC(impl_->painter.get(), &impl_->printer, Resolution());
  QRectF paper = impl_->printer.paperRect(QPrinter::DevicePixel);
  QRectF page = impl_->printer.pageRect(QPrinter::DevicePixel);
  DeviceContext* dc = gdi::Of(impl_->dc);
  dc->printerPaper = paper.size().toSize();
  // How far the printable area lies inside the paper: a half-inch margin at 600 units per inch
  // gives 300.
  dc->printerOffset = (page.topLeft() - paper.topLeft()).toPoint();
  return true;
}

bool Printer::NewPage() {
  if (!impl_->painter) return false;
  if (!impl_->printer.newPage()) return false;
  ++impl_->page;
  if (DeviceContext* dc = gdi::Of(impl_->dc)) dc->StateChanged();
  return true;
}

bool Printer::EndDoc() {
  if (!impl_->painter) return false;
  impl_->Finish();
  return true;
}

void Printer::Abort() {
  if (!impl_->painter) return;
  // Must precede Finish, where ending the painter would complete the job as if it were whole.
  impl_->printer.abort();
  impl_->Finish();
  std::string file = OutputFile();
  if (!file.empty()) RemoveFile(file);   // half a document is no document
}

bool Printer::Printing() const { return impl_->painter != nullptr; }
int Printer::PageNumber() const { return impl_->page; }
HDC Printer::Canvas() { return impl_->dc; }
QPrinter* Printer::qprinter() { return &impl_->printer; }

Printer& GlobalPrinter() {
  // Not deleted at exit, so no QPrinter is torn down during static destruction, when the
  // application object may be gone; a job open at exit is therefore not aborted by ~Printer.
  static Printer* p = new Printer;   // lives as long as the program, as VCL's printer does
  return *p;
}

}  // namespace plat
