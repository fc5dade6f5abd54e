#include "platform/shell_open.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;
using plat::testing::TempDir;

TEST(ShellOpen, OpensOnlyWebAndMailAddresses) {
  std::vector<std::string> opened;
  testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  };
  for (Case c : {Case{"http://www.example.com/helponline/updatelog.htm#v20000137", true},
                 Case{"HTTPS://example.com", true}, Case{"mailto:support@example.com", true},
                 Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                 Case{"ftp://example.com", false},
                 Case{"http://", false}, Case{"http://example.com/\nx", false}, Case{"iexplore.exe", false},
                 Case{"", false}}) {
    EXPECT_EQ(OpenUrl(c.url), c.opens) << c.url;
  }
  EXPECT_EQ(opened.size(), 3u);
  TempDir dir;
  dir.Write("update.txt", "URL:http://example.com\n");
  EXPECT_TRUE(OpenDocument(dir / "update.txt"));
  EXPECT_FALSE(OpenDocument(dir / "missing.txt"));
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened.back().rfind("file:///", 0), 0u);
  EXPECT_TRUE(OpenDocument(dir.path())) << "a folder is shown";
  ASSERT_EQ(opened.size(), 5u);
  testhooks::SetDesktopOpener({});
}

// What this process writes to its standard error while it lives goes to a file.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& file)
      : saved_(::dup(2)), file_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
    ::dup2(file_, 2);
  }
  ~StderrToFile() {
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(file_);
  }

 private:
  int saved_, file_;
};

// PATH holds only the given folder while it lives.
class PathOnly {
 public:
  explicit PathOnly(const std::string& dir) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", dir.c_str(), 1);
  }
  ~PathOnly() { ::setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

// The margin centre's address carries a password: the desktop's opener gets it, and nothing of
// it reaches this program's standard error, even when the opener prints it; with no opener the
// open fails without a word.
TEST(ShellOpen, TheDesktopsOpenerGetsTheAddressAndNothingIsPrinted) {
  const std::string url = "https://investor.example.com/login?userID=8001&passwd=s3cret7";
  TempDir dir;
  dir.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\"\necho \"$1\" >&2\nprintf '%s' \"$1\" > '" + (dir / "opened") + "'\n");
  ASSERT_EQ(::chmod((dir / "bin/xdg-open").c_str(), 0700), 0);
  dir.Write("empty/.keep", "");
  {
    PathOnly path(dir / "bin");
    StderrToFile err(dir / "stderr");
    EXPECT_TRUE(OpenUrl(url));
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return ReadFileBytes(dir / "opened", 4096).value_or("") == url; }, 20000));
  }
  EXPECT_EQ(ReadFileBytes(dir / "stderr", 4096).value_or("?"), "");
  {
    PathOnly path(dir / "empty");
    StderrToFile err(dir / "stderr");
    EXPECT_FALSE(OpenUrl(url));
    EXPECT_FALSE(OpenDocument(dir / "opened"));
  }
  EXPECT_EQ(ReadFileBytes(dir / "stderr", 4096).value_or("?"), "");
}

}  // namespace
