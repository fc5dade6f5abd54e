/*
 * Opens a log file for appending and sends each line, prefix first, to the outputs that are
 * switched on; the object made by OpenLogFile owns the file handle until its destructor closes it.
 */
#include "orderclient/comm/log_file.h"

#include <cstdio>

#include "platform/eventlog.h"
#include "platform/filehandle.h"
#include "platform/text.h"

namespace corvord {

TLogFile::~TLogFile() { plat::FileHandleClose(handle_); }

bool TLogFile::WriteLine(std::string_view text) {
  if (!enabled_) return true;
  std::string line = prefix;
  line += text;
  bool ok = true;
  if (fileOutput) {
    std::string gbk = plat::Utf8ToGbk(line);
    gbk += "\r\n";
    // Seeks before every write, so a line lands at the end even if the file has grown since the
    // last one.
    ok = plat::FileHandleSeek(handle_, 0, plat::FILE_END) >= 0 &&
         plat::FileHandleWrite(handle_, gbk.data(), gbk.size()) == static_cast<std::int64_t>(gbk.size());
  }
  if (debugOutput) std::fprintf(stderr, "%s\n", line.c_str());
  if (eventLogOutput) plat::ReportEvent(eventSource, plat::EventType::Information, 1000, line);
  return ok;
}

std::unique_ptr<TLogFile> OpenLogFile(std::string_view path, bool /*exclusive*/) {
  int h = plat::FileHandleOpen(path, true, true, plat::FileDisposition::OpenAlways);
  if (h < 0) return nullptr;
  plat::FileHandleSeek(h, 0, plat::FILE_END);
  return std::unique_ptr<TLogFile>(new TLogFile(h));
}

}  // namespace corvord
