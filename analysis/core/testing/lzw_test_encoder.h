// Test helpers that build "WMC15" LZW bodies and frames byte by byte, from the decoder's rules:
// codes most significant bit first, 9-bit codes at a block start, 257 widens, 258 starts a
// new block, 256 ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

#include "analysis/core/quote_frame.h"

namespace zenterm::testing {

class BitWriter {
 public:
  void Put(std::uint32_t code, int width) {
    for (int i = width - 1; i >= 0; --i) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if ((code >> i) & 1u) bytes_.back() |= static_cast<char>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int bits_ = 0;
};

// Raw codes at a given width sequence: {code, width} pairs after the tag.
inline std::string LzwCodes(const std::vector<std::pair<std::uint32_t, int>>& codes) {
  BitWriter w;
  for (auto [code, width] : codes) w.Put(code, width);
  return "WMC15" + w.bytes();
}

// Encodes data; a new block starts after every blockCodes codes (0: never).
inline std::string LzwEncode(const std::string& data, int blockCodes = 0, bool endCode = true) {
  BitWriter w;
  std::map<std::string, std::uint32_t> dict;
  int width = 9;
  std::uint32_t nextFree = 259;
  int codesInBlock = 0;
  auto emit = [&](std::uint32_t code) {
    while (code >= (1u << width)) w.Put(257, width++);
    w.Put(code, width);
  };
  auto codeOf = [&](const std::string& s) {
    return s.size() == 1 ? static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) : dict.at(s);
  };
  std::string current;
  for (char k : data) {
    std::string grown = current + k;
    if (current.empty() || dict.count(grown)) {
      current = grown;
      continue;
    }
    emit(codeOf(current));
    ++codesInBlock;
    if (blockCodes > 0 && codesInBlock == blockCodes) {
      w.Put(258, width);
      dict.clear();
      width = 9;
      nextFree = 259;
      codesInBlock = 0;
    } else {
      dict[grown] = nextFree++;
    }
    current = std::string(1, k);
  }
  if (!current.empty()) emit(codeOf(current));
  if (endCode) w.Put(256, width);
  return "WMC15" + w.bytes();
}

inline std::string ZlibCompress(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 6);
  out.resize(size);
  return out;
}

inline std::string FrameBytes(std::uint8_t code, const std::string& body, std::uint8_t compressed = 0,
                              std::uint16_t partCount = 1, std::uint16_t partIndex = 0, std::uint8_t tag = '@') {
  FrameHeader h{};
  h.FrameTag = tag;
  h.Code = code;
  h.PartCount = partCount;
  h.PartIndex = partIndex;
  h.BodyLength = static_cast<std::uint16_t>(body.size());
  h.Compressed = compressed;
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  return out + body;
}

// A plain byte pattern that compresses a little but not trivially.
inline std::string PatternBytes(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>((i % 7 == 0) ? (x >> 16) : "quote"[i % 5]);
  }
  return s;
}

}  // namespace zenterm::testing
