// What the fills, closes, working-orders and combination-orders windows share: writing one
// record's row in place.
#pragma once

#include <functional>
#include <string_view>

#include "orderclient/windows/list_window.h"

namespace corvord {

// Under the engine's data lock and the grid's update lock: finds the row of the key or inserts it
// at its place (first dropping the last row at ListMaxCount when `capped`), lets `write` fill it
// (or delete it), puts the user's focus and selection back and keeps the top row in view.
void WriteKeyedRow(TFatherForm& form, plat::TreeList& grid, std::string_view key, bool capped,
                   const std::function<void(int row)>& write);

}  // namespace corvord
