// The certificate login against software tokens issued in the test: PIN rules, the error
// table, the expiry reminder, subject matching, the wrong-PIN count, the CA log and the window.
#include "onlinetrade/main/cert_login.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/testing/token_test_ca.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Drives the certificate login from its text helpers up to its window, against token files issued
// on the spot. The CertCheck fixture writes a CA, a revocation list and one key into a temporary
// folder, and Loader() hands that folder to TRCDoneForCA as its library. Check() then runs the
// steps in order, and the tests read the outcome from the hints, the recorded boxes, the log and
// the load count. CertWindow puts the real dialog on top by answering its modal loop with typed
// keys. Clock, program folder and modal responder are shared by the whole process, so each is put
// back after use.
constexpr std::int64_t kNow = 1797566400;   // 2026-12-18 04:00 UTC
constexpr std::int64_t kDay = 86400;
// Eight characters, the longest PIN that PinRefusal lets through.
constexpr const char* kPin = "12345678";

// The two characters are matched as upper-case hex, so "1F" gets the general text while "1f" gets
// none. "38" and "40" also give an empty text, which leaves the caller to supply its own words, as
// LibraryGapsAndUnknownCodes checks.
TEST(CertificateErrorText, LastTwoDigitsPickTheMessage) {
  struct Case {
    const char* digits;
    std::string text;
  } cases[] = {
      {"00", "装载动态库出错！！！错误编号:82040000"},
      {"03", "私钥密码错误！！！错误编号：82040003"},
      {"17", "黑名单文件错误,错误编号：82040017"},
      {"37", "私钥密码密码长度错误。最长8位！！！错误编号：82040037"},
      {"04", "系统错误,错误编号：82040004"},
      {"1F", "系统错误,错误编号：8204001F"},
      {"33", "系统错误,错误编号：82040033"},
      {"36", "系统错误,错误编号：82040036"},
      {"FF", "系统错误,错误编号：820400FF"},
      {"10", "系统错误,错误编号：820400010"},
      {"38", ""},
      {"40", ""},
      {"1f", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CertificateErrorText(c.digits), c.text) << c.digits;

  const std::string dashes(51, '-');
  // The only multi-line message; its two dash rules must be exactly 51 long to match.
  EXPECT_EQ(CertificateErrorText("0A"), "初始化错误！！！错误编号：8204000A\r\n" + dashes +
                                            "\r\n1、请查看USB KEY驱动是否安装好；\r\n2、请查看USB KEY密码是否被锁；\r\n"
                                            "3、请检查USB KEY是否插好\r\n" +
                                            dashes + "\r\n");
  EXPECT_EQ(ResultCodeText(0x8204001A), "8204001A");
}

// PinRefusal returns the text to show, so an empty string means the PIN is accepted.
TEST(CertificateLoginText, PinRulesAndBlankRemoval) {
  EXPECT_EQ(PinRefusal(""), "请输入认证密码！");
  EXPECT_EQ(PinRefusal("12345678"), "");
  EXPECT_EQ(PinRefusal("123456789"), "密码最大长度不能超过8位！");
  // These eight characters take 24 bytes in UTF-8, so a limit counted in bytes would refuse them.
  EXPECT_EQ(PinRefusal("密码密码密码密码"), "") << "eight characters, whatever their bytes";
  EXPECT_FALSE(PinFieldAccepts(' '));
  EXPECT_TRUE(PinFieldAccepts('1'));

  EXPECT_EQ(ReplaceAllOccurrences("张 三  丰", " ", ""), "张三丰");
  // Inserted text is not searched again and neighbouring matches are each replaced: a, yz, b, yz,
  // yz.
  EXPECT_EQ(ReplaceAllOccurrences("aXbXX", "X", "yz"), "ayzbyzyz");
  // An empty search text matches nothing and leaves the input as it is.
  EXPECT_EQ(ReplaceAllOccurrences("abc", "", "z"), "abc");
}

// A token folder issued by a test authority, the clock held still, boxes recorded.
class CertCheck : public ::testing::Test {
 protected:
  // The clock is held before anything is issued, because the list and the key are dated from kNow.
  // The list revokes serial 66 alone, so the default key with serial 2 passes.
  void SetUp() override {
    plat::SetUnixTimeSource([] { return kNow; });
    plat::SetProgramDirOverride(dir.path());
    dir.Write("key/ca.pem", ca.CertificatePem());
    dir.Write("key/black.crl", ca.RevocationListPem({66}, kNow));
    Token();
  }
  // Both overrides live outside the fixture, so without this later tests would run with the held
  // clock and this test's folder.
  void TearDown() override {
    plat::SetUnixTimeSource(nullptr);
    plat::SetProgramDirOverride("");
  }

  // Issues the key; validity given as whole days left from now.
  void Token(int daysLeft = 365, std::string subject = "张三丰", long serial = 2) {
    plat::testing::TokenCertSpec spec;
    spec.pin = kPin;
    spec.subject = std::move(subject);
    spec.serial = serial;
    spec.notBefore = kNow - 10 * kDay;
    // The extra hour keeps the count of whole days left at daysLeft: 30 days and one hour still
    // reads as 30. With 0 the key has an hour to run but no whole day, which the login treats as
    // expired.
    spec.notAfter = kNow + daysLeft * kDay + 3600;
    // The file name stays the same, so issuing again replaces the earlier key.
    dir.Write("key/usb1.p12", ca.IssueToken(spec));
  }

  // Wraps the real loader to count how often a login gets as far as loading the library. The
  // returned function holds this, so it must not outlive the fixture.
  CertLibraryLoader Loader() {
    CertLibraryLoader inner = SoftTokenLibrary(dir / "key");
    return [this, inner] {
      ++loads;
      return inner();
    };
  }

  // The default name carries a blank that the issued subject lacks, so every passing check also
  // relies on blanks being removed. Names go in as GBK, and each hint is appended to hints in the
  // order it is given.
  TDoneForCAItem Item(std::string pin, std::string user = plat::Utf8ToGbk("张 三丰")) {
    return TDoneForCAItem{std::move(pin), [this](std::string_view t) { hints.emplace_back(t); }, false, user};
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : boxes.shown()) out.push_back(b.text);
    return out;
  }

  // The log is named after the local day of the held clock and stored as GBK, so it is converted
  // before comparing. A file that is not there reads as empty text. The folder is relative to the
  // temporary one and needs its trailing slash.
  std::string LogText(const std::string& folder = "log/") const {
    const plat::DateTime t = plat::LocalFromUnix(kNow);
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02dca.log", t.year, t.month, t.day);
    return plat::GbkToUtf8(plat::ReadFileBytes(dir / (folder + name)).value_or(""));
  }

  plat::testing::TempDir dir;
  plat::testing::TestCertAuthority ca;
  plat::testing::MessageBoxRecorder boxes;
  std::vector<std::string> hints;
  int loads = 0;
};

