// Stands in for the upgrade component's downloads (WinINet GET of http and https addresses) and
// its check of a downloaded file: SHA-256 and detached Ed25519 signatures.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct HttpUrl {
  bool https = false;
  std::string host;
  int port = 0;
  std::string path;   // from the first '/', "/" when none
};

// "http://host[:port]/path" or "https://..."; nullopt for any other scheme, an empty host, a bad
// port, or user information in the address.
std::optional<HttpUrl> ParseHttpUrl(std::string_view url);

struct HttpResponse {
  int status = 0;      // 0 when no answer came (see error)
  std::string body;
  std::string error;   // why no answer came; empty when one did
};

// A SOCKS5 proxy the GET goes through (user and password only when the proxy asks for them).
struct HttpProxy {
  std::string host;
  int port = 0;
  std::string user, password;
};

// One GET, no redirects, directly or through the proxy: blanks and bytes outside ASCII in the path are sent
// percent-encoded. https checks the server's certificate against the system's trusted ones and
// its host name. Each connect, send and receive waits at most timeoutMs; a body larger than
// maxBytes is an error.
HttpResponse HttpGet(std::string_view url, int timeoutMs, std::size_t maxBytes, const HttpProxy* proxy = nullptr);

// 64 lower-case hexadecimal digits of the SHA-256 of the bytes.
std::string Sha256Hex(std::string_view bytes);
// True when signature (64 bytes) is the Ed25519 signature of data under publicKey (32 bytes).
bool VerifyEd25519(std::string_view publicKey, std::string_view data, std::string_view signature);

}  // namespace plat
