// Collects, one text per package, what reaches the notify list of the links it is attached to.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "orderclient/comm/server_connection.h"

namespace corvord::testing {

class ReceivedPackages {
 public:
  using Describe = std::string (*)(const TISO8583Package&);
  explicit ReceivedPackages(Describe describe) : describe_(describe) {}

  // Points the link at the ini file and records its packages from now on.
  template <class Link>
  Link& Attach(Link& link, const std::string& ini) {
    link.SetIniFile(ini);
    link.AddNotify(&Keep, this);
    return link;
  }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> hold(mu_);
    return texts_;
  }

 private:
  static bool Keep(void* self, TISO8583Package* pkg, TCommCorvane*) {
    auto* r = static_cast<ReceivedPackages*>(self);
    {
      std::lock_guard<std::mutex> hold(r->mu_);
      r->texts_.push_back(r->describe_(*pkg));
    }
    pkg->Recycle();
    return true;
  }

  Describe describe_;
  std::mutex mu_;
  std::vector<std::string> texts_;
};

}  // namespace corvord::testing
