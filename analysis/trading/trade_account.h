// Where the logged-in account keeps its files: the user folder followed by the investor id that
// the trading library reports, and the trading date it reports.
#pragma once

#include <string>

namespace zenterm {

// The account folder with its trailing separator; empty while no library is bound, no investor
// is logged in, or the id could not name a folder (separators, "..", control characters).
std::string TradeAccountDir();
// A file of the account folder ("%s%s\Consign.ini"); empty when the folder is.
std::string TradeAccountFile(const std::string& name);
// The trading date as yyyymmdd text; empty while unbound or when the library has none yet.
std::string TradeDateText();
// The trading date as a number (yyyymmdd); 0 when unknown.
unsigned TradeDateNumber();

}  // namespace zenterm
