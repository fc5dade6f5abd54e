/*
 * Keeps the sound settings as fixed-size records in a map by event name, plays them for events and
 * timed reminders, and lets the user edit them in a dialog. TSoundBook loads the records and
 * derives from them a time-ordered list of raw pointers, which has to be rebuilt under the data
 * lock after each change to the map. CheckReminders reads that list, normally from a queued task
 * that checking_ keeps to one at a time. TfrmSoundSet works on its own copy of a record for each
 * tree node and hands the copies to MergeAndSave when the user confirms, so cancelling leaves the
 * book untouched.
 */
#include "orderclient/share/sound_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <cstring>

#include "orderclient/comm/thread_pool.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/share/shared_ui.h"
#include "platform/checked_number.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace corvord {
namespace {

// The file is a plain run of TSoundParam memory images, so a change to that struct's size or
// layout makes existing files unreadable.
constexpr std::size_t kRecordSize = sizeof(TSoundParam);
// The settings file holds a few dozen records; a larger one is not ours.
constexpr std::uint64_t kMaxSettingsBytes = 4u << 20;
// Times are fractions of a day, so a second is 1/86400.
constexpr double kSecond = 1.0 / 86400.0;
constexpr int kRecordRole = Qt::UserRole;
constexpr char kCardText[] = "声卡播放";
constexpr char kSpeakerText[] = "喇叭播放";
constexpr char kReminderGroup[] = "定时提醒";

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// What the program has always been able to turn into a date-time text: years 1 to 9999.
bool IsDateTime(double t) { return std::isfinite(t) && t >= -693593.0 && t < 2958466.0; }

// The texts are more than labels: they are turned into the keys under which settings are looked up
// and saved, and the reminder group is recognised by its text.
struct Group {
  const char* text;
  std::vector<const char*> children;
};
const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"系统状态",
       {"系统开市", "系统闭市", "开始竞价", "系统暂停", "登录成功", "初始化完毕", "登录失败", "交易连通", "行情连通",
        "交易断开", "行情断开", "退出系统"}},
      {"交易状态",
       {"委托成功", "委托失败", "条件单触发", "埋单触发", "自动单触发", "止损止盈触发", "部分成交", "完全成交",
        "撤单成功", "撤单失败", "资金不足"}},
      {"消息提示", {"柜台消息", "系统消息", "系统警告", "系统错误"}},
      {kReminderGroup, {"早盘竞价", "早盘开市", "早盘休市", "休市结束", "早盘闭市", "午盘开市", "午盘闭市"}},
  };
  return groups;
}

std::string NodeText(const QTreeWidgetItem* node) { return node->text(0).toStdString(); }

}  // namespace

