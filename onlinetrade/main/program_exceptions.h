// Deltrex's handling of an exception that escapes a window's handler: one line in the day's
// error log of its log folder (the window and the class it came from, for whoever supports the
// trader) and a stop box with the exception's text as it stands; the program goes on.
#pragma once

#include <string>

#include "platform/app_exceptions.h"

namespace deltrex {

// The program's handler while this object lives (the previous one comes back after it).
class ProgramExceptions {
 public:
  // Lines go to "<folder><yyyy-mm-dd>error.log"; an empty folder is the program folder, where
  // nothing of a client is known yet.
  explicit ProgramExceptions(std::string folder = {});
  ~ProgramExceptions();
  ProgramExceptions(const ProgramExceptions&) = delete;
  ProgramExceptions& operator=(const ProgramExceptions&) = delete;

  // The client's log folder once the login named the client.
  void SetFolder(std::string folder);
  // Today's file.
  std::string LogPath() const;

 private:
  void Handle(const plat::EscapedException& e) const;

  std::string folder_;
  plat::ExceptionHandler previous_;
};

// "<program folder><client>/Log/", the folder the main window keeps the client's logs in.
std::string ClientLogFolder(const std::string& programDir, int clientNo);

}  // namespace deltrex
