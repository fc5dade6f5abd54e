// Stands in for the Windows event log (RegisterEventSource, ReportEvent): entries go to the
// system log (syslog).
#pragma once

#include <string>
#include <string_view>

namespace plat {

enum class EventType { Error, Warning, Information };

// Writes one entry under the source's name with the event id.
void ReportEvent(std::string_view source, EventType type, unsigned eventId, std::string_view text);

// The line ReportEvent writes: "<source>[<id>]: <text>", with line breaks and other control
// characters replaced by blanks so that one entry stays one line.
std::string EventLogLine(std::string_view source, unsigned eventId, std::string_view text);

}  // namespace plat
