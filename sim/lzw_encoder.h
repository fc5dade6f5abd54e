// The LZW body encoder of the quote links (tag "WMC15").
#pragma once

#include <cstdint>
#include <span>

#include "sim/bytes.h"

namespace sim {

// Encodes `in` as "WMC15" followed by LZW codes written most significant bit
// first: codes start 9 bits wide, 256 ends the data, 257 widens the codes by
// one bit, 258 starts a new block with an empty dictionary; new strings get
// codes from 259 on. When the dictionary reaches 2^max_bits codes the encoder
// starts a new block. max_bits is clamped to 9..15.
Bytes LzwEncode(std::span<const uint8_t> in, int max_bits = 15);

}  // namespace sim
