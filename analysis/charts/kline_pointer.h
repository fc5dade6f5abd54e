// The K-line view's pointer and key state: the cursor, the cross-hair and its labels, the mouse
// and tooltip points, the border, time-axis and zoom-rectangle drags, the line the line menu acts
// on, and a pending instrument step. Reached through the view (TTechForm::Pointer()). GUI thread.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace zenterm {

struct KLinePointer {
  std::int32_t cursor = 0;           // 0 arrow, 1 cross, 2 hand, 3 hand2, 4 size NS, 5 rubber, 6 drag, 7 size WE
  std::uint8_t crossHairOn = 0;
  plat::POINT crossHair{-1, -1};     // also the dragged border's row
  plat::RECT valueLabel{};           // the cross-hair's labels as last drawn
  plat::RECT timeLabel{};
  plat::POINT mouse{-1, -1};
  plat::POINT tip{-1, -1};           // where the hover tooltip was asked for
  std::uint8_t buttonDown = 0;
  std::uint8_t tracking = 0;         // the leave notice is asked for
  std::uint8_t hoverArmed = 0;
  std::int32_t dividerDrag = 0;      // the border being dragged (the lower pane's index), 0 none
  bool timeDrag = false;
  plat::POINT dragOrigin{-1, -1};
  std::uint8_t selectionActive = 0;  // the zoom rectangle
  plat::RECT selectionBox{};
  plat::RECT zoomClip{};             // the zoom rectangle stays inside it
  std::int32_t menuLine = -1;        // the line the line menu acts on
  bool instrumentStepped = false;    // PageUp/PageDown: the data follow on release
};

}  // namespace zenterm
