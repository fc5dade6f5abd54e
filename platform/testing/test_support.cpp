/*
 * Gives tests a heap measure, a temporary folder that cleans up after itself, and loops that run
 * Qt events while a test waits. Both pumping loops process events on the calling thread, sleep
 * briefly between rounds and measure their time on the steady clock, so changes to the system time
 * don't affect them.
 */
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "platform/files.h"
#include "platform/messages.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' own count of the bytes allocated now (their runtime has it; GCC ships no header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace plat::testing {

std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // uordblks counts bytes in use in malloc's arenas, and hblkhd adds the large blocks it mapped
  // separately.
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

TempDir::TempDir() {
  std::string tmpl = plat::TempDir() + "zentest-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  char* made = ::mkdtemp(buf.data());
  path_ = made ? std::string(made) + "/" : std::string("/tmp/");
}

TempDir::~TempDir() {
  std::error_code ec;
  // /tmp/ is the fallback when no folder could be made, and must not be deleted. The error code
  // keeps remove_all from throwing out of the destructor.
  if (path_ != "/tmp/") std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path p = path_ + relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool PumpUntil(const std::function<bool()>& pred, std::uint32_t timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    // Asks once more at the deadline, so a condition met just in time still counts.
    if (std::chrono::steady_clock::now() >= end) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(std::uint32_t ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace plat::testing
