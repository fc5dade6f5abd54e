// What the login window asks of the certificate login and of the site speed test: the program
// builds these hooks once and keeps them (and what they hold) until the login ends.
#pragma once

#include <memory>
#include <string>

#include "onlinetrade/main/cert_login.h"
#include "onlinetrade/main/login_window.h"
#include "onlinetrade/main/statement_pages.h"

namespace deltrex {

// Hooks over the settings file iniPath; a passed certificate check leaves its text in cert.
LoginHooks MakeLoginHooks(const std::string& iniPath, CertificateLogin& cert);

// The certificate window again: Ok for the certificate of the login, OtherOwner for another one,
// Failed when the check did not pass. The login's certificate must outlive the result.
CertRechecker CertificateRecheckOf(const TROperator& op, const CertificateLogin& login);

}  // namespace deltrex
