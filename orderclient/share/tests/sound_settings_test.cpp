/*
 * Checks the sound book, which maps event names and reminder times to sound files, and the
 * settings form that edits it. Records are written as raw bytes to SoundParam.dat and loaded into
 * the book; events and reminders then go through a replaced sound card that notes the file names.
 * The form starts from the book, keeps edits per tree node, and on saving writes the file and
 * brings the book up to date. File and book use the event's key, which for one node differs from
 * the text in the tree.
 */
#include "orderclient/share/sound_settings.h"

#include <gtest/gtest.h>

#include <QTimeEdit>
#include <QTreeWidget>

#include <cmath>
#include <cstring>
#include <limits>

#include "orderclient/share/own_edits.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/tests/sound_wave.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

// Times are fractions of a day, so one second is 1/86400.
constexpr double kSec = 1.0 / 86400.0;

TSoundParam Record(const std::string& name, const std::string& file, bool enabled, double time = 0,
                   int playType = kPlayCard) {
  TSoundParam p = EmptySoundParam();
  p.SetName(name);
  p.SetFileName(file);
  p.Enabled = enabled ? 1 : 0;
  p.Time = time;
  p.PlayType = static_cast<std::uint8_t>(playType);
  return p;
}

// The file is the records' memory one after another, with no head, so its size has to be a
// multiple of the record size.
std::string Bytes(const std::vector<TSoundParam>& records) {
  std::string s;
  for (const TSoundParam& r : records) s.append(reinterpret_cast<const char*>(&r), sizeof r);
  return s;
}

// A data folder, a book over its own lock and a sound card that records what it is asked to play.
class SoundBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The replaced card belongs to the whole process and holds this fixture's address, so TearDown
    // must put the former one back.
    prevCard_ = SetSoundCard([this](const std::string& f, bool) { played.push_back(f); });
    wav = dir / "ding.wav";
    dir.Write("ding.wav", testing::MakeWave({}, testing::Tone8(440, 8000, 80)));
  }
  void TearDown() override { SetSoundCard(std::move(prevCard_)); }
  std::string ParamFile() const { return dir / "SoundParam.dat"; }
  void Load(const std::vector<TSoundParam>& records) {
    dir.Write("SoundParam.dat", Bytes(records));
    book.LoadSoundParams(ParamFile());
  }

  plat::testing::TempDir dir;
  // Declared before the book, which is built over it and has to go first.
  plat::CriticalSection lock;
  TSoundBook book{lock};
  std::string wav;
  std::vector<std::string> played;

 private:
  SoundCardFn prevCard_;
};

TEST_F(SoundBookTest, EventsPlayTheirCheckedSettingOnly) {
  // The checked record plays for event 4. The unchecked one, the one whose file is gone and the
  // one without a name stay silent; 34, 35 and -1 have no event name and must not match that empty
  // name.
  Load({Record("登录成功", wav, true), Record("登录失败", wav, false), Record("", wav, true),
        Record("委托成功", dir / "gone.wav", true)});
  for (int e : {4, 6, 34, 35, -1, 12}) book.PlayEventSound(e, true);
  EXPECT_EQ(played, std::vector<std::string>{wav});
}

TEST_F(SoundBookTest, AFileThatIsNoWholeNumberOfRecordsIsIgnored) {
  std::string bytes = Bytes({Record("登录成功", wav, true)});
  // One byte too many is enough to drop the whole file, good records included.
  dir.Write("SoundParam.dat", bytes + "x");
  book.LoadSoundParams(ParamFile());
  EXPECT_EQ(book.Count(), 0);
  book.PlayEventSound(4, true);
  EXPECT_TRUE(played.empty());
  book.LoadSoundParams(dir / "none.dat");   // missing: every event silent
  EXPECT_EQ(book.Count(), 0);
}

