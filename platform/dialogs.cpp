/*
 * Shows the common dialogs for files, colours, fonts, folders and printing with Qt's dialogs. The
 * dialog calls fill a CommonDialogRequest that points at the data to edit and pass it to Run with
 * a function that shows the real dialog. Run moves to the GUI thread if needed and lets an
 * installed responder answer in place of the dialog. Both ways leave their result in the same
 * data, and a false return means nothing was chosen.
 */
#include "platform/dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QTranslator>
#include <cstring>
#include <memory>

#include "platform/gdi_handles.h"
#include "platform/gdi_internal.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/printer.h"
#include "platform/responder.h"

namespace plat {
namespace {

detail::ResponderSlot<CommonDialogResponder>& Responder() {
  static detail::ResponderSlot<CommonDialogResponder> slot;
  return slot;
}

// A string_view need not end in a null, so its length is passed along.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The responder answers when there is one; otherwise the real dialog, on the GUI thread.
bool Run(CommonDialogRequest& req, const std::function<bool()>& show) {
  auto body = [&] {
    ModalScope modal;
    // Asked for before the Chinese texts are loaded, so a request the responder answers does not
    // load them.
    CommonDialogResponder responder = Responder().Get();
    if (responder) return responder(req);
    LoadChineseDialogTexts();
    return show();
  };
  if (IsGuiThread()) return body();
  bool ok = false;
  // ok is written inside the call and read right after it, so the call must wait until body has
  // finished.
  RunOnGuiThread([&] { ok = body(); }, true);
  return ok;
}

// "desc" and "*.a;*.b" become Qt's "desc (*.a *.b)".
QStringList NameFilters(const OPENFILENAME& ofn) {
  QStringList out;
  for (const auto& [desc, patterns] : ofn.filters) {
    QString p = Q(patterns);
    p.replace(';', ' ');
    out << Q(desc) + " (" + p + ")";
  }
  return out;
}

bool FileDialog(OPENFILENAME& ofn, bool save) {
  CommonDialogRequest req;
  req.kind = save ? CommonDialogRequest::Kind::SaveFile : CommonDialogRequest::Kind::OpenFile;
  req.owner = ofn.hwndOwner;
  req.file = &ofn;
  req.title = ofn.title;
  return Run(req, [&] {
    QFileDialog d(WidgetOf(ofn.hwndOwner), Q(ofn.title), Q(ofn.initialDir));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The two flags are opposites: Qt asks before overwriting unless told not to, the caller's
    // flag asks for the question.
    d.setOption(QFileDialog::DontConfirmOverwrite, !(ofn.flags & OFN_OVERWRITEPROMPT));
    QStringList filters = NameFilters(ofn);
    if (!filters.isEmpty()) {
      d.setNameFilters(filters);
      // nFilterIndex counts from 1: with three filters, 2 picks the second, while 0 or 7 falls
      // back to the first.
      int index = static_cast<int>(ofn.nFilterIndex);
      d.selectNameFilter(filters.value(index >= 1 && index <= filters.size() ? index - 1 : 0));
    }
    if (!ofn.defExt.empty()) d.setDefaultSuffix(Q(ofn.defExt));
    if (!ofn.file.empty()) d.selectFile(Q(ofn.file));
    // On cancel the real dialog leaves ofn as the caller filled it.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    ofn.file = d.selectedFiles().first().toStdString();
    if (!filters.isEmpty()) ofn.nFilterIndex = static_cast<DWORD>(filters.indexOf(d.selectedNameFilter()) + 1);
    return true;
  });
}

// Qt's Chinese texts, less the font styles: the font dialog finds a font's style among the names
// the font files give, which are English, and a translated "Bold" would match none of them.
class ChineseDialogTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    // An empty result counts as no translation, so this translator leaves the style names as they
    // are.
    if (context && std::strcmp(context, "QFontDatabase") == 0) return {};
    return QTranslator::translate(context, source, disambiguation, n);
  }
};

}  // namespace

bool LoadChineseDialogTexts() {
  // The QPointer turns null when the application deletes the translator, so a later application
  // loads it anew.
  static QPointer<QTranslator> loaded;
  if (loaded) return true;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !IsGuiThread()) return false;
  auto translator = std::make_unique<ChineseDialogTexts>(app);
  // On failure the unique_ptr deletes the translator and loaded stays null, so the next call tries
  // again.
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  QCoreApplication::installTranslator(translator.get());
  loaded = translator.release();   // the application owns it
  return true;
}

