// The general settings page's common and further options: the boxes of the ticket and its order
// list on the common page, the others, the lock time and the sound gap on the further page.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "onlinetrade/main/main_window.h"

namespace deltrex {

namespace {

// Option boxes that store their value the moment they are clicked.
struct ImmediateOption {
  // Becomes the object name and the key in optionBoxes_. ConnectImmediateOptionBoxes asks for the
  // box by this text again, so it has to be unique among the option boxes.
  const char* Box;
  const char* Caption;
  // The key in the "configs" section of the client ini. It is kept apart from the box name because
  // the two differ: chkTray is stored under bshowTray. Changing it loses what users have already
  // saved.
  const char* Key;
  // A pointer to the member, so one loop can read and write a different flag of settings_ for each
  // row.
  bool ClientSettings::*Flag;
};
// Walked twice, once to create the boxes and once to connect them. The order of the rows is the
// order on the further page, two boxes to a line.
const ImmediateOption kImmediateOptions[] = {
    {"chkCombainOrderNotClearLastData", "代理委托不清空上次委托数据", "bCombineOrderNotClearLastOrderData",
     &ClientSettings::bCombineOrderNotClearLastOrderData},
    {"chkbatchOrderNotClearLastData", "批量委托不清空上次委托数据", "bbatchOrderNotClearLastOrderData",
     &ClientSettings::bbatchOrderNotClearLastOrderData},
    {"CheckDouClickPickPrice", "双击拾取价格", "bCheckDoubleClickPickPrice", &ClientSettings::bCheckDoubleClickPickPrice},
    {"chkpnlHintexchange", "隐藏委托提示栏", "bchkpnlHintexchange", &ClientSettings::bchkpnlHintexchange},
    {"chkTray", "最小化为托盘图标", "bshowTray", &ClientSettings::bshowTray},
    {"chkEntrustHint", "委托确认再次提示", "bEntrustHint", &ClientSettings::bEntrustHint},
    {"chkPreEntrstPageTransEntrustPage", "预埋单发送完不切换到委托界面", "bPreEntrustPageTransEntrstPage",
     &ClientSettings::bPreEntrustPageTransEntrstPage},
    {"chkPickOrderToNewEntrust", "通用委托打开后委托拾取到通用委托中", "bPickOrderToNewEntrust",
     &ClientSettings::bPickOrderToNewEntrust},
    {"chkCommNotClearlastOrderData", "通用委托不清空上次委托数据", "bNotClearCommEntrustData",
     &ClientSettings::bNotClearCommEntrustData},
};

// A line that reads as a sentence with a short number edit inside it, left-aligned.
QWidget* EditLine(QWidget* page, const char* name, QLineEdit*& edit, const char* editName, const char* before,
                  const char* after, QHBoxLayout*& layout) {
  // Hands back the edit and the row's layout through the reference parameters, so that the caller
  // can put more widgets on the line after it is built.
  auto* line = new QWidget(page);
  line->setObjectName(name);
  layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  edit = new QLineEdit(line);
  edit->setObjectName(editName);
  edit->setFixedWidth(48);
  layout->addWidget(new QLabel(QString::fromUtf8(before), line));
  layout->addWidget(edit);
  layout->addWidget(new QLabel(QString::fromUtf8(after), line));
  // The stretch is the last item and pushes the rest to the left. Anything added later belongs
  // before it, at count() - 1.
  layout->addStretch(1);
  return line;
}

}  // namespace

// Creates the boxes that ConnectImmediateOptionBoxes later fetches by name, so it has to run
// first. It sets no check marks itself.
void TfrmMain::BuildOptionBoxes() {
  // The ticket's own options on the common page, everything else on the further page.
  auto* common = new QGridLayout(pnlGeneralOptions);
  auto* extra = new QGridLayout(pnlExtraOptions);
  common->setAlignment(Qt::AlignTop);
  extra->setAlignment(Qt::AlignTop);
  int row = 0;
  auto box = [&](QCheckBox*& b, const char* name, const char* caption) {
    b = new QCheckBox(QString::fromUtf8(caption), pnlExtraOptions);
    b->setObjectName(name);
    extra->addWidget(b, row / 2, row % 2);
    ++row;
    optionBoxes_[name] = b;
    pairedOptionBoxes_.push_back(b);
  };
  int place = 0;
  AddTicketOptionBoxes(pnlGeneralOptions, common, place);
  for (auto [name, caption] : {std::pair{"CheckBoxShowDropOpen", "使用反向开仓功能"},
                               std::pair{"CheckBoxShowDropTodayDrop", "使用平仓+平今功能"}}) {
    auto* b = new QCheckBox(QString::fromUtf8(caption), pnlGeneralOptions);
    b->setObjectName(name);
    common->addWidget(b, place / 2, place % 2);
    ++place;
    optionBoxes_[name] = b;
    pairedOptionBoxes_.push_back(b);
  }
  for (const ImmediateOption& o : kImmediateOptions) {
    // The pointer is dropped after the loop turn; these boxes have no member of their own and are
    // reached by name.
    QCheckBox* b = nullptr;
    box(b, o.Box, o.Caption);
  }
  box(chkshownewCombinBtn, "chkshownewCombinBtn", "显示通用委托按钮");
  box(CheckBoxCombinePrice, "CheckBoxCombinePrice", "行情关联(点击买价、买量、卖价、卖量是否传递到委托界面)");
  box(chkLockScreen, "chkLockScreen", "启用自动锁屏");
  QWidget* page = pnlExtraOptions;
  // "系统等待" [minutes] "分钟后自动锁屏": the up-down and the buttons join the line later.
  QHBoxLayout* lock = nullptr;
  extra->addWidget(EditLine(page, "pnlLockTime", edtLockTime, "edtLockTime", "系统等待", "分钟后自动锁屏", lock),
                   row / 2 + 1, 0, 1, 2);
  rbFundJour = new QRadioButton(QString::fromUtf8("资金流水"), page);
  rbAllJour = new QRadioButton(QString::fromUtf8("全部流水"), page);
  extra->addWidget(rbFundJour, row / 2 + 2, 0);
  extra->addWidget(rbAllJour, row / 2 + 2, 1);
  QHBoxLayout* sound = nullptr;
  QWidget* soundLine = EditLine(page, "pnlSoundTime", edtSoundTime, "edtSoundTime",
                                "连续两次声音之间的播放时间间隔需大于", "秒", sound);
  auto* save = new QPushButton(QString::fromUtf8("保存"), soundLine);
  save->setObjectName("btnSaveSoundTime");
  // The line holds label, edit, label and stretch, so count() - 1 = 3 puts the button between the
  // last label and the stretch.
  sound->insertWidget(sound->count() - 1, save);
  extra->addWidget(soundLine, row / 2 + 3, 0, 1, 2);
  connect(save, &QPushButton::clicked, this, [this] {
    bool ok = false;
    int seconds = edtSoundTime->text().toInt(&ok);
    // No integer, or one below 1, is replaced in the edit itself: "abc" and "0" both become "1".
    // The edit's text is then what gets stored, so the user sees the value that was saved.
    if (!ok || seconds < 1) edtSoundTime->setText("1");
    settings_.PlaySoundTime = edtSoundTime->text().toStdString();
    WriteClientIniString(clientIni_, "configs", "PlaySoundTime", settings_.PlaySoundTime);
  });
}

void TfrmMain::ConnectImmediateOptionBoxes() {
  // The check mark is set before the signal is connected. The other way round, loading the
  // settings would fire toggled and write the ini again.
  for (const ImmediateOption& o : kImmediateOptions) {
    QCheckBox* b = OptionBox(o.Box);
    b->setChecked(settings_.*o.Flag);
    // Captures the row by value, which copies a few pointers to literals and a member pointer, so
    // the handler does not depend on the loop variable.
    connect(b, &QCheckBox::toggled, this, [this, o](bool on) {
      settings_.*o.Flag = on;
      WriteClientIniBool(clientIni_, "configs", o.Key, on);
    });
  }
}

}  // namespace deltrex
