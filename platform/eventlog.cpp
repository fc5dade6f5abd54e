/*
 * Turns an event into one cleaned line and sends it to syslog, with the priority taken from the
 * event type.
 */
#include "platform/eventlog.h"

#include <syslog.h>

namespace plat {
namespace {

// The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and
// being blanked.
void AppendClean(std::string& out, std::string_view text) {
  for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
}

}  // namespace

std::string EventLogLine(std::string_view source, unsigned eventId, std::string_view text) {
  std::string line;
  AppendClean(line, source);
  line += "[" + std::to_string(eventId) + "]: ";
  AppendClean(line, text);
  return line;
}

void ReportEvent(std::string_view source, EventType type, unsigned eventId, std::string_view text) {
  int priority = type == EventType::Error ? LOG_ERR : type == EventType::Warning ? LOG_WARNING : LOG_INFO;
  ::syslog(LOG_USER | priority, "%s", EventLogLine(source, eventId, text).c_str());
}

}  // namespace plat
