/*
 * Fills indicators from the library and lays the user's parameters over them. Chains are owned
 * through Next, so work meant for one indicator first moves its tail into a local pointer and
 * links it back afterwards. Without a library nothing is loaded or changed, except that a failed
 * reload still drops the tail.
 */
#include "analysis/charts/kline_index_source.h"

#include <memory>

#include "analysis/formula/index_manager.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/user_params.h"

namespace zenterm {

bool KLineIndexSource::Load(const char* name, CZkIndex& index) const {
  return library && name && name[0] && library->LoadIndex(name, index);
}

void KLineIndexSource::LoadUserParams(CZkIndex& index, std::uint8_t cycle) const {
  // The parameters file applies to the chain behind the indicator too; cut it off meanwhile.
  std::unique_ptr<CZkIndex> rest = std::move(index.Next);
  if (library) zenterm::LoadUserParams(index, cycle, *library, UserParamFilePath(settings));
  index.Next = std::move(rest);
}

void KLineIndexSource::LoadUserParamsChain(CZkIndex* head, std::uint8_t cycle) const {
  // The qualified name is needed: the member of the same name hides the free function.
  if (head && library) zenterm::LoadUserParams(*head, cycle, *library, UserParamFilePath(settings));
}

bool KLineIndexSource::ReloadKeepingChain(CZkIndex& index, const char* name, std::uint8_t cycle) const {
  std::unique_ptr<CZkIndex> rest = std::move(index.Next);
  const bool loaded = Load(name, index);
  if (loaded) {
    LoadUserParams(index, cycle);
    index.Next = std::move(rest);
  }
  return loaded;
}

int AssignChainColors(const UtilSettings& theme, CZkIndex* head, int first) {
  int palette = first;
  // Each indicator starts at the palette index the one before it returned.
  for (CZkIndex* x = head; x; x = x->Next.get()) palette = x->AssignDefaultColors(theme, palette);
  return palette;
}

}  // namespace zenterm