TEST_F(CertCheck, AGoodKeyPassesEveryStepAndLogsOnlyTheSteps) {
  TRCDoneForCA c(Loader());
  ASSERT_TRUE(plat::MakeDirs(dir / "log"));
  c.SetLogFolder(dir / "log");
  ASSERT_TRUE(c.Check(Item(kPin)));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(c.CertificatePointer(), nullptr);
  EXPECT_TRUE(c.SessionOpen());
  // The whole list is compared, so an added, dropped or reordered step fails here.
  EXPECT_EQ(hints, (std::vector<std::string>{"正在初始化...", "正在读取证书...", "正在验证证书有效期...", "用户名校验成功！",
                                             "配置参数设置成功！", "正在验证黑名单,请稍候...", "黑名单验证成功！"}));

  // Built with the same local conversion as the expected file name, so the result does not depend
  // on the machine's time zone.
  const plat::DateTime t = plat::LocalFromUnix(kNow);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d->", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const std::string s(stamp);
  EXPECT_EQ(LogText(), s + "初始化OK\r\n" + s + "取证书OK\r\n" + s + "数字证书剩余有效天数:365天！\r\n" + s +
                           "黑名单验证成功！\r\n");
  // The log is a plain file on disk and must not hold the PIN.
  EXPECT_EQ(LogText().find(kPin), std::string::npos);

  TRCDoneForCA later(Loader());
  ASSERT_TRUE(later.Check(Item(kPin)));
  EXPECT_NE(LogText("").find("初始化OK"), std::string::npos) << "no folder set: beside the program";
}

