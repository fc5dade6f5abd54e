// The records a fake trading library posts: 512-byte zero-filled blocks handed out to the host,
// which must hand each back exactly once (TraderDllFree).
#pragma once

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "platform/text.h"

namespace zenterm::testing {

struct RecordPool {
  std::set<void*> outstanding;
  int freed = 0, badFrees = 0;

  void* Block(const void* data, std::size_t size) {
    char* block = new char[512]();
    std::memcpy(block, data, std::min<std::size_t>(size, 512));
    outstanding.insert(block);
    return block;
  }
  // A GBK text record of the UTF-8 text.
  void* Text(const std::string& utf8) {
    const std::string gbk = plat::Utf8ToGbk(utf8);
    return Block(gbk.c_str(), gbk.size() + 1);
  }
  // A block handed back: counted, or noted as a bad free when it was not handed out (or twice).
  void Free(void* block) {
    if (!outstanding.erase(block)) {
      ++badFrees;
      return;
    }
    delete[] static_cast<char*>(block);
    ++freed;
  }
  // The blocks the host never handed back.
  void ReleaseOutstanding() {
    for (void* b : outstanding) delete[] static_cast<char*>(b);
    outstanding.clear();
  }
};

}  // namespace zenterm::testing
