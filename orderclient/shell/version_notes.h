// The version notes window ("版本信息"): the release notes with the lines added since they were
// last shown in blue; Version.cv of the data folder remembers how many lines there were.
#pragma once

#include <string>
#include <vector>

class QWidget;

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

void RunVersionNotesWindow(const std::string& notesFile, const std::string& versionCv,
                           const std::string& runningVersion, QWidget* parent);

}  // namespace corvord
