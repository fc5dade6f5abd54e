// The site and proxy dialog: loading, deleting with renumbering, the proxy switch and the
// rewriting of an older plain proxy password.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "onlinetrade/main/site_settings.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

class SiteDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSites(file, "Address", {{"一", "10.0.0.1", "1", "11"}, {"二", "10.0.0.2", "2", "12"}, {"三", "10.0.0.3", "3", "13"}});
    WriteSites(file, "PriceAddress", {{"行情", "10.0.1.1", "8001", ""}});
    // These keys are written one by one and not through WriteProxySettings, because that would
    // store the password protected and the tests need the plain form of an older file.
    for (auto [key, value] : {std::pair<const char*, const char*>{"Index", "2"}, {"UseProxy", "1"}, {"ProxyType", "2"},
                              {"ProxyIp", "10.9.9.9"}, {"ProxyPort", "1080"}, {"UserCheck", "1"},
                              {"UserName", "u"}, {"UserPassword", "plainpw"}})
      plat::IniWriteString(file, "Address", key, value);
  }
  std::string Get(const char* section, const char* key) { return plat::IniGetString(file, section, key, "<none>"); }
  plat::testing::TempDir dir;
  std::string file = dir / "Deltrex.ini";
  plat::testing::MessageBoxRecorder boxes;
};

TEST_F(SiteDialog, DeletingTheSecondOfThreeRenumbersOnSave) {
  TfrmConfigueNew d(file);
  ASSERT_EQ(d.CboServerIp->count(), 3);
  // Index in the file counts from 1 and the box from 0, so "2" selects row 1. Saving adds the one
  // back: row 0 is written as "1" further down.
  EXPECT_EQ(d.CboServerIp->currentIndex(), 1);
  EXPECT_EQ(d.TradeSites[1].address, "10.0.0.2");
  EXPECT_EQ(d.CboSocksType->currentText(), "Socks 4");
  EXPECT_EQ(d.EditSocksPassword->text(), "plainpw");   // an older file's plain password
  // Must come before the click: the question is asked and answered inside btnDeleClick.
  boxes.Answer(plat::IDYES);
  d.btnDeleClick();
  EXPECT_EQ(boxes.last().text, "是否真的要删除该站点？");
  EXPECT_EQ(d.CboServerIp->currentIndex(), 0);
  // Up to here the deletion lives only in the dialog; this click writes the two sites left and
  // drops the keys of number 3.
  d.ztbtnOkClick();
  EXPECT_EQ(d.result(), plat::mrOk);
  EXPECT_EQ(ReadSites(file, "Address"), (std::vector<SiteRow>{{"一", "10.0.0.1", "1", "11"}, {"三", "10.0.0.3", "3", "13"}}));
  EXPECT_EQ(Get("Address", "Name3"), "<none>");
  EXPECT_EQ(Get("Address", "Index"), "1");
  for (const char* key : {"IP1", "IP2"}) EXPECT_EQ(Get("Address", key).find("10.0.0"), std::string::npos);
  // The plain password of the older file is rewritten in the stored form.
  const std::string stored = Get("Address", "UserPassword");
  EXPECT_NE(stored, "plainpw");
  EXPECT_TRUE(UnscrambleStoredText(stored).has_value());
  EXPECT_EQ(ReadProxySettings(file).password, "plainpw");
  EXPECT_EQ(Get("Address", "ProxyType"), "2");
}

TEST_F(SiteDialog, UncheckingTheProxyClearsItsFieldsAndSavesNone) {
  TfrmConfigueNew d(file);
  EXPECT_TRUE(d.EditSocksServer->isEnabled());
  d.CheckBoxUseProxy->click();
  EXPECT_FALSE(d.CboSocksType->isEnabled());
  EXPECT_EQ(d.EditSocksServer->text(), "");
  EXPECT_EQ(d.EditSocksPassword->text(), "");
  d.ztbtnOkClick();
  // Off is stored as "2", not as "0" or an empty value; on is "1".
  EXPECT_EQ(Get("Address", "UseProxy"), "2");
  EXPECT_EQ(Get("Address", "ProxyIp"), "");
  EXPECT_EQ(ReadProxySettings(file).password, "");
}

TEST_F(SiteDialog, CancelWritesNothingAndAChangedSiteKeepsItsPlace) {
  const std::string before = Get("Address", "IP2");
  {
    // The dialog goes out of scope without OK, so the deletion ends with it and the file keeps its
    // sites.
    TfrmConfigueNew d(file);
    boxes.Answer(plat::IDYES);
    d.btnDeleClick();
  }
  EXPECT_EQ(Get("Address", "IP2"), before);
  // Takes the place of the modal loop: BtnModiClick opens the address form, and the responder
  // fills it in and returns mrOk as if the user had pressed OK. The dynamic_cast throws if another
  // form turns up.
  auto previous = plat::SetModalFormResponder([](QDialog& form) {
    auto& a = dynamic_cast<TfrmAddress&>(form);
    EXPECT_EQ(a.EdtAddress->text(), "10.0.0.2");
    a.EdtAddress->setText("10.0.0.22");
    return plat::mrOk;
  });
  TfrmConfigueNew d(file);
  d.BtnModiClick();
  // Put back here so that forms opened by later tests are not answered by this responder.
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(d.TradeSites[1].address, "10.0.0.22");
  EXPECT_EQ(d.CboServerIp->currentIndex(), 1);
}

TEST_F(SiteDialog, EnterAndArrowsWalkTheSiteFields) {
  TfrmAddress a(false);
  a.show();
  a.activateWindow();
  // focusWidget returns null while no window of the program is active, so the keys have to wait
  // for activation.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return a.isActiveWindow(); }));
  const struct {
    QLineEdit* from;
    Qt::Key key;
    QLineEdit* to;
  } cases[] = {{a.EdtName, Qt::Key_Return, a.EdtAddress}, {a.EdtServerPort, Qt::Key_Down, a.EdtUdpPort},
               {a.EdtAddress, Qt::Key_Up, a.EdtName}};
  for (const auto& c : cases) {
    c.from->setFocus();
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    // sendEvent returns after the event was handled, so the new focus can be checked at once.
    QApplication::sendEvent(c.from, &press);
    EXPECT_EQ(QApplication::focusWidget(), c.to) << c.key;
  }
  EXPECT_TRUE(a.isVisible());   // Enter moved on and did not press the default button
}

}  // namespace
}  // namespace deltrex
