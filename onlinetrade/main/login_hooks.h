// What the login window asks of the certificate login and of the site speed test: the program
// builds these hooks once and keeps them (and what they hold) until the login ends.
#pragma once

#include <memory>
#include <string>

#include "onlinetrade/main/cert_login.h"
#include "onlinetrade/main/login_window.h"

namespace deltrex {

// Hooks over the settings file iniPath; a passed certificate check leaves its text in cert.
LoginHooks MakeLoginHooks(const std::string& iniPath, CertificateLogin& cert);

}  // namespace deltrex
