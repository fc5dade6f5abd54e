// Where the K-line view's indicators come from: the library's definitions by name and the
// user's parameters of the view's period; and the default colours of a pane's chain. GUI thread.
#pragma once

#include <cstdint>

namespace zenterm {

class CZkIndex;
class CZkIndexManager;
struct UtilSettings;

struct KLineIndexSource {
  const CZkIndexManager* library = nullptr;   // null: nothing loads
  const UtilSettings& settings;               // the user folder of the parameters, the default colours' palette

  // The library indicator into index; false when there is none.
  bool Load(const char* name, CZkIndex& index) const;
  // The user's parameters of the period for the indicator alone (the chain behind it kept).
  void LoadUserParams(CZkIndex& index, std::uint8_t cycle) const;
  // The user's parameters of the period for the whole chain from head (may be null).
  void LoadUserParamsChain(CZkIndex* head, std::uint8_t cycle) const;
  // Reloads the indicator from the library by name, the chain behind it cut off while it loads
  // and relinked after; on failure the cut-off chain is deleted. True when it loaded.
  bool ReloadKeepingChain(CZkIndex& index, const char* name, std::uint8_t cycle) const;
};

// The default colours of the chain from head, from palette index first; the next free index.
int AssignChainColors(const UtilSettings& theme, CZkIndex* head, int first = 3);

}  // namespace zenterm
