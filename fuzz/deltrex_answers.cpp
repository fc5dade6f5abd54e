// Deltrex's answer families: each piece of the input (pieces end at a 0xFF byte) is one answer,
// its first byte picking the function number, its second the header's flags, the rest its body,
// so that the fuzzer works on the bodies themselves.
#include <iterator>

#include "fuzz/deltrex_harness.h"

namespace {

// Every function number an answer family takes.
constexpr int kFunctions[] = {
    5100, 5101, 5102, 5103, 5200, 5201, 5455, 5202, 5203, 5457, 5300, 5301, 5302, 5303, 5304, 5401, 5402,
    5403, 5404, 5405, 5501, 5502, 5503, 5504, 5505, 5420, 5421, 5422, 5423, 5424, 5425, 5426, 5427, 5428,
    5429, 5430, 5431, 5432, 5435, 5436, 5437, 5438, 5439, 5440, 5441, 5442, 5443, 5444, 5445, 5446, 5447,
    5448, 5449, 5450, 5451, 5452, 5453, 5458, 5506, 5507, 5508, 5509, 5510, 5998, 9001, 9002, 9003, 9004,
    5306, 5307, 5308, 5309};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::Terminal terminal;
  fuzz::Reader in(fuzz::AsText(data, size));
  while (!in.Empty()) {
    fuzz::Reader answer(in.Until('\xFF'));
    const int function = kFunctions[answer.Byte() % std::size(kFunctions)];
    const std::uint8_t flags = answer.Byte();
    // Mostly a successful, whole, plain answer; now and then a failed, continued or compressed one.
    const char error = flags % 7 == 1 ? '1' : '0';
    const char more = flags % 11 == 2 ? '1' : ' ';
    const char compress = flags % 13 == 3 ? '1' : '0';
    terminal.Receive(fuzz::AnswerPacket(function, answer.Rest(), more, compress, error));
  }
  return 0;
}
