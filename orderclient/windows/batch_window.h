// "批量下单设置": the batch groups and their members. Groups are added, renamed and deleted by
// number; members come from the accounts the user may trade, with the default flags and ratios of
// the "默认值" box; one member is the group's reference customer. Closing stores the shown group,
// writes the group file and marks the file as new-format in Config.ini. Modal, GUI thread.
#pragma once

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

#include "orderclient/windows/batch_groups.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace plat {
class TreeList;
}

namespace corvord {

class TfrmBrtchDown : public QDialog {
 public:
  // accounts: (account, customer name) of every account the user may trade.
  // styleSource: the orders window's grid, whose look the three grids take (none: their own).
  TfrmBrtchDown(BrtchGroupList& groups, std::vector<std::pair<std::string, std::string>> accounts,
                std::string groupFile, std::string configFile, QWidget* parent = nullptr,
                const plat::TreeList* styleSource = nullptr);

  void ShowGroup(BrtchGroupRecord* group);
  void StoreMembers();
  void AddCandidates(bool all);
  void DeleteMembers(bool all);
  void AllDefault();
  void Reverse();
  void MoveMember(bool up);
  void SetReference();
  void AddGroup();
  void DeleteGroup();
  void FillGroups(int select);
  // "确定" and the close box alike.
  void done(int result) override;

  QTreeWidget *dxUserList, *dxGroupList, *dxTreeList;
  QCheckBox *ckSingle, *ckGroup;
  QSpinBox *sedSingleVol, *sedGroupVol;
  QPushButton *btnAdd, *btnAllAdd, *btnDel, *btnAllDel, *btnAllDef, *btnReverse, *btnUp, *btnDown, *btnBase,
      *btnAddGroup, *btnDelGroup, *btnHelp, *btnOk;
  QLineEdit *edGroupNO, *edGroupName;
  QLabel *stHelp, *StatusBar;

 private:
  void AddMemberRow(const BrtchMemberRecord& m);
  void ShowReferenceText();
  // The reference customer's row in bold on yellow.
  void MarkReference();
  bool modified_ = false;
  bool filling_ = false;
  BrtchGroupList& groups_;
  std::vector<std::pair<std::string, std::string>> accounts_;
  std::string groupFile_, configFile_;
};

}  // namespace corvord
