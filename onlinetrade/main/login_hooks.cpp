/*
 * Fills the login window's hooks with the site speed test and the certificate check. The site
 * hooks share one state: the tick creates and advances the speed run, while the best-site choice
 * and the speed test window read its results. The certificate hook writes to the caller's
 * CertificateLogin by reference, so that object must outlive the hooks. A later recheck compares a
 * new certificate text with the one kept there.
 */
#include "onlinetrade/main/login_hooks.h"

#include <QComboBox>
#include <QTimer>

#include "onlinetrade/main/site_speed.h"
#include "platform/files.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The site box's entries as the speed test names them (GBK).
StringList SiteEntries(const TfrmLogin& login) {
  StringList entries;
  if (!login.CboServerIp) return entries;
  for (int i = 0; i < login.CboServerIp->count(); ++i)
    entries.push_back(plat::Utf8ToGbk(login.CboServerIp->itemText(i).toStdString()));
  return entries;
}

// setCurrentIndex does not emit activated, so the change handler is called by hand to store the
// new index. An index outside the list changes nothing.
void SelectEntry(TfrmLogin& login, int index) {
  if (!login.CboServerIp || index < 0 || index >= login.CboServerIp->count()) return;
  login.CboServerIp->setCurrentIndex(index);
  login.CboServerIpChange();
}

}  // namespace

struct LoginSideState {
  std::string ini;
  // The hidden run of the automatic choice; made at its first tick.
  std::unique_ptr<BestSiteRun> run;
};

LoginHooks MakeLoginHooks(const std::string& iniPath, CertificateLogin& cert) {
  // std::function needs copyable captures and the state holds a unique_ptr; the shared_ptr also
  // lets copied hooks work on the same run.
  auto state = std::make_shared<LoginSideState>();
  state->ini = iniPath;
  LoginHooks hooks;
  hooks.ChooseBestServerTick = [state](TfrmLogin& login) {
    if (!state->run)
      state->run = std::make_unique<BestSiteRun>(
          [ini = state->ini] { return std::make_unique<SiteSpeedTest>(ReadSpeedTestRows(ini)); });
    if (state->run->Tick() && login.tmrChooseBestServer) login.tmrChooseBestServer->stop();
  };
  hooks.ChooseBestSite = [state](TfrmLogin& login) {
    if (!state->run) return true;   // no results yet: the chosen site stays
    bool ok = ApplyBestSiteChoice(state->run->Results(), SiteEntries(login), state->ini, login.AutoChooseSite,
                                  [&login](int i) { SelectEntry(login, i); });
    if (!ok && login.tmrChooseBestServer) login.tmrChooseBestServer->stop();
    return ok;
  };
  hooks.OpenSpeedTest = [state](TfrmLogin& login) {
    // The run pointer is null until the first tick has made it.
    ShowSpeedTestWindow(state->run.get(), state->ini, [&login](const std::string& nameGbk) {
      SelectEntry(login, FindSiteEntry(SiteEntries(login), nameGbk));
    });
  };
  hooks.ExecuteCALogin = [&cert](TROperator& op, TradeSocket&) { return CertificateLoginStep(op, true, cert); };
  return hooks;
}

CertRechecker CertificateRecheckOf(const TROperator& op, const CertificateLogin& login) {
  return [&op, &login] {
    // A fresh record takes the second check, so the login's own text stays intact for the
    // comparison.
    CertificateLogin again;
    if (!ExecuteCALogin(op, again, SoftTokenLibrary(DefaultTokenFolder()), plat::ProgramDir()))
      return CertRecheck::Failed;
    return again.CertificateText == login.CertificateText ? CertRecheck::Ok : CertRecheck::OtherOwner;
  };
}

}  // namespace deltrex
