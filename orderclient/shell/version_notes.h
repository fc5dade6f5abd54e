// The version notes window ("版本信息"): the release notes with the lines added since they were
// last shown in blue; Version.cv of the data folder remembers how many lines there were.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

namespace corvord {

struct VersionNotes {
  std::string caption;
  std::vector<std::string> lines;   // empty with `missing`
  bool missing = false;             // no notes file: the text box shows the apology
  int blueFirst = 2;                // index of the first blue line
  int blueCount = 0;
};

inline constexpr char kNoVersionNotes[] = "对不起，在您的计算机上没有找到该软件的版本信息。";

// Loads the notes, puts the running version into the newest heading and works out the blue lines,
// writing LineCount and OldLineCount to Version.cv when the notes grew.
VersionNotes PrepareVersionNotes(const std::string& notesFile, const std::string& versionCv,
                                 const std::string& runningVersion);

// The notes file of the program folder (VersionInfo of section Exterior, default "VerFile.txt").
std::string VersionNotesFile(const std::string& programFolder, const std::string& configIni);

// The window over prepared notes. While it is open, the owner's window coming back from the task
// bar brings it back too; closing it removes that hook.
class VersionNotesWindow : public QDialog {
 public:
  VersionNotesWindow(const VersionNotes& notes, QWidget* parent);
  bool Hooked() const { return hooked_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Unhook();
  QWidget* hooked_ = nullptr;
};

// At start: when the version last announced in Version.cv is not the running one, shows the notes
// and then stores the running version. True when they were shown.
bool AnnounceNewVersion(const std::string& notesFile, const std::string& versionCv,
                        const std::string& runningVersion, QWidget* parent);

void RunVersionNotesWindow(const std::string& notesFile, const std::string& versionCv,
                           const std::string& runningVersion, QWidget* parent);

}  // namespace corvord
