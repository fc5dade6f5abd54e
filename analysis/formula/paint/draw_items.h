// The pieces the draw-statement renderers place: pictures kept by their statement, texts and
// pictures aligned around an anchor and clipped to the pane, point markers and the statement's
// colour. GUI thread.
#pragma once

#include <string>

#include "analysis/formula/indicator.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

struct UtilSettings;

// A statement's picture, loaded from its file on first need and kept until the statement goes
// (or names another file).
class IndexPicture final : public IndexDrawPicture {
 public:
  std::string path;
  plat::GdiHandle<plat::HBITMAP> bitmap;
  int width = 0;
  int height = 0;
};

// The statement's picture of the file; null when the path is empty or the file cannot be loaded
// (tried again on the next call).
const IndexPicture* StatementPicture(CZkIndexDraw& draw, const std::string& path);

// Copies the picture's top-left width x height pixels to (x, y) of dc, drawing only inside clip;
// with transparent, magenta pixels are left out.
void BlitPicture(plat::HDC dc, const IndexPicture& picture, int x, int y, int width, int height, const plat::RECT& clip,
                 bool transparent);

// The top-left corner of an item of size cx x cy aligned around (x, y) by the statement's
// ALIGN and VALIGN; texts keep a few pixels more from the anchor than pictures.
plat::POINT PlaceItem(const CZkIndexDraw& draw, int x, int y, int cx, int cy, bool text, const plat::RECT& pane);

// The statement's text (GBK) aligned around (x, y), clipped to the pane, transparent, in its
// colour; with FONTSIZE in a font of that point size and the face of the one selected.
void DrawStatementText(const CZkIndexDraw& draw, plat::HDC dc, const plat::RECT& pane, int x, int y,
                       plat::COLORREF color);

// A 3 x 3 square centred on (x, y).
void PointMarker(plat::HDC dc, int x, int y, plat::COLORREF color);

// The statement's colour; without one, the inverse of the theme background.
plat::COLORREF StatementColor(const CZkIndexDraw& draw, const UtilSettings& theme);

}  // namespace zenterm