// The difference is cut to whole units of 0.00001 day, or 0.864 s. Times one second apart differ
// by about 1.157 units and are ordered; half a second is about 0.58 units and counts as equal.
int CompareReminders(const TSoundParam& a, const TSoundParam& b) {
  const double d = std::trunc(a.Time * 100000 - b.Time * 100000);
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

double TimeOfDayNow() {
  const plat::DateTime t = plat::LocalNow();
  // 09:30:00 is 34200 seconds and gives about 0.39583.
  return ((t.hour * 60 + t.minute) * 60 + t.second + t.millisecond / 1000.0) * kSecond;
}

// --- TSoundBook ---------------------------------------------------------------------------------

TSoundBook::TSoundBook(plat::CriticalSection& dataLock) : lock_(dataLock) {}

TSoundBook::~TSoundBook() {
  std::vector<void*> values;
  map_.GetValues(values);
  // The map holds void pointers and can't free them, so each is cast back to its type first.
  for (void* v : values) delete static_cast<TSoundParam*>(v);
}

void TSoundBook::Put(std::string_view key, std::unique_ptr<TSoundParam> record) {
  // The map takes ownership and returns the record it held under the key, which is deleted here.
  // reminders_ may still point at that record, so callers run RebuildReminders before they release
  // the lock.
  delete static_cast<TSoundParam*>(map_.Put(key, record.release()));
}

void TSoundBook::LoadSoundParams(std::string_view file) {
  plat::AutoLock lock(lock_);
  auto bytes = plat::ReadFileBytes(plat::MapPath(file), kMaxSettingsBytes);
  // A file that can't be read or holds a partial record leaves the book as it was. The map isn't
  // cleared first, so loaded records are added to those present.
  if (bytes && bytes->size() % kRecordSize == 0) {
    for (std::size_t at = 0; at < bytes->size(); at += kRecordSize) {
      auto record = std::make_unique<TSoundParam>();
      std::memcpy(record.get(), bytes->data() + at, kRecordSize);
      // Time 0 stands for no reminder. A NaN must not get through: it would pass the Time == 0
      // test in RebuildReminders and compare equal to every other time.
      if (!IsDateTime(record->Time)) record->Time = 0;
      // Older files keep the stop-loss event under the tree's text; it is looked up by its name.
      const std::string key(SoundKeyOfNodeText(record->NameText()));
      record->SetName(key);
      Put(key, std::move(record));
    }
  }
  RebuildReminders();
}

// The pointer stays the book's. It survives MergeAndSave, which overwrites records in place, but
// not a LoadSoundParams that replaces the same key.
const TSoundParam* TSoundBook::Find(std::string_view key) const {
  return static_cast<const TSoundParam*>(map_.Get(key));
}

void TSoundBook::PlayEventSound(int event, bool async) const {
  const std::string_view name = SoundEventName(event);
  if (name.empty()) return;
  const TSoundParam* p = Find(name);
  if (p && p->Enabled) PlaySoundFile(p->FileNameText(), p->PlayType, async);
}

// Call with the data lock held. The list borrows pointers from the map and owns nothing. Unchecked
// reminders are kept in it too; CheckReminders skips them.
void TSoundBook::RebuildReminders() {
  std::vector<void*> values;
  map_.GetValues(values);
  reminders_.clear();
  for (void* v : values) {
    auto* p = static_cast<TSoundParam*>(v);
    if (p->Time == 0) continue;
    // A stable insertion: times a hundred-thousandth of a day apart keep the map's order.
    auto it = reminders_.end();
    while (it != reminders_.begin() && CompareReminders(*p, **(it - 1)) < 0) --it;
    reminders_.insert(it, p);
  }
}

// Ends with every entry of records null, either copied and freed or moved into the map. The file
// gets the whole map, including settings that records didn't name. If writing fails, the changes
// still hold in memory.
bool TSoundBook::MergeAndSave(std::vector<std::unique_ptr<TSoundParam>>& records, std::string_view file) {
  plat::AutoLock lock(lock_);
  for (std::unique_ptr<TSoundParam>& r : records) {
    if (!r) continue;
    const std::string name = r->NameText();
    if (auto* existing = static_cast<TSoundParam*>(map_.Get(name))) {
      *existing = *r;
      // The existing record was overwritten in place, so pointers to it stay valid and the form's
      // copy can go.
      r.reset();
    } else {
      Put(name, std::move(r));
    }
  }
  std::vector<void*> values;
  map_.GetValues(values);
  std::string bytes;
  bytes.reserve(values.size() * kRecordSize);
  for (void* v : values) bytes.append(static_cast<const char*>(v), kRecordSize);
  const bool written = plat::WriteFileAtomic(plat::MapPath(file), bytes);
  RebuildReminders();
  return written;
}

std::vector<TSoundParam> TSoundBook::Reminders() const {
  plat::AutoLock lock(lock_);
  std::vector<TSoundParam> list;
  for (const TSoundParam* p : reminders_) list.push_back(*p);
  // Copies, so the caller can use the list after the lock is released.
  return list;
}

void TSoundBook::CheckReminders(double now) {
  std::string file;
  int playType = kPlayCard;
  {
    plat::AutoLock lock(lock_);
    for (const TSoundParam* p : reminders_) {
      const double past = now - p->Time;
      // The window runs from one second after the due time up to, but not including, two. A
      // reminder for 09:00:00 plays in a check at 09:00:01.4, but not at 09:00:00.5 or 09:00:02.5.
      // Being one second wide, it suits a check made about once a second.
      if (!p->Enabled || past < kSecond || past >= 2 * kSecond) continue;
      file = p->FileNameText();
      playType = p->PlayType;
      // One sound per check: a later reminder inside the same window is passed over.
      break;
    }
  }
  // Speaker beeps take as long as the wave: the data lock is not held meanwhile.
  if (!file.empty()) PlaySoundFile(file, playType, true);
}

bool TSoundBook::QueueCheckReminders(const PostFn& post) {
  // exchange returns the old value, so testing and claiming the flag is one atomic step and two
  // callers can't both queue a check.
  if (checking_.exchange(true)) return false;
  // The task holds a bare pointer to the book, which must therefore outlive it.
  auto task = [this] {
    CheckReminders(TimeOfDayNow());
    checking_ = false;
  };
  const bool queued = post ? post(task) : AddTask(std::function<void()>(task));
  // The task that would clear the flag will not run, so it is cleared here; otherwise no later
  // check could be queued.
  if (!queued) checking_ = false;
  return queued;
}

// --- TfrmSoundSet -------------------------------------------------------------------------------

TfrmSoundSet::TfrmSoundSet(TSoundBook& book, std::string dataFolder, std::string soundFolder, QWidget* owner)
    : QDialog(owner), book_(book), dataFolder_(std::move(dataFolder)), soundFolder_(std::move(soundFolder)) {
  setWindowTitle(QStringLiteral("声音设置"));
  tvSounds = new QTreeWidget(this);
  tvSounds->setHeaderHidden(true);
  tvSounds->setColumnCount(1);
  scbSoundFile = new TsComboBox(this);
  scbSoundFile->setEditable(false);
  scbPlayType = new TsComboBox(this);
  scbPlayType->addItem(Q(kCardText));
  scbPlayType->addItem(Q(kSpeakerText));
  scbPlayType->setCurrentIndex(0);
  lbTime = new QLabel(QStringLiteral("播放时间:"), this);
  dtpWaringTime = new QTimeEdit(this);
  dtpWaringTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  btnBrowse = new QPushButton(QStringLiteral("浏览…"), this);
  btnTest = new QPushButton(QStringLiteral("试听"), this);
  btnEnter = new QPushButton(QStringLiteral("确定"), this);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(tvSounds, 0, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("声音文件:"), this), 1, 0);
  grid->addWidget(scbSoundFile, 1, 1, 1, 2);
  grid->addWidget(btnBrowse, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("播放方式:"), this), 2, 0);
  grid->addWidget(scbPlayType, 2, 1);
  grid->addWidget(btnTest, 2, 3);
  grid->addWidget(lbTime, 3, 0);
  grid->addWidget(dtpWaringTime, 3, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(btnEnter);
  row->addWidget(btnCancel);
  grid->addLayout(row, 4, 0, 1, 4);

  cascading_ = true;   // building the tree is no user's press
  BuildTree();
  // The list is GBK text with one path per line. Splitting at either CR or LF turns each CR LF
  // pair into an extra empty piece, which the blank test drops. Without the file the list starts
  // empty.
  if (auto bytes = plat::ReadFileBytes(plat::MapPath(dataFolder_ + "SelectSound.dat"), kMaxSettingsBytes)) {
    const std::string text = plat::GbkToUtf8(*bytes);
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find_first_of("\r\n", at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (line.find_first_not_of(" \t") != std::string::npos) scbSoundFile->addItem(Q(line));
      at = end + 1;
    }
  }
  // A combo box selects the first item added to it, so the selection is taken back.
  scbSoundFile->setCurrentIndex(-1);
  AttachNodeRecords();
  cascading_ = false;
  // Puts the editors in their disabled state, with the time hidden, until an event is chosen.
  NodeSelected(nullptr);

  // Connected after the tree is filled, so setting it up triggers none of these handlers.
  connect(tvSounds, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { NodeSelected(node); });
  connect(tvSounds, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
    if (!cascading_) NodeCheckClicked(node);
  });
  connect(btnBrowse, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(btnTest, &QPushButton::clicked, this, [this] { TestClick(); });
  connect(btnEnter, &QPushButton::clicked, this, [this] { EnterClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
}

TfrmSoundSet::~TfrmSoundSet() = default;

void TfrmSoundSet::BuildTree() {
  const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon eventIcon = style()->standardIcon(QStyle::SP_MediaVolume);
  const QIcon reminderIcon = style()->standardIcon(QStyle::SP_BrowserReload);
  for (const Group& g : Groups()) {
    auto* group = new QTreeWidgetItem(tvSounds, QStringList(Q(g.text)));
    group->setIcon(0, groupIcon);
    const bool reminders = std::string_view(g.text) == kReminderGroup;
    for (const char* child : g.children)
      (new QTreeWidgetItem(group, QStringList(Q(child))))->setIcon(0, reminders ? reminderIcon : eventIcon);
  }
  tvSounds->expandAll();
  SetTreeViewCheckBoxes(tvSounds);
}

// Gives each node, groups included, a private copy of its stored setting or an empty one. The node
// keeps the copy's index in records_, so the two must be filled together.
void TfrmSoundSet::AttachNodeRecords() {
  records_.clear();
  for (QTreeWidgetItemIterator it(tvSounds); *it; ++it) {
    auto record = std::make_unique<TSoundParam>(EmptySoundParam());
    if (const TSoundParam* stored = book_.Find(SoundKeyOfNodeText(NodeText(*it)))) *record = *stored;
    SetTreeNodeChecked(*it, record->Enabled != 0);
    (*it)->setData(0, kRecordRole, static_cast<int>(records_.size()));
    records_.push_back(std::move(record));
  }
}

QTreeWidgetItem* TfrmSoundSet::NodeOf(std::string_view text) const {
  for (QTreeWidgetItemIterator it(tvSounds); *it; ++it)
    if (NodeText(*it) == text) return *it;
  return nullptr;
}

TSoundParam* TfrmSoundSet::RecordOf(const QTreeWidgetItem* node) const {
  if (!node) return nullptr;
  const int i = node->data(0, kRecordRole).toInt();
  // After a save records_ is empty, so any index is out of range and the result is null.
  return i >= 0 && i < static_cast<int>(records_.size()) ? records_[static_cast<std::size_t>(i)].get() : nullptr;
}

bool TfrmSoundSet::IsReminderNode(const QTreeWidgetItem* node) {
  return node && node->parent() && NodeText(node->parent()) == kReminderGroup;
}

std::vector<std::string> TfrmSoundSet::SoundFiles() const {
  std::vector<std::string> list;
  for (int i = 0; i < scbSoundFile->count(); ++i) list.push_back(scbSoundFile->itemText(i).toStdString());
  return list;
}

void TfrmSoundSet::SelectSoundFile(std::string_view path) {
  // A missing file clears the selection but leaves the list as it is.
  if (path.empty() || !plat::FileExists(plat::MapPath(path))) {
    scbSoundFile->setCurrentIndex(-1);
    return;
  }
  // Taking off the four group nodes leaves the 34 event nodes, so the list is cut to 34 entries
  // from its end. This happens before the search: a path cut off here is then put back at the top.
  int nodes = 0;
  for (QTreeWidgetItemIterator it(tvSounds); *it; ++it) ++nodes;
  while (scbSoundFile->count() > std::max(0, nodes - 4)) scbSoundFile->removeItem(scbSoundFile->count() - 1);
  int at = scbSoundFile->findText(Q(path));
  if (at < 0) {
    scbSoundFile->insertItem(0, Q(path));
    at = 0;
  }
  scbSoundFile->setCurrentIndex(at);
}

void TfrmSoundSet::NodeSelected(QTreeWidgetItem* node) {
  // Events are the second level: they have a parent but no grandparent. For a group or no node,
  // edited_ keeps the last event, whose edits are stored on the next selection or save.
  const bool event = node && node->parent() && !node->parent()->parent();
  if (event) {
    // Must run while edited_ still names the previous event and the editors still show its values;
    // ShowNodeEdits overwrites them.
    StoreNodeEdits();
    edited_ = node;
    ShowNodeEdits();
  }
  for (QWidget* w : {static_cast<QWidget*>(scbSoundFile), static_cast<QWidget*>(scbPlayType),
                     static_cast<QWidget*>(dtpWaringTime), static_cast<QWidget*>(btnBrowse),
                     static_cast<QWidget*>(btnTest)})
    w->setEnabled(event);
  lbTime->setVisible(IsReminderNode(node));
  dtpWaringTime->setVisible(IsReminderNode(node));
}

void TfrmSoundSet::ShowNodeEdits() {
  const TSoundParam* r = RecordOf(edited_);
  if (!r) return;
  SelectSoundFile(r->FileNameText());
  scbPlayType->setCurrentIndex(r->PlayType == kPlaySpeaker ? 1 : 0);
  // Rounds to whole milliseconds, since a day fraction such as 09:30 is inexact and truncation
  // could lose one: 0.39583... becomes 34200000. The remainder drops whole days.
  if (r->Time != 0)
    dtpWaringTime->setTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(plat::RoundToIntegerClamped<long long>(r->Time * 86400000.0) % 86400000)));
}