// The reminder starts at 30 whole days and still lets the login pass; 31 shows nothing. At 0 and
// below the login fails with the warning icon instead.
TEST_F(CertCheck, ExpiryReminderFromThirtyDaysAndFailureOnceExpired) {
  struct Case {
    int days;
    bool passes;
    std::string box;   // start of the one box shown, or empty
  } cases[] = {
      {31, true, ""},
      {30, true, "您的数字证书有效期还有:30天！\r\n"},
      {1, true, "您的数字证书有效期还有:1天！\r\n"},
      {0, false, "您的数字证书已过期！\r\n"},
      {-3, false, "您的数字证书已过期！\r\n"},
  };
  for (const Case& k : cases) {
    Token(k.days);
    // A new recorder for each case, so that its count starts from zero.
    plat::testing::MessageBoxRecorder rec;
    TRCDoneForCA c(Loader());
    EXPECT_EQ(c.Check(Item(kPin)), k.passes) << k.days;
    if (k.box.empty()) {
      EXPECT_EQ(rec.count(), 0u) << k.days;
    } else {
      ASSERT_EQ(rec.count(), 1u) << k.days;
      EXPECT_EQ(rec.last().text, k.box + CertificateRenewalReminder());
      // The mask 0xF0 keeps only the icon bits of the message box flags.
      EXPECT_EQ(rec.last().flags & 0xF0,
                k.passes ? unsigned(plat::MB_ICONINFORMATION) : unsigned(plat::MB_ICONWARNING));
    }
  }
}

// Blanks are taken out of the client name only. In the last case the name becomes 张三丰 while the
// subject keeps its blank, so the two differ although they were given alike. The third case shows
// that a matching beginning is not enough.
TEST_F(CertCheck, SubjectMustMatchTheClientNameWithoutBlanks) {
  struct Case {
    std::string subject, user;
    bool passes;
  } cases[] = {
      {"张三丰", "张 三丰", true},
      {"张三丰", " 张三丰 ", true},
      {"张三丰", "张三", false},
      {"张 三丰", "张 三丰", false},
  };
  for (const Case& k : cases) {
    Token(365, k.subject);
    plat::testing::MessageBoxRecorder rec;
    TRCDoneForCA c(Loader());
    EXPECT_EQ(c.Check(Item(kPin, plat::Utf8ToGbk(k.user))), k.passes) << k.subject << "/" << k.user;
    if (!k.passes) {
      ASSERT_EQ(rec.count(), 1u);
      EXPECT_EQ(rec.last().text, "用户名校验失败！");
    }
  }
}

// One TRCDoneForCA serves all the calls because the count lives in that object. Two misses bring
// it to 2, the right PIN back to 0, and only then do three more reach 3 and the closing message.
TEST_F(CertCheck, ThreeWrongPinsInARowEndButARightOneResetsTheCount) {
  TRCDoneForCA c(Loader());
  EXPECT_FALSE(c.Check(Item("1111")));
  EXPECT_FALSE(c.Check(Item("2222")));
  EXPECT_EQ(c.WrongPinCount(), 2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"私钥密码错误！！！错误编号：82040003", "私钥密码错误！！！错误编号：82040003"}));
  EXPECT_EQ(hints.back(), "初始化失败！");
  EXPECT_TRUE(c.Check(Item(kPin)));
  EXPECT_EQ(c.WrongPinCount(), 0);

  for (int i = 0; i < 3; ++i) EXPECT_FALSE(c.Check(Item("0000")));
  EXPECT_EQ(c.WrongPinCount(), 3);
  EXPECT_EQ(Boxes().back(), "错误次数达到三次,即将退出系统！");
  EXPECT_EQ(boxes.last().flags & 0xF0, unsigned(plat::MB_ICONINFORMATION));
}

