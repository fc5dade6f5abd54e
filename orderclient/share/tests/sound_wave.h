// Wave files built in the tests: a RIFF head, a fmt chunk, chunks of choice and the data chunk.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvord::testing {

inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct WaveShape {
  int bits = 8;
  int channels = 1;
  int rate = 8000;
  int fmtSize = 16;
  std::vector<std::pair<std::string, std::string>> between;   // chunks between fmt and data
};

inline std::string MakeWave(const WaveShape& w, const std::string& samples) {
  std::string body = "WAVE";
  body += "fmt ";
  PutLe(body, static_cast<std::uint32_t>(w.fmtSize), 4);
  PutLe(body, 1, 2);
  PutLe(body, static_cast<std::uint32_t>(w.channels), 2);
  PutLe(body, static_cast<std::uint32_t>(w.rate), 4);
  const int align = w.channels * w.bits / 8;
  PutLe(body, static_cast<std::uint32_t>(w.rate * align), 4);
  PutLe(body, static_cast<std::uint32_t>(align), 2);
  PutLe(body, static_cast<std::uint32_t>(w.bits), 2);
  body.append(static_cast<std::size_t>(w.fmtSize - 16), '\0');
  for (const auto& [id, content] : w.between) {
    body += id;
    PutLe(body, static_cast<std::uint32_t>(content.size()), 4);
    body += content;
  }
  body += "data";
  PutLe(body, static_cast<std::uint32_t>(samples.size()), 4);
  body += samples;
  std::string file = "RIFF";
  PutLe(file, static_cast<std::uint32_t>(body.size()), 4);
  return file + body;
}

// A steady tone as unsigned 8-bit samples.
inline std::string Tone8(int hz, int rate, int count) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s.push_back(static_cast<char>(128 + static_cast<int>(std::lround(100 * std::sin(2 * M_PI * hz * i / rate)))));
  return s;
}

}  // namespace corvord::testing
