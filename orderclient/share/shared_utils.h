// The order terminal's small helpers that every unit uses: numbers, texts and colours, record
// files, the saved-password cipher, the program's file and version, its other instances, the
// program's date and the hardware address of a local address. No window here; the message box,
// input checks and screen helpers are in shared_ui.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/str2ptr.h"
#include "platform/netinfo.h"

namespace corvord {

// --- Texts, numbers and colours --------------------------------------------------------------

// Language lookup is not used: the default comes back.
inline std::string GetLangText(std::string_view /*key*/, std::string_view def) { return std::string(def); }
// With padOn and a non-empty text shorter than length: the first character of pad put in front
// until the text is length long; otherwise the text as it is.
std::string PadLeft(std::string_view text, std::string_view pad, int length, bool padOn);
// The nearest integer, halves away from zero.
double RoundHalfAway(double x);
// step x RoundHalfAway(value / step); value itself for a zero step.
double RoundToStep(double step, double value);
// The trimmed text with a point appended, split at points: only digits and points, at most four
// parts, each below 256 (an empty part counts as 256). Fewer than four parts pass.
bool IsValidIPv4(std::string_view text);
// Colours are 0x00BBGGRR. ColorToHex gives "RRGGBB".
std::string ColorToHex(std::uint32_t color);
std::uint32_t BlendColor(std::uint32_t c1, std::uint32_t c2, int steps, int step);
std::uint32_t MixColors(std::uint32_t c1, std::uint32_t c2, int weight);
bool KeyIsDown(int virtualKey);

// --- Files and programs ------------------------------------------------------------------------

// The program file's full name, and its folder ending in '/'.
std::string GetExeName();
std::string GetExePath();
// The version this build of the order terminal carries, as the upgrade check compares it.
inline constexpr char kProgramVersion[] = "7.5.0.2";
// "a.b.c.d" of the program file itself (its version is the build's); empty for any other file,
// which carries no version this program can read.
std::string GetFileVersionText(std::string_view file);

// A file of fixed-size records, one list item each. Load: true and one item per record when the
// file exists and its size is a whole multiple of the size; false and the list untouched
// otherwise. Save: the first '|' of the name dropped, every non-empty item written as one record
// (cut or zero-filled to the size), the file replaced whole.
bool LoadRecordList(std::vector<std::string>& list, int recordSize, std::string_view file);
bool SaveRecordList(const std::vector<std::string>& list, int recordSize, std::string_view file);

// Stored passwords (Config.ini, the server list). A value saved now is the platform's per-user
// protection behind kProtectedPrefix; the older form (48 or more hexadecimal digits of the AES
// string wrapper under the saved-password key text) is still read. The call turns a stored
// value into the password and a password into the value to store, as its callers expect; text
// that is neither stored form is taken as a password, however long it is. Trimmed either way;
// empty when the platform cannot protect.
inline constexpr char kProtectedPrefix[] = "PROT:";
// The key text of the older form, a setting with the value the older files were written with.
inline constexpr char kSavedPasswordKeyText[] = "{6A1F3C52-9B7E-4D08-A2C5-3E91F04B7D6C}";
std::string CryptSavedPassword(std::string_view text, std::string_view keyText = kSavedPasswordKeyText);

// Asks once (through ask, when given) before ending the other running instances of the program
// file, then ends them. True when there were none or the answer was yes and all ended.
using AskFn = bool (*)(void* data, std::string_view question);
bool KillOtherInstances(std::string_view programFile, std::string_view question, AskFn ask, void* data);

// The machine's clock is never set: the program keeps the distance in days between the given
// date ("yyyy-MM-dd") and today and counts its own date with it. False (offset unchanged) for a
// text that is no date.
bool SetLocalDate(std::string_view dateText);
int LocalDateOffsetDays();
// Today plus the offset, "yyyy-MM-dd".
std::string ProgramDateText();

// Adds to the map and ignores any failure.
void SafeMapAdd(TStr2PtrMap& map, std::string_view key, void* value);

// Each byte outside the unreserved set of URLs as %XX (UTF-8 bytes as given).
std::string UrlEncode(std::string_view text);
// The margin-monitoring centre's address from its format (Config.ini Link/Cfmmc): the four
// placeholders %S, %D, %S, %S in turn take the company id, key id, user and password, each
// URL-encoded. The result holds the password: open it, never log or show it.
std::string FormatCfmmcUrl(std::string_view format, std::string_view companyId, std::string_view keyId,
                           std::string_view user, std::string_view password);

// --- Network adapters ------------------------------------------------------------------------

// Reads the adapter list once (the program's start); later calls read it again.
void LoadAdapterList();
// The hardware address of the adapter whose IPv4 addresses, joined with ",", equal the text:
// two upper-case hex digits per byte. Empty for no such adapter or a text that is no address.
// Raises std::runtime_error when the adapter list could not be read.
std::string MacOfIP(std::string_view ipv4);
std::string MacOfIP(std::string_view ipv4, const std::vector<plat::AdapterInfo>& adapters);

}  // namespace corvord
