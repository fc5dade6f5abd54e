/*
 * Carries the name of a changed indicator to the main window, either from the sender's stack or as
 * a heap copy whose ownership travels with the message.
 */
#include "analysis/shell/index_messages.h"

#include <cstring>

#include "analysis/core/zen_messages.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

using NameField = char[16];

void CopyName(char* field, const char* name) {
  std::memset(field, 0, sizeof(NameField));
  // Copies at most 15 bytes, so the zeroed last byte remains as the terminator.
  std::strncpy(field, name, sizeof(NameField) - 1);
}

}  // namespace

void SendIndexChanged(plat::HWND mainWindow, const char* name) {
  NameField copy;
  CopyName(copy, name);
  plat::SendMessage(mainWindow, WM_INDEX_CHANGED, reinterpret_cast<plat::WPARAM>(copy), 0);
}

void PostIndexChanged(plat::HWND mainWindow, const char* name) {
  char* copy = new char[sizeof(NameField)];
  CopyName(copy, name);
  // A message that was not queued has no receiver to free the copy.
  if (!plat::PostMessage(mainWindow, WM_INDEX_CHANGED, reinterpret_cast<plat::WPARAM>(copy), kIndexNameOwned)) {
    delete[] copy;
  }
}

void FreePostedIndexName(plat::WPARAM wParam, plat::LPARAM lParam) {
  // A sent message points into the sender's stack, which must not be freed.
  if (lParam == kIndexNameOwned) delete[] reinterpret_cast<char*>(wParam);
}

}  // namespace zenterm
