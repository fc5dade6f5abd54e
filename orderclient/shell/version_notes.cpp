/*
 * Prepares the release notes and shows them in a modal window, on request or when the running
 * version differs from the one stored in Version.cv. PrepareVersionNotes does the file work and
 * hands a plain VersionNotes to the window, which only displays it. Version.cv carries the state
 * between runs: VersionNumber for the announcement, LineCount and OldLineCount for the blue lines.
 * AnnounceNewVersion stores the version only after the window has closed.
 */
#include "orderclient/shell/version_notes.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "orderclient/share/global.h"
#include "orderclient/shell/user_choice_files.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace corvord {

namespace {

// True for an empty string too. The unsigned char parameter matters because isspace is undefined
// for the negative values that UTF-8 bytes can have as char.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::string VersionNotesFile(const std::string& programFolder, const std::string& configIni) {
  std::string name = plat::IniGetString(configIni, "Exterior", "VersionInfo", "VerFile.txt");
  // Removes whitespace inside the name as well as around it, so a file name containing spaces
  // can't be configured.
  name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); }), name.end());
  return programFolder + name;
}

VersionNotes PrepareVersionNotes(const std::string& notesFile, const std::string& versionCv,
                                 const std::string& running) {
  VersionNotes out;
  const std::string announced = plat::IniGetString(versionCv, "Version", "VersionNumber", "");
  if (!announced.empty() && CompareVersions(running, announced) < 0) {
    out.caption = running + "    您已经安装过更新的版本 - Build" + announced;
  } else {
    out.caption = "版本信息 - Build" + running;
  }
  // Returns before the line counts are touched, so they still hold when the notes file is there
  // again.
  if (!plat::FileExists(plat::MapPath(notesFile))) {
    out.missing = true;
    return out;
  }
  out.lines = ReadListLines(notesFile);
  auto& lines = out.lines;
  // The newest heading is taken to be the first non-blank line after the first blank one. With
  // "Title", "", "[1.0]" and running version 2.0, the third line becomes "[2.0]"; if that line
  // does not begin with '[', the heading is inserted above it. Only the lines in memory change,
  // and this comes before the count so that an inserted heading is included.
  auto empty = std::find_if(lines.begin(), lines.end(), IsBlank);
  if (empty != lines.end()) {
    auto heading = std::find_if(empty, lines.end(), [](const std::string& l) { return !IsBlank(l); });
    if (heading != lines.end()) {
      const std::string head = "[" + running + "]";
      if (!heading->empty() && (*heading)[0] == '[') *heading = head;
      else lines.insert(heading, head);
    }
  }
  const int n = static_cast<int>(lines.size());
  const int lineCount = plat::IniGetInt(versionCv, "Version", "LineCount", 0);
  int base = 0;
  // With 10 lines stored and 14 now, OldLineCount becomes 10, LineCount 14, and four lines are
  // blue. Opening the unchanged notes again takes the 10 from OldLineCount, so the same four stay
  // blue.
  if (lineCount < n) {
    plat::IniWriteInt(versionCv, "Version", "OldLineCount", lineCount);
    plat::IniWriteInt(versionCv, "Version", "LineCount", n);
    base = lineCount;
  } else {
    base = plat::IniGetInt(versionCv, "Version", "OldLineCount", 0);
  }
  // The first two lines are never blue: on a first run with 14 lines the count is cut from 14 to
  // 12. If the notes shrank below the base it is 0. The inner max keeps the upper bound from
  // falling below the lower, which clamp requires.
  out.blueCount = std::clamp(n - base, 0, std::max(0, n - out.blueFirst));
  return out;
}

VersionNotesWindow::VersionNotesWindow(const VersionNotes& notes, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(notes.caption));
  auto* text = new QTextEdit(this);
  text->setObjectName("Memo1");
  text->setReadOnly(true);
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(text);
  lay->addWidget(ok, 0, Qt::AlignRight);
  QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // finished follows every way of closing the dialog, whether by the button, Esc or the title bar.
  QObject::connect(this, &QDialog::finished, this, [this] { Unhook(); });
  if (parent) {
    // The filter goes on the top-level window, since that is the one minimised and restored, not a
    // child widget.
    hooked_ = parent->window();
    hooked_->installEventFilter(this);
  }
  if (notes.missing) {
    text->setPlainText(kNoVersionNotes);
  } else {
    QStringList all;
    for (const std::string& l : notes.lines) all << QString::fromStdString(l);
    text->setPlainText(all.join('\n'));
    QTextCharFormat blue;
    blue.setForeground(Qt::blue);
    // Lines were joined with line feeds, so block number i is line i of the notes.
    for (int i = notes.blueFirst; i < notes.blueFirst + notes.blueCount; ++i) {
      QTextCursor c(text->document()->findBlockByNumber(i));
      c.select(QTextCursor::BlockUnderCursor);
      c.mergeCharFormat(blue);
    }
    // Puts the caret on the third line, or on the last when there are fewer; even an empty
    // document has one block.
    QTextBlock third = text->document()->findBlockByNumber(std::min<int>(2, text->document()->blockCount() - 1));
    QTextCursor caret(third);
    text->setTextCursor(caret);
  }
}

bool VersionNotesWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hooked_ && event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // The event arrives after the change, so the old state comes from the event and the new one
    // from the window.
    if ((change->oldState() & Qt::WindowMinimized) && !(hooked_->windowState() & Qt::WindowMinimized)) {
      show();
      raise();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void VersionNotesWindow::Unhook() {
  if (hooked_) hooked_->removeEventFilter(this);
  hooked_ = nullptr;
}

void RunVersionNotesWindow(const std::string& notesFile, const std::string& versionCv, const std::string& running,
                           QWidget* parent) {
  VersionNotesWindow dlg(PrepareVersionNotes(notesFile, versionCv, running), parent);
  plat::ShowModalForm(dlg);
}

// Compares for equality, so going back to an older version is announced too. The version must be
// stored after the window has run, because PrepareVersionNotes reads the stored one for its
// caption; stored earlier, it would equal the running version and the caption about a newer
// installation could never appear.
bool AnnounceNewVersion(const std::string& notesFile, const std::string& versionCv, const std::string& running,
                        QWidget* parent) {
  if (plat::IniGetString(versionCv, "Version", "VersionNumber", "") == running) return false;
  RunVersionNotesWindow(notesFile, versionCv, running, parent);
  plat::IniWriteString(versionCv, "Version", "VersionNumber", running);
  return true;
}

}  // namespace corvord
