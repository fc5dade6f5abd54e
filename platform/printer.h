// Stands in for the platform's printing: the program's printer (VCL's TPrinter: BeginDoc, NewPage,
// EndDoc, Canvas, page size, printers, orientation), its device context and the print dialog.
//
// The canvas is an ordinary DC in printer units (Resolution() per inch, origin at the printable
// area's top-left). A printer given an output file writes PDF instead of printing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/wintypes.h"

class QPrinter;

namespace plat {

class Printer {
 public:
  enum class Orientation { Portrait, Landscape };

  Printer();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The installed printers; empty when there are none.
  static std::vector<std::string> PrinterNames();
  std::string PrinterName() const;
  bool SetPrinterName(std::string_view name);
  // Pages go to this PDF file ("" to print on the printer again).
  void SetOutputFile(std::string_view path);
  std::string OutputFile() const;
  void SetOrientation(Orientation orientation);
  Orientation GetOrientation() const;
  void SetTitle(std::string_view title);
  void SetCopies(int copies);
  int Copies() const;

  // Printer units per inch.
  int Resolution() const;
  // The printable area in printer units.
  int PageWidth() const;
  int PageHeight() const;

  // A print job: the canvas exists from BeginDoc to EndDoc (or Abort).
  bool BeginDoc();
  bool NewPage();
  bool EndDoc();
  void Abort();
  bool Printing() const;
  int PageNumber() const;   // 1 on the first page
  HDC Canvas();

  QPrinter* qprinter();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program's one printer (VCL's Printer()).
Printer& GlobalPrinter();

// The print dialog for a printer (TPrintDialog.Execute, PrintDlg): true when the user chose to
// print; the printer then carries the choices. Tests answer it with the common dialog responder
// (kind Print).
bool PrintDialog(HWND owner, Printer& printer);

}  // namespace plat