// Six records give a count of 5, because the second of the same name replaces the first and its
// time 0.4 is the one kept. Times that are no number or far out of range are not taken as
// reminders; the undefined one is read as 0.
TEST_F(SoundBookTest, LaterRecordsWinAndBadTimesAreNoReminders) {
  Load({Record("早盘开市", wav, true, 0.375), Record("早盘开市", wav, true, 0.4),
        Record("午盘开市", wav, true, std::numeric_limits<double>::quiet_NaN()),
        Record("午盘闭市", wav, true, 1e300), Record("早盘闭市", wav, true, -1e7),
        // An older file's stop-loss setting, under the tree's text.
        Record("止损止盈触发", wav, true)});
  EXPECT_EQ(book.Count(), 5);
  ASSERT_EQ(book.Reminders().size(), 1u);
  EXPECT_DOUBLE_EQ(book.Reminders()[0].Time, 0.4);
  EXPECT_EQ(book.Find("午盘开市")->Time, 0);
  // Event 17 is looked up under its key, so the record with the tree's text must have been brought
  // to that key while loading.
  book.PlayEventSound(17, true);
  EXPECT_EQ(played, std::vector<std::string>{wav});
}

// Reminders less than a second apart count as the same moment, so two sounds do not cut each other
// off. The comparison gives 0 for half a second and 1 for an hour later.
TEST_F(SoundBookTest, RemindersHalfASecondApartAreEqualAndOnlyOnePlays) {
  const double t = 9 * 3600 * kSec;
  const std::string other = dir / "other.wav";
  dir.Write("other.wav", testing::MakeWave({}, testing::Tone8(440, 8000, 80)));
  Load({Record("早盘开市", wav, true, t), Record("早盘竞价", other, true, t + 0.5 * kSec),
        Record("午盘开市", wav, true, t + 3600 * kSec)});
  auto list = book.Reminders();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(CompareReminders(list[0], list[1]), 0);
  EXPECT_EQ(CompareReminders(list[2], list[0]), 1);
  EXPECT_DOUBLE_EQ(list[2].Time, t + 3600 * kSec);

  // The two are 1.6 and 1.1 seconds past due, both inside the window, yet one sound is played. At
  // t + 0.9 they are 0.9 and 0.4 seconds past, at t + 2.6 they are 2.6 and 2.1, all outside it.
  book.CheckReminders(t + 1.6 * kSec);   // both fell due 1 to 2 seconds ago
  EXPECT_EQ(played.size(), 1u);
  book.CheckReminders(t + 0.9 * kSec);   // too early for either
  book.CheckReminders(t + 2.6 * kSec);   // too late for both
  EXPECT_EQ(played.size(), 1u);
}

TEST_F(SoundBookTest, AnUncheckedReminderStaysSilent) {
  const double t = 0.5;
  Load({Record("早盘开市", wav, false, t)});
  // 1.5 seconds is inside the window, so it is the missing check mark that keeps it silent.
  book.CheckReminders(t + 1.5 * kSec);
  EXPECT_TRUE(played.empty());
}

// The book is busy from a successful post until the posted function has run, and a second request
// in between is turned down. A post that fails must release the book again, or no reminder would
// be checked afterwards.
TEST_F(SoundBookTest, NoCheckIsQueuedWhileOneIsWaitingOrRunning) {
  std::vector<std::function<void()>> queued;
  auto post = [&](std::function<void()> fn) {
    queued.push_back(std::move(fn));
    return true;
  };
  EXPECT_TRUE(book.QueueCheckReminders(post));
  EXPECT_FALSE(book.QueueCheckReminders(post));
  ASSERT_EQ(queued.size(), 1u);
  queued[0]();
  EXPECT_TRUE(book.QueueCheckReminders(post));
  // Turned down because the check posted just before has not run yet; the poster is not what
  // decides here.
  EXPECT_FALSE(book.QueueCheckReminders([](std::function<void()>) { return false; }));
  queued[1]();
  EXPECT_FALSE(book.QueueCheckReminders([](std::function<void()>) { return false; }));   // refused: not busy after
  EXPECT_TRUE(book.QueueCheckReminders(post));
}

// The settings form over the book, with the folder as data folder and sound folder.
class SoundSetForm : public SoundBookTest {
 protected:
  std::unique_ptr<TfrmSoundSet> Open() { return std::make_unique<TfrmSoundSet>(book, dir.path(), dir.path() + "snd/"); }
};

