/*
 * Keeps two independent maxima for each of the three stream kinds; they start at 0, so a negative
 * number is never stored, and an invalid kind touches no array.
 */
#include "orderclient/share/stream_numbers.h"

namespace corvord {

namespace {
bool ValidKind(int kind) { return kind >= 0 && kind < 3; }
}  // namespace

void TStreamNo::NoteLastNo(int kind, std::int32_t n) {
  if (ValidKind(kind) && n > last_[kind]) last_[kind] = n;
}

void TStreamNo::NoteInitNo(int kind, std::int32_t n) {
  if (ValidKind(kind) && n > init_[kind]) init_[kind] = n;
}

std::int32_t TStreamNo::GetLastNo(int kind) const { return ValidKind(kind) ? last_[kind] : 0; }
std::int32_t TStreamNo::GetInitNo(int kind) const { return ValidKind(kind) ? init_[kind] : 0; }

}  // namespace corvord
