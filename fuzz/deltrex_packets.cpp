// Deltrex's packet reader: the input is the trade socket's receive stream, handed over in
// pieces of a size the first byte picks, with every answer family behind it.
#include "fuzz/deltrex_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzz::Terminal terminal;
  const std::size_t step = 1 + data[0] * 13u;
  const std::string_view stream = fuzz::AsText(data + 1, size - 1);
  for (std::size_t at = 0; at < stream.size(); at += step) terminal.Receive(stream.substr(at, step));
  return 0;
}