bool GetOpenFileName(OPENFILENAME& ofn) { return FileDialog(ofn, false); }
bool GetSaveFileName(OPENFILENAME& ofn) { return FileDialog(ofn, true); }

bool ChooseColor(CHOOSECOLOR& cc) {
  CommonDialogRequest req;
  req.kind = CommonDialogRequest::Kind::Color;
  req.owner = cc.hwndOwner;
  req.color = &cc;
  return Run(req, [&] {
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
      QColorDialog::setCustomColor(i, gdi::ToQColor(cc.custColors[static_cast<std::size_t>(i)]));
    QColor initial = (cc.flags & CC_RGBINIT) ? gdi::ToQColor(cc.rgbResult) : QColor(Qt::black);
    QColor c = QColorDialog::getColor(initial, WidgetOf(cc.hwndOwner));
    // Done before the cancel check, so custom colours changed in a cancelled dialog are still
    // handed back, while rgbResult stays as it was.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
      cc.custColors[static_cast<std::size_t>(i)] = gdi::FromQColor(QColorDialog::customColor(i).rgb());
    if (!c.isValid()) return false;
    cc.rgbResult = gdi::FromQColor(c.rgb());
    return true;
  });
}

bool ChooseFont(CHOOSEFONT& cf) {
  CommonDialogRequest req;
  req.kind = CommonDialogRequest::Kind::Font;
  req.owner = cf.hwndOwner;
  req.font = &cf;
  return Run(req, [&] {
    QFont initial;
    if (cf.flags & CF_INITTOLOGFONTSTRUCT) {
      GdiHandle f(CreateFontIndirect(cf.lf));
      // Copied into initial because f ends with this block.
      if (const FontObj* font = gdi::Of(f.get())) initial = font->qfont;
      initial.setStyleStrategy(QFont::PreferDefault);
    }
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, initial, WidgetOf(cf.hwndOwner));
    // On cancel getFont returns the initial font, so ok is what tells a choice from a cancel.
    if (!ok) return false;
    // Screen pixels at 96 per inch, as the programs' fonts are measured.
    int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : static_cast<int>(chosen.pointSizeF() * 96.0 / 72.0 + 0.5);
    // A fresh record: fields not set below take LOGFONT's defaults, not the caller's values.
    LOGFONT lf;
    // A negative height asks for the character height, not the cell height. A 12-point choice
    // gives 12 * 96 / 72 = 16 pixels, so -16.
    lf.lfHeight = -pixels;
    lf.lfWeight = static_cast<int>(chosen.weight());
    lf.lfItalic = chosen.italic() ? 1 : 0;
    lf.lfUnderline = chosen.underline() ? 1 : 0;
    lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    // QFont carries no character set, so the caller's is kept.
    lf.lfCharSet = cf.lf.lfCharSet;
    lf.lfFaceName = chosen.family().toStdString();
    cf.lf = lf;
    // In tenths of a point: 16 pixels give 16 * 7.5 = 120, which is 12 points.
    cf.iPointSize = static_cast<int>(pixels * 720.0 / 96.0 + 0.5);
    return true;
  });
}

std::optional<std::string> BrowseForFolder(HWND owner, std::string_view title, std::string_view initialDir) {
  // Starts as initialDir, so a responder that accepts without changing it returns that folder.
  std::string folder(initialDir);
  CommonDialogRequest req;
  req.kind = CommonDialogRequest::Kind::Folder;
  req.owner = owner;
  req.folder = &folder;
  req.title = std::string(title);
  bool ok = Run(req, [&] {
    QString dir = QFileDialog::getExistingDirectory(WidgetOf(owner), Q(title), Q(initialDir));
    if (dir.isEmpty()) return false;
    folder = dir.toStdString();
    return true;
  });
  if (!ok) return std::nullopt;
  return folder;
}

bool PrintDialog(HWND owner, Printer& printer) {
  CommonDialogRequest req;
  req.kind = CommonDialogRequest::Kind::Print;
  req.owner = owner;
  req.printer = &printer;
  return Run(req, [&] {
    // The dialog works on the caller's QPrinter itself, so nothing is copied back afterwards.
    QPrintDialog d(printer.qprinter(), WidgetOf(owner));
    return d.exec() == QDialog::Accepted;
  });
}

// An empty responder brings back the real dialogs, since Run tests it before calling it.
CommonDialogResponder SetCommonDialogResponder(CommonDialogResponder responder) {
  return Responder().Set(std::move(responder));
}

}  // namespace plat
