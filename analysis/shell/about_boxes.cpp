// The user information box and the version box.
#include <QFont>
#include <functional>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "analysis/controls/xp_button.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/info_menus.h"
#include "analysis/shell/maker_name.h"
#include "analysis/shell/shell_dialogs.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The maker's defaults of the user information box.
constexpr char kProductTitle[] = "zenterm 期货行情分析系统";
constexpr char kMakerTelephone[] = "客服电话: 400-000-0000";
// Height of the white strip that paintEvent draws behind the title; the first label below it
// starts at y 64, so a taller band would run into the company line.
constexpr int kBandHeight = 54;
constexpr plat::COLORREF kBandLine = 10070188;

// A COLORREF holds red in its lowest byte, then green, then blue. kBandLine, 10070188, comes apart
// as red 172, green 168 and blue 153.
QColor ColorOf(plat::COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A label that acts on a click.
class LinkLabel : public QLabel {
 public:
  LinkLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Acts on the press itself, not the release, and for the left button alone; an empty callback
    // is ignored.
    if (e->button() == Qt::LeftButton && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

void LoadBanner(QLabel* banner) {
  const std::string logo = ProgramFile(".\\logo.bmp");
  // Without the bitmap the label keeps no picture and shows just the background its owner gave it.
  if (plat::FileExists(logo)) banner->setPixmap(QPixmap(Q(logo)));
}

}  // namespace

// ---- TAboutBox

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setWindowTitle(Q("用户信息"));
  setFixedSize(340, 230);
  TitleLabel = MakeLabel(this, kProductTitle, 16, 14, 310, 28);
  QFont title = TitleLabel->font();
  title.setPointSize(14);
  title.setBold(true);
  TitleLabel->setFont(title);
  // The label stays hidden and serves as the store of the title's text, font, colour and place;
  // paintEvent draws the title from it over the white band.
  TitleLabel->hide();
  CompanyLabel = MakeLabel(this, kMakerCompany, 16, 64, 310, 18);
  ContactLabel = MakeLabel(this, kMakerTelephone, 16, 84, 310, 18);
  UserCaption = MakeLabel(this, "用户名:", 16, 112, 60, 18);
  UserValue = MakeLabel(this, "未登录", 80, 112, 246, 18);
  ServerCaption = MakeLabel(this, "登录至:", 16, 132, 60, 18);
  ServerValue = MakeLabel(this, "－", 80, 132, 246, 18);
  ExpiryCaption = MakeLabel(this, "到期日:", 16, 152, 60, 18);
  ExpiryValue = MakeLabel(this, "－", 80, 152, 246, 18);
  OkButton = MakeButton(this, "确定", 250, 190, 75, 25, [this] { done(plat::mrOk); });
  OkButton->SetDefault(true);
}

// Fills the box from the login fields and the INI files, so LoggedIn, UserName and ExpiryDate must
// be set before the call. The constants passed along are the defaults for names the INI file does
// not give.
void TAboutBox::Prepare() {
  const std::string ini = ProgramFile("..\\CFG\\USERSETTING.INI");
  TitleLabel->setText(Q(plat::IniGetString(ini, "UserInfo", "name", kProductTitle)));
  CompanyLabel->setText(Q(plat::IniGetString(ini, "UserInfo", "company", kMakerCompany)));
  ContactLabel->setText(Q(plat::IniGetString(ini, "UserInfo", "telephone", kMakerTelephone)));
  // Captions and values are greyed together while nobody is logged in.
  for (QLabel* line : {UserCaption, UserValue, ServerCaption, ServerValue, ExpiryCaption, ExpiryValue}) {
    line->setEnabled(LoggedIn);
  }
  // The placeholders are written again here, not just in the constructor, so a box prepared after
  // a logout does not keep the former user's values.
  if (!LoggedIn) {
    UserValue->setText(Q("未登录"));
    ServerValue->setText(Q("－"));
    ExpiryValue->setText(Q("－"));
    return;
  }
  // UserName is a fixed-size field, so its full size goes along to bound the conversion.
  UserValue->setText(Q(plat::FieldToUtf8(UserName, sizeof UserName)));
  ServerValue->setText(Q(plat::IniGetString(ProgramFile(".\\server.ini"), "Server", "dsAddr", "")));
  ExpiryValue->setText(Q(FormatExpiryDate(ExpiryDate)));
}

// The base class paints first, then the band covers the top 54 pixels, with its line at y 52 (54 -
// 2), then the title goes on top. Another order would hide the title or the line.
void TAboutBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  p.fillRect(0, 0, width(), kBandHeight, Qt::white);
  p.fillRect(0, kBandHeight - 2, width(), 1, ColorOf(kBandLine));
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font = TitleLabel->font();
  // The strategy is set on a copy of the font, so the label's own font is left as it is.
  font.setStyleStrategy(QFont::PreferAntialias);
  p.setFont(font);
  p.setPen(TitleLabel->palette().color(QPalette::WindowText));
  p.drawText(TitleLabel->geometry(), Qt::AlignLeft | Qt::AlignVCenter, TitleLabel->text());
}

// ---- Trighrbox

Trighrbox::Trighrbox(QWidget* owner, std::uint32_t version) : QDialog(owner), version_(version) {
  setWindowTitle(Q("关于"));
  setFixedSize(360, 260);
  Banner = MakeLabel(this, "", 0, 0, 360, 60);
  // The white background is set before the logo is looked for, so the strip is white even when
  // there is no picture.
  Banner->setStyleSheet(QStringLiteral("background: white"));
  LoadBanner(Banner);
  MakeLabel(this, "zenterm 期货行情分析系统", 16, 70, 330, 18);
  MakeLabel(this, std::string(kMakerCompany) + "  版权所有", 16, 92, 330, 18);
  MakeLabel(this, "客服电话: 400-000-0000", 16, 114, 330, 18);
  MakeLabel(this, "版本:", 16, 140, 40, 18);
  VersionLabel = new LinkLabel(this, [this] { VersionClick(); });
  VersionLabel->setGeometry(60, 140, 200, 18);
  VersionLabel->setText(Q(FormatProgramVersion(version_)));
  MakeLabel(this, "网址:", 16, 162, 40, 18);
  WebLabel = new LinkLabel(this, [this] { WebClick(); });
  WebLabel->setGeometry(60, 162, 280, 18);
  WebLabel->setText(Q(ReadHelpAddresses().webServer));
  OkButton = MakeButton(this, "确定", 270, 220, 75, 25, [this] { done(plat::mrOk); });
  OkButton->SetDefault(true);
}

// The version number becomes the page anchor: version 123 opens the update log at "#v123". The
// address is read again at the click and not taken from the label.
void Trighrbox::VersionClick() {
  OpenInBrowser(ReadHelpAddresses().webServer + "/helponline/updatelog.htm#v" + std::to_string(version_));
}

void Trighrbox::WebClick() { OpenInBrowser(ReadHelpAddresses().webServer); }

void Trighrbox::OpenInBrowser(const std::string& address) {
  // Silent on success; a failure is shown in a message box owned by this form.
  if (!plat::OpenUrl(address)) {
    plat::MessageBox(FormHandle(this), "无法启动浏览器。  ", "错误", plat::MB_OK | plat::MB_ICONERROR);
  }
}

}  // namespace zenterm
