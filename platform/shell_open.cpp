/*
 * Checks an address or a path and hands it to xdg-open, or to a test's function set in its place.
 * OpenUrl and OpenDocument each validate their own kind of input and then meet in OpenWithDesktop,
 * which picks the handler. The test's function is shared between threads and is touched only under
 * OpenerMutex.
 */
#include "platform/shell_open.h"

#include <QString>
#include <QUrl>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "platform/files.h"
#include "platform/process.h"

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

// The desktop's opener on PATH; empty when there is none.
std::string FindDesktopOpener() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // Empty and relative entries depend on the current folder, so they are passed over.
    if (dir.empty() || dir.front() != '/') continue;
    const std::string file = dir + "/xdg-open";
    if (FileExists(file) && ::access(file.c_str(), X_OK) == 0) return file;
  }
  return {};
}

// An address may carry a password (the margin centre's does): it goes to the opener only, which
// runs detached with its streams on /dev/null, and nothing of it is printed here.
bool OpenWithDesktop(const QUrl& url, const std::string& target) {
  std::function<bool(const std::string&)> hook;
  {
    std::lock_guard lock(OpenerMutex());
    // Copied under the lock and called after it is released, so that the function may itself call
    // SetDesktopOpener without a deadlock.
    hook = Opener();
  }
  if (hook) return hook(url.toString(QUrl::FullyEncoded).toStdString());
  const std::string opener = FindDesktopOpener();
  return !opener.empty() && StartQuietProcess(opener, {target}) != 0;
}

}  // namespace

bool OpenUrl(std::string_view url) {
  std::string text(url);
  // Done before trimmed(), which would otherwise quietly drop a line break at either end.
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
  return OpenWithDesktop(u, u.toString(QUrl::FullyEncoded).toStdString());
}

bool OpenDocument(std::string_view path) {
  std::string p = MapPath(path);
  if (!FileExists(p) && !DirExists(p)) return false;
  // The resolved path is absolute, so it starts with a slash and the opener cannot take it for an
  // option. realpath allocates the buffer, which is freed once copied.
  char* real = ::realpath(p.c_str(), nullptr);
  if (!real) return false;
  const std::string file(real);
  std::free(real);
  return OpenWithDesktop(QUrl::fromLocalFile(QString::fromStdString(file)), file);
}

namespace testhooks {
void SetDesktopOpener(std::function<bool(const std::string&)> opener) {
  std::lock_guard lock(OpenerMutex());
  Opener() = std::move(opener);
}
}  // namespace testhooks

}  // namespace plat
