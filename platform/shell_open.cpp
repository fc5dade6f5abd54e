#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <cstdlib>
#include <mutex>

#include "platform/files.h"

namespace plat {
namespace {

std::mutex& OpenerMutex() {
  static std::mutex m;
  return m;
}
std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> f;
  return f;
}

bool OpenWithDesktop(const QUrl& url) {
  std::function<bool(const std::string&)> hook;
  {
    std::lock_guard lock(OpenerMutex());
    hook = Opener();
  }
  if (hook) return hook(url.toString(QUrl::FullyEncoded).toStdString());
  return QDesktopServices::openUrl(url);
}

}  // namespace

bool OpenUrl(std::string_view url) {
  std::string text(url);
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  QUrl u(QString::fromStdString(text).trimmed(), QUrl::StrictMode);
  if (!u.isValid()) return false;
  QString scheme = u.scheme().toLower();
  if (scheme == "http" || scheme == "https") {
    if (u.host().isEmpty()) return false;
  } else if (scheme != "mailto" || u.path().isEmpty()) {
    return false;
  }
  return OpenWithDesktop(u);
}

bool OpenDocument(std::string_view path) {
  std::string p = MapPath(path);
  if (!FileExists(p) && !DirExists(p)) return false;
  char* real = ::realpath(p.c_str(), nullptr);
  if (!real) return false;
  QUrl u = QUrl::fromLocalFile(QString::fromStdString(real));
  std::free(real);
  return OpenWithDesktop(u);
}

namespace testhooks {
void SetDesktopOpener(std::function<bool(const std::string&)> opener) {
  std::lock_guard lock(OpenerMutex());
  Opener() = std::move(opener);
}
}  // namespace testhooks

}  // namespace plat