TEST_F(SoundSetForm, TheTreeHoldsFourGroupsInOrder) {
  auto form = Open();
  ASSERT_EQ(form->tvSounds->topLevelItemCount(), 4);
  // 34 events and reminders under 4 groups make the 38 nodes that the saved file holds.
  const int children[] = {12, 11, 4, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form->tvSounds->topLevelItem(i)->childCount(), children[i]) << i;
  EXPECT_EQ(form->tvSounds->topLevelItem(1)->child(5)->text(0).toStdString(), "止损止盈触发");
  EXPECT_EQ(form->tvSounds->topLevelItem(3)->child(0)->text(0).toStdString(), "早盘竞价");
  EXPECT_EQ(form->scbPlayType->currentText().toStdString(), "声卡播放");
}

TEST_F(SoundSetForm, TheStopLossSoundChosenInTheFormPlaysForEvent17) {
  auto form = Open();
  QTreeWidgetItem* node = form->NodeOf("止损止盈触发");
  ASSERT_NE(node, nullptr);
  // The file goes to the node that is current, so the node is selected before the file is chosen.
  form->tvSounds->setCurrentItem(node);
  form->SelectSoundFile(wav);
  node->setCheckState(0, Qt::Checked);
  form->EnterClick();
  EXPECT_EQ(form->result(), 1);
  book.PlayEventSound(17, true);
  EXPECT_EQ(played, std::vector<std::string>{wav});

  // What was saved reads back the same way.
  auto bytes = plat::ReadFileBytes(ParamFile());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size() % sizeof(TSoundParam), 0u);
  EXPECT_EQ(bytes->size() / sizeof(TSoundParam), 38u);   // every node, groups included
  // A second book with its own lock knows nothing but the file, so what it finds was really saved.
  plat::CriticalSection lock2;
  TSoundBook again(lock2);
  again.LoadSoundParams(ParamFile());
  // The file holds the event's key, not the text shown in the tree; under the latter nothing is
  // found.
  ASSERT_NE(again.Find("止损止盈单触发"), nullptr);
  EXPECT_EQ(again.Find("止损止盈单触发")->FileNameText(), wav);
  EXPECT_EQ(again.Find("止损止盈触发"), nullptr);
}

TEST_F(SoundSetForm, CheckBoxesCascadeDownAndUncheckUpwards) {
  Load({Record("系统状态", "", true), Record("登录成功", wav, true), Record("交易断开", wav, true)});
  auto form = Open();
  QTreeWidgetItem* group = form->NodeOf("系统状态");
  EXPECT_TRUE(IsTreeNodeChecked(group));
  EXPECT_TRUE(IsTreeNodeChecked(form->NodeOf("登录成功")));
  // A group loaded as checked must not check its children: each node shows its own record, and
  // this one has none.
  EXPECT_FALSE(IsTreeNodeChecked(form->NodeOf("系统开市")));

  group->setCheckState(0, Qt::Unchecked);   // as the user's press leaves it
  for (int i = 0; i < group->childCount(); ++i) EXPECT_FALSE(IsTreeNodeChecked(group->child(i))) << i;

  QTreeWidgetItem* login = form->NodeOf("登录成功");
  login->setCheckState(0, Qt::Checked);
  EXPECT_FALSE(IsTreeNodeChecked(group));   // checking one event leaves its group alone
  group->setCheckState(0, Qt::Checked);
  for (int i = 0; i < group->childCount(); ++i) EXPECT_TRUE(IsTreeNodeChecked(group->child(i))) << i;
  // Unchecking one event takes the mark from its group, since a checked group stands for all of
  // its events. The node that was changed also becomes the current one.
  login->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(IsTreeNodeChecked(group));
  EXPECT_EQ(form->tvSounds->currentItem(), login);
}

