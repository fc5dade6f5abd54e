// The sound settings of the order terminal: the book of settings by event name with the timed
// reminders (loaded from SoundParam.dat at start-up, guarded by the data module's data lock),
// the event sounds and reminder checks it plays, and the form "声音设置" in which the user
// chooses the sounds.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/str2ptr.h"
#include "orderclient/share/sounds.h"
#include "platform/sync.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvord {

class TsComboBox;

// Reminder times closer than a hundred-thousandth of a day compare equal.
int CompareReminders(const TSoundParam& a, const TSoundParam& b);
// The local time of day as a day fraction.
double TimeOfDayNow();

// The settings by event name (the book owns its records) and the timed reminders sorted by time.
// The map and the reminder list change only under the data lock; the event sounds and the
// settings form read the map on the main thread without it.
class TSoundBook {
 public:
  explicit TSoundBook(plat::CriticalSection& dataLock);
  ~TSoundBook();
  TSoundBook(const TSoundBook&) = delete;
  TSoundBook& operator=(const TSoundBook&) = delete;

  // Reads SoundParam.dat when it is there and its size is a whole number of records: each record
  // under its name (a later one replaces an earlier), a time that is no date-time becomes 0.
  void LoadSoundParams(std::string_view file);
  // Plays the event's setting when it is set and checked; nothing for event 34 and above.
  void PlayEventSound(int event, bool async) const;
  // The setting under the key, nullptr when there is none.
  const TSoundParam* Find(std::string_view key) const;
  int Count() const { return map_.Count(); }

  // Takes the form's records (Name and Enabled already set): each is copied over the setting of
  // its name, or kept as a new one; then every setting is written to the file, which is replaced
  // whole, and the reminders are sorted again. False when the file could not be written.
  bool MergeAndSave(std::vector<std::unique_ptr<TSoundParam>>& records, std::string_view file);

  // The reminders in time order (under the data lock).
  std::vector<TSoundParam> Reminders() const;
  // Plays the first checked reminder, in time order, that fell due 1 to 2 seconds before now
  // (a day fraction). The reminder is copied under the data lock and played outside it.
  void CheckReminders(double now);
  // Queues CheckReminders on the worker pool (or through post), unless a check is still queued or
  // running. False when nothing was queued.
  using PostFn = std::function<bool(std::function<void()>)>;
  bool QueueCheckReminders(const PostFn& post = {});

 private:
  void RebuildReminders();
  void Put(std::string_view key, std::unique_ptr<TSoundParam> record);

  plat::CriticalSection& lock_;
  TStr2PtrMap map_{1024};
  std::vector<TSoundParam*> reminders_;
  std::atomic<bool> checking_{false};
};

// "声音设置": one tree node per setting under four groups; the editors below the tree change
// the selected event's sound file, play type and, for reminders, its time.
class TfrmSoundSet : public QDialog {
 public:
  // dataFolder and soundFolder end in '/'; SoundParam.dat and SelectSound.dat live in the first,
  // "浏览…" starts in the second.
  TfrmSoundSet(TSoundBook& book, std::string dataFolder, std::string soundFolder, QWidget* owner = nullptr);
  ~TfrmSoundSet() override;

  QTreeWidget* tvSounds = nullptr;
  TsComboBox* scbSoundFile = nullptr;
  TsComboBox* scbPlayType = nullptr;
  QLabel* lbTime = nullptr;
  QTimeEdit* dtpWaringTime = nullptr;
  QPushButton* btnBrowse = nullptr;
  QPushButton* btnTest = nullptr;
  QPushButton* btnEnter = nullptr;
  QPushButton* btnCancel = nullptr;

  // The node of the text, nullptr when there is none.
  QTreeWidgetItem* NodeOf(std::string_view text) const;
  // The record the node edits, nullptr after the settings were saved.
  TSoundParam* RecordOf(const QTreeWidgetItem* node) const;
  // The sound-file list, as SelectSound.dat keeps it.
  std::vector<std::string> SoundFiles() const;
  // Puts an existing file at the top of the list (when absent) and selects it; a missing file
  // selects nothing.
  void SelectSoundFile(std::string_view path);
  // The user pressed the node's check box: its state goes to every descendant, and unchecking
  // also unchecks every ancestor.
  void NodeCheckClicked(QTreeWidgetItem* node);
  void BrowseClick();
  void TestClick();
  // Saves the settings and the file list, then closes with OK.
  void EnterClick();
  bool SaveSoundParams(std::string_view file);

 private:
  void BuildTree();
  void AttachNodeRecords();
  void NodeSelected(QTreeWidgetItem* node);
  void StoreNodeEdits();
  void ShowNodeEdits();
  static bool IsReminderNode(const QTreeWidgetItem* node);

  TSoundBook& book_;
  std::string dataFolder_, soundFolder_;
  std::vector<std::unique_ptr<TSoundParam>> records_;
  QTreeWidgetItem* edited_ = nullptr;
  bool cascading_ = false;
};

}  // namespace corvord