void TfrmSoundSet::StoreNodeEdits() {
  TSoundParam* r = RecordOf(edited_);
  // Null before an event was first selected and after a save; there is nothing to store then.
  if (!r) return;
  r->SetName(SoundKeyOfNodeText(NodeText(edited_)));
  r->SetFileName(scbSoundFile->currentText().toStdString());
  r->PlayType = scbPlayType->currentIndex() == 1 ? kPlaySpeaker : kPlayCard;
  // 09:30 is stored as 34200000 / 86400000, about 0.39583. Other events get 0, which keeps them
  // out of the reminder list.
  r->Time = IsReminderNode(edited_) ? dtpWaringTime->time().msecsSinceStartOfDay() / 86400000.0 : 0;
}

void TfrmSoundSet::NodeCheckClicked(QTreeWidgetItem* node) {
  if (!node) return;
  // The cascade changes check boxes, and each change emits itemChanged; the flag stops the handler
  // from starting a new cascade for them.
  cascading_ = true;
  CheckTreeNodeCascade(node, IsTreeNodeChecked(node));
  cascading_ = false;
  // Selecting the node runs NodeSelected, so the editors follow the box just pressed.
  tvSounds->setCurrentItem(node);
}

void TfrmSoundSet::BrowseClick() {
  plat::OPENFILENAME ofn;
  ofn.title = "选择文件";
  ofn.filters = {{"*.wav(波形文件)", "*.wav"}};
  ofn.initialDir = soundFolder_;
  ofn.flags = plat::OFN_FILEMUSTEXIST | plat::OFN_HIDEREADONLY;
  if (plat::GetOpenFileName(ofn)) SelectSoundFile(ofn.file);
}

