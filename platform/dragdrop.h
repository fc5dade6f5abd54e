// Stands in for OLE drag and drop between the program's windows (DoDragDrop, RegisterDragDrop,
// RevokeDragDrop, IDropTarget): the data are clipboard formats by number, carried by a Qt drag.
// Drops from other programs arrive as their text.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/wintypes.h"

namespace plat {

enum : UINT { CF_TEXT = 1, CF_BITMAP = 2, CF_UNICODETEXT = 13 };
enum : DWORD { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };

// Clipboard formats and their bytes (CF_TEXT: GBK with its terminating zero, as Windows puts it).
struct DragData {
  std::map<UINT, std::string> formats;
  const std::string* Get(UINT format) const {
    auto it = formats.find(format);
    return it == formats.end() ? nullptr : &it->second;
  }
};

// A window's drop target. Each call gets the effects the source allows and answers the one it
// takes (DROPEFFECT_NONE refuses); points are on the screen, keys the MK_ flags.
class DropTarget {
 public:
  virtual ~DropTarget() = default;
  virtual DWORD DragEnter(const DragData& data, DWORD keys, POINT screen, DWORD allowed) = 0;
  virtual DWORD DragOver(DWORD keys, POINT screen, DWORD allowed) = 0;
  virtual void DragLeave() = 0;
  virtual DWORD Drop(const DragData& data, DWORD keys, POINT screen, DWORD allowed) = 0;
};

// The target serves the window until revoked or the window goes; the caller keeps it alive.
bool RegisterDragDrop(HWND hwnd, DropTarget* target);
bool RevokeDragDrop(HWND hwnd);

// Drags the data from a window until the mouse button is released (or Esc); returns the effect the
// target took, DROPEFFECT_NONE when cancelled or refused.
DWORD DoDragDrop(HWND source, const DragData& data, DWORD allowed);

// Tests end a drag where they choose: over a window (0: cancelled) at a client point.
struct DragRequest {
  HWND source = 0;
  const DragData* data = nullptr;
  DWORD allowed = 0;
};
struct DragDropAnswer {
  HWND target = 0;
  POINT at{};
  DWORD keys = 0;
};
using DragDropResponder = std::function<DragDropAnswer(const DragRequest&)>;
DragDropResponder SetDragDropResponder(DragDropResponder responder);

}  // namespace plat
