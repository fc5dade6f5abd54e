// The version notes come up by themselves once per new version, over the logged-in main window.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTextEdit>

#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/shell/version_notes.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace corvord {
namespace {

class VersionAnnounceSim : public testing::MainSessionSim {};

TEST_F(VersionAnnounceSim, NotesShowOnceForANewVersionAndTheVersionIsStored) {
  LogIn();
  OpenMainWindow();
  const std::string cv = dm->DataFolder() + "Version.cv";
  std::vector<std::string> shown;
  auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    shown.push_back(form.windowTitle().toStdString());
    return QDialog::Accepted;
  });
  struct Case {
    const char* stored;   // nullptr: no Version.cv yet
    bool notes;
  };
  for (const Case& c : {Case{nullptr, true}, Case{kProgramVersion, false}, Case{"1.0.0.1", true}}) {
    if (c.stored)
      plat::IniWriteString(cv, "Version", "VersionNumber", c.stored);
    else
      plat::IniDeleteSection(cv, "Version");
    shown.clear();
    EXPECT_EQ(session->AnnounceVersion(), c.notes) << (c.stored ? c.stored : "none");
    EXPECT_EQ(shown.size(), c.notes ? 1u : 0u);
    if (!shown.empty()) EXPECT_NE(shown[0].find(kProgramVersion), std::string::npos) << shown[0];
    EXPECT_EQ(plat::IniGetString(cv, "Version", "VersionNumber", ""), kProgramVersion);
  }
  plat::SetModalFormResponder(previous);
}

// A fresh demo folder comes with its release notes: the first start shows them, not the apology
// for missing notes, and the next start shows nothing.
TEST_F(VersionAnnounceSim, AFreshFolderShowsItsOwnNotesOnce) {
  LogIn();
  OpenMainWindow();
  std::string text = "no notes window";
  auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* memo = form.findChild<QTextEdit*>("Memo1");
    text = memo ? memo->toPlainText().toStdString() : "no text box";
    return QDialog::Accepted;
  });
  EXPECT_TRUE(session->AnnounceVersion());
  EXPECT_EQ(text.find(kNoVersionNotes), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("[") + kProgramVersion + "]"), std::string::npos) << text;
  text = "no notes window";
  EXPECT_FALSE(session->AnnounceVersion());
  EXPECT_EQ(text, "no notes window");
  plat::SetModalFormResponder(previous);
}

}  // namespace
}  // namespace corvord