TEST_F(CertCheck, RevokedKeysAndMissingPiecesFailWithTheirTexts) {
  Token(365, "张三丰", 66);
  TRCDoneForCA revoked(Loader());
  EXPECT_FALSE(revoked.Check(Item(kPin)));
  EXPECT_EQ(Boxes().back(), "证书已废除！！！错误编号：82040016");
  EXPECT_EQ(hints.back(), "黑名单验证失败！");

  plat::RemoveFile(dir / "key/black.crl");
  // Issued again with the unrevoked serial, so the failure below can come only from the list that
  // was removed.
  Token();
  EXPECT_FALSE(TRCDoneForCA(Loader()).Check(Item(kPin)));
  EXPECT_EQ(Boxes().back(), "黑名单文件错误,错误编号：82040017");
  EXPECT_EQ(hints.back(), "配置参数设置失败！");

  EXPECT_FALSE(TRCDoneForCA(SoftTokenLibrary(dir / "nowhere")).Check(Item(kPin)));
  EXPECT_EQ(Boxes().back(), "动态链接库调用失败");

  plat::RemoveFile(dir / "key/usb1.p12");
  // The revocation list is still gone at this point, yet the text is about the key, which shows
  // that the key is opened before the list is needed.
  EXPECT_FALSE(TRCDoneForCA(Loader()).Check(Item(kPin)));
  EXPECT_EQ(Boxes().back(), "读写私钥设备失败！！！错误编号：82040002");
}

TEST_F(CertCheck, LibraryGapsAndUnknownCodes) {
  // Builds a library in which only the first two calls work and the others stay empty; edit then
  // removes or replaces single calls for each case.
  auto with = [](std::function<void(CertLibrary&)> edit) -> CertLibraryLoader {
    return [edit] {
      auto lib = std::make_unique<CertLibrary>();
      lib->SE_InitialSession = [](int, std::string_view, std::string_view) { return 0u; };
      lib->SE_GetSelfCertificate = [](int, std::string_view, std::string_view, std::uint8_t*, std::uint16_t* len) {
        *len = 10;
        return 0u;
      };
      edit(*lib);
      return lib;
    };
  };
  EXPECT_FALSE(TRCDoneForCA(with([](CertLibrary& l) { l.SE_InitialSession = nullptr; })).Check(Item(kPin)));
  EXPECT_EQ(Boxes().back(), "GetProcAddress调用失败");

  const std::size_t before = boxes.count();
  EXPECT_FALSE(TRCDoneForCA(with([](CertLibrary&) {})).Check(Item(kPin))) << "no validity call";
  EXPECT_EQ(boxes.count(), before) << "a missing later call ends the check without a box";

  EXPECT_FALSE(TRCDoneForCA(with([](CertLibrary& l) {
                 // Code ending in 40 has no text in the table, so the initialising step must show
                 // its own message.
                 l.SE_InitialSession = [](int, std::string_view, std::string_view) { return 0x82040040u; };
               })).Check(Item(kPin)));
  EXPECT_EQ(Boxes().back(), "初始化失败！请检查USB KEY是否正常");

  EXPECT_FALSE(TRCDoneForCA(with([](CertLibrary& l) {
                 // The same code from the certificate step ends in the general text with the full
                 // number instead.
                 l.SE_GetSelfCertificate = [](int, std::string_view, std::string_view, std::uint8_t*,
                                              std::uint16_t*) { return 0x82040040u; };
               })).Check(Item(kPin)));
  EXPECT_EQ(Boxes().back(), "系统错误,错误编号：82040040") << "never an empty box";
}

// --- the window ---

void Type(QLineEdit* edit, const QString& text) {
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(edit, &press);
  }
}

