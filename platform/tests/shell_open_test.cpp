#include "platform/shell_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