// Plays what the editors show, so a choice can be heard before it is saved.
void TfrmSoundSet::TestClick() {
  PlaySoundFile(scbSoundFile->currentText().toStdString(), scbPlayType->currentIndex() == 1 ? kPlaySpeaker : kPlayCard,
                true);
}

bool TfrmSoundSet::SaveSoundParams(std::string_view file) {
  // The selected event's edits are still only in the editors, so they go into its record before
  // the records are handed over.
  StoreNodeEdits();
  for (QTreeWidgetItemIterator it(tvSounds); *it; ++it) {
    TSoundParam* r = RecordOf(*it);
    if (!r) continue;
    r->SetName(SoundKeyOfNodeText(NodeText(*it)));
    // Check marks are read from the tree just here, for every node. Group nodes are saved as well,
    // so their own marks come back when the form is next opened.
    r->Enabled = IsTreeNodeChecked(*it) ? 1 : 0;
  }
  edited_ = nullptr;   // the records now belong to the book
  const bool ok = book_.MergeAndSave(records_, file);
  records_.clear();
  return ok;
}

void TfrmSoundSet::EnterClick() {
  SaveSoundParams(dataFolder_ + "SoundParam.dat");
  std::string lines;
  // Writes the encoding and line ends that the constructor reads back.
  for (const std::string& f : SoundFiles()) lines += plat::Utf8ToGbk(f) + "\r\n";
  plat::WriteFileAtomic(plat::MapPath(dataFolder_ + "SelectSound.dat"), lines);
  done(plat::mrOk);
}

}  // namespace corvord