class CertWindow : public CertCheck {
 protected:
  // Runs the window; each entry is typed and confirmed in turn while the window stays open.
  bool Run(std::vector<QString> entries) {
    // Takes the place of the modal loop. It stops as soon as the form has a result, and cancels
    // once the entries run out, so a Run without a successful login returns false.
    plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& d) {
      auto& form = static_cast<TfrmCA&>(d);
      for (const QString& e : entries) {
        form.edtPass->clear();
        Type(form.edtPass, e);
        // Records what the edit really held, which can be less than what was typed.
        typed.push_back(form.edtPass->text());
        form.btnOKClick();
        if (form.result() != 0) return form.result();
      }
      return int(plat::mrCancel);
    });
    op.ClientNo = 10001;
    op.ClientName = plat::Utf8ToGbk("张三丰");
    bool ok = ExecuteCALogin(op, login, Loader(), dir / "prog/");
    // The responder refers to local variables of this call, so it must not stay installed after
    // the return.
    plat::SetModalFormResponder(previous);
    return ok;
  }

  TROperator op;
  CertificateLogin login;
  std::vector<QString> typed;
};

// The entry has nine characters with its blank, and passes because the blank never enters the
// field.
TEST_F(CertWindow, BlanksAreDroppedAndTheCertificateIsKeptAsText) {
  ASSERT_TRUE(Run({"1234 5678"}));
  EXPECT_EQ(typed, std::vector<QString>{"12345678"});
  EXPECT_EQ(login.CertificateText.size() % 2, 0u);
  EXPECT_GT(login.CertificateText.size(), 200u) << "the whole certificate, not up to its first zero byte";
  // Nothing in the test creates this folder, so the login must have done it.
  EXPECT_TRUE(plat::DirExists(dir / "prog/10001"));
  EXPECT_NE(LogText("prog/10001/").find("初始化OK"), std::string::npos) << "a fresh log beside the program";
}

// A refused entry leaves the window open for the next one. The third is a wrong PIN, after which
// the entries run out and the window is cancelled.
TEST_F(CertWindow, LongOrEmptyPinsNeverReachTheKey) {
  EXPECT_FALSE(Run({"123456789", "", "1111"}));
  EXPECT_EQ(loads, 1) << "only the third entry was tried";
  EXPECT_EQ(Boxes()[0], "密码最大长度不能超过8位！");
  EXPECT_EQ(Boxes()[1], "请输入认证密码！");
}

TEST_F(CertWindow, TheThirdWrongPinClosesTheWindowAndTwoThenARightOneLogsIn) {
  // The right PIN in fourth place is never typed, since the third miss already gave the form a
  // result.
  EXPECT_FALSE(Run({"1111", "2222", "3333", kPin}));
  EXPECT_EQ(loads, 3);
  EXPECT_EQ(Boxes().back(), "错误次数达到三次,即将退出系统！");

  // loads adds up over the whole test, so it is cleared before the second window. That window
  // allows two misses again, so the count does not carry over from the first.
  loads = 0;
  EXPECT_TRUE(Run({"1111", "2222", kPin}));
  EXPECT_EQ(loads, 3);
}

TEST_F(CertCheck, TheProgramShowsTheWindowOnlyWhenTheLoginAskedForIt) {
  int shown = 0;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& d) {
    ++shown;
    auto& form = static_cast<TfrmCA&>(d);
    Type(form.edtPass, kPin);
    form.btnOKClick();
    return form.result() ? form.result() : int(plat::mrCancel);
  });
  TROperator op;
  op.ClientNo = 10001;
  op.ClientName = plat::Utf8ToGbk("张三丰");
  CertificateLogin login;
  // With the flag off the step succeeds at once, without a window or a certificate.
  EXPECT_TRUE(CertificateLoginStep(op, false, login));
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(login.CertificateText.empty());

  EXPECT_FALSE(CertificateLoginStep(op, true, login)) << "no key beside the program";
  EXPECT_EQ(Boxes().back(), "动态链接库调用失败");

  // The step looks for usbkey in the program folder, whereas the fixture issues into key. Renaming
  // the folder is what makes the second attempt succeed.
  plat::RenameFile(dir / "key", dir / "usbkey");
  EXPECT_TRUE(CertificateLoginStep(op, true, login));
  // One window for each of the two calls that asked for it.
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(login.CertificateText.empty());
  plat::SetModalFormResponder(previous);
}

}  // namespace
}  // namespace deltrex