TEST_F(SoundSetForm, EditorsFollowTheSelectedNode) {
  // 9.5 / 24 of a day is half past nine, which the time editor has to show as 9:30:00.
  Load({Record("早盘开市", wav, true, 9.5 / 24, kPlaySpeaker)});
  auto form = Open();
  form->show();
  form->tvSounds->setCurrentItem(form->NodeOf("定时提醒"));
  // A group makes no sound itself, so no file can be chosen for it.
  EXPECT_FALSE(form->scbSoundFile->isEnabled());
  form->tvSounds->setCurrentItem(form->NodeOf("早盘开市"));
  EXPECT_TRUE(form->scbSoundFile->isEnabled());
  EXPECT_TRUE(form->dtpWaringTime->isVisible());
  EXPECT_EQ(form->dtpWaringTime->time(), QTime(9, 30, 0));
  EXPECT_EQ(form->scbPlayType->currentIndex(), 1);
  EXPECT_EQ(form->scbSoundFile->currentText().toStdString(), wav);

  form->dtpWaringTime->setTime(QTime(13, 0, 0));
  form->tvSounds->setCurrentItem(form->NodeOf("委托成功"));   // stores the reminder's edits
  EXPECT_FALSE(form->dtpWaringTime->isVisible());
  EXPECT_EQ(form->scbSoundFile->currentIndex(), -1);           // no file set: nothing selected
  EXPECT_DOUBLE_EQ(form->RecordOf(form->NodeOf("早盘开市"))->Time, 13.0 / 24);
  // Saving also refreshes the book, so the new time is in the reminders without another load.
  ASSERT_TRUE(form->SaveSoundParams(ParamFile()));
  ASSERT_EQ(book.Reminders().size(), 1u);
  EXPECT_DOUBLE_EQ(book.Reminders()[0].Time, 13.0 / 24);
  EXPECT_EQ(book.Reminders()[0].PlayType, kPlaySpeaker);
}

TEST_F(SoundSetForm, TheFileListKeepsRecentFilesAndIsSaved) {
  // The list is a GBK text with one file per line; empty lines and lines of blanks are skipped.
  dir.Write("SelectSound.dat", "\r\n" + plat::Utf8ToGbk(dir / "旧.wav") + "\r\n  \r\n");
  auto form = Open();
  EXPECT_EQ(form->SoundFiles(), std::vector<std::string>{dir / "旧.wav"});
  // A file that does not exist is neither selected nor added to the list.
  form->SelectSoundFile(dir / "missing.wav");
  EXPECT_EQ(form->scbSoundFile->currentIndex(), -1);
  EXPECT_EQ(form->SoundFiles().size(), 1u);
  form->SelectSoundFile(wav);
  // Choosing the same file again does not list it twice; the latest choice stands in front.
  form->SelectSoundFile(wav);
  EXPECT_EQ(form->SoundFiles(), (std::vector<std::string>{wav, dir / "旧.wav"}));
  // The list grows to 42 entries. The next choice first cuts it to 38 - 4 = 34 and then puts its
  // own file in front, which gives 35.
  for (int i = 0; i < 40; ++i) form->scbSoundFile->addItem(QString::number(i));
  dir.Write("b.wav", "x");
  form->SelectSoundFile(dir / "b.wav");
  EXPECT_EQ(form->SoundFiles().size(), 35u);   // cut to the nodes less the four groups, then one more
  EXPECT_EQ(form->SoundFiles().front(), dir / "b.wav");

  form->EnterClick();
  auto saved = plat::ReadFileBytes(dir / "SelectSound.dat");
  ASSERT_TRUE(saved);
  // The newest file is the first line; the 2 is for the line end.
  EXPECT_EQ(saved->substr(0, (dir / "b.wav").size() + 2), dir / "b.wav" + "\r\n");
  EXPECT_NE(saved->find(plat::Utf8ToGbk(dir / "旧.wav") + "\r\n"), std::string::npos);
}

TEST_F(SoundSetForm, BrowseStartsInTheSoundFolder) {
  auto form = Open();
  form->tvSounds->setCurrentItem(form->NodeOf("柜台消息"));
  plat::OPENFILENAME seen;
  // Answers in place of the user: it keeps a copy of the request for the checks below and returns
  // the chosen file.
  auto prev = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    seen = *r.file;
    r.file->file = wav;
    return true;
  });
  form->BrowseClick();
  // The responder refers to locals of this test, so it is taken out before the checks.
  plat::SetCommonDialogResponder(prev);
  EXPECT_EQ(seen.initialDir, dir.path() + "snd/");
  EXPECT_EQ(seen.title, "选择文件");
  ASSERT_EQ(seen.filters.size(), 1u);
  EXPECT_EQ(seen.filters[0].first, "*.wav(波形文件)");
  EXPECT_EQ(form->scbSoundFile->currentText().toStdString(), wav);
  form->TestClick();
  EXPECT_EQ(played, std::vector<std::string>{wav});
}

}  // namespace
}  // namespace corvord
