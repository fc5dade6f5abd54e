// The site and proxy settings dialog of the login window, and the dialog of one site: they edit
// the trade and price sites and the proxy of Deltrex.ini.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "onlinetrade/main/deltrex_ini.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace deltrex {

// Modal form for a single site that touches neither the file nor the site lists. The caller fills
// it with SetRow if there is a site to change, shows it, and takes Row() only after OK.
class TfrmAddress : public QDialog {
 public:
  // priceSite greys out EdtUdpPort for the life of the dialog.
  explicit TfrmAddress(bool priceSite, QWidget* parent = nullptr);
  QLineEdit* EdtName = nullptr;
  QLineEdit* EdtAddress = nullptr;
  QLineEdit* EdtServerPort = nullptr;
  QLineEdit* EdtUdpPort = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  SiteRow Row() const;
  void SetRow(const SiteRow& row);
};

// Works on copies of the sites until OK writes them, so a caller can run it modally and treat
// cancel as no change to the file.
class TfrmConfigueNew : public QDialog {
 public:
  explicit TfrmConfigueNew(std::string settingsFile, QWidget* parent = nullptr);

  QComboBox* CboServerIp = nullptr;
  QPushButton* BtnAdd = nullptr;
  QPushButton* BtnModi = nullptr;
  QPushButton* btnDele = nullptr;
  QComboBox* CboPriceServerIp = nullptr;
  QPushButton* btnPriceAdd = nullptr;
  QPushButton* btnPriceModi = nullptr;
  QPushButton* btnPriceDele = nullptr;
  QCheckBox* CheckBoxUseProxy = nullptr;
  QComboBox* CboSocksType = nullptr;
  QLineEdit* EditSocksServer = nullptr;
  QLineEdit* EditSocksPort = nullptr;
  QCheckBox* CheckBoxUserCheck = nullptr;
  QLineEdit* EditSocksUserName = nullptr;
  QLineEdit* EditSocksPassword = nullptr;
  QCheckBox* ChbExchangePrice = nullptr;
  QCheckBox* chkChooseBestTradeServer = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // Parallel to CboServerIp, as PriceSites is to CboPriceServerIp: code that changes one must
  // change the other at the same index.
  std::vector<SiteRow> TradeSites;
  std::vector<SiteRow> PriceSites;

  // The login window's automatic-choice timer follows the box at once.
  std::function<void(bool)> OnChooseBestChanged;

  // The flag chooses the vector and combo box to work on: false for trade sites, true for price
  // sites.
  void BtnAddClick() { AddSite(false); }
  void BtnModiClick() { ModifySite(false); }
  void btnDeleClick() { DeleteSite(false); }
  void btnPriceAddClick() { AddSite(true); }
  void btnPriceModiClick() { ModifySite(true); }
  void btnPriceDeleClick() { DeleteSite(true); }
  void CboServerIpChange();
  void CboPriceServerIpChange();
  void CheckBoxUseProxyClick();
  void CheckBoxUserCheckClick();
  void ztbtnOkClick();

 private:
  // Meant to run once, from the constructor: it appends to the combo boxes without clearing them.
  void FormCreate();
  void AddSite(bool price);
  void ModifySite(bool price);
  void DeleteSite(bool price);
  void EnableProxyFields(bool use, bool user);

  // Path of the ini file, read by FormCreate and written by ztbtnOkClick.
  std::string file_;
};

}  // namespace deltrex
