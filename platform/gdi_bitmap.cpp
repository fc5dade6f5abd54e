// Bitmaps, DIB sections and blits.
#include <QFile>
#include <QImageReader>
#include <cstring>

#include "platform/gdi_internal.h"

namespace plat {
namespace {

// Upper limit for either side of a bitmap made here. With it the stride sum stays well inside an
// int: 32767 * 32 + 31 is 1048575 bits, or 131068 bytes a row. The whole buffer can still pass the
// int range, so its size is worked out in size_t.
constexpr int kMaxSide = 32767;

// Takes the image over into a shared Surface and registers the object. dibBits stays empty, so
// GetObject reports no pixel address for these bitmaps. bitsPerPixel is recorded as given and not
// checked against the image's format.
HBITMAP WrapImage(QImage image, int bitsPerPixel) {
  if (image.isNull()) return nullptr;
  auto b = std::make_unique<BitmapObj>();
  b->surface = std::make_shared<Surface>(std::move(image));
  b->stride = static_cast<int>(b->surface->image.bytesPerLine());
  b->bitsPerPixel = bitsPerPixel;
  return gdi::Add(std::move(b));
}

// A DC a bitmap call was given: none is fine, one that is refused is not.
bool DcRefused(HDC hdc) { return hdc && !gdi::Of(hdc); }

// The source pixels of a blit, with any painter on them ended.
const QImage* SourceImage(DeviceContext* src) {
  QImage* img = src ? src->Image() : nullptr;
  if (!img || img->isNull()) return nullptr;
  // A painter still open on the surface must end before its pixels are read. When source and
  // destination share a surface this ends the destination's painter too, so callers fetch the
  // source before they call BeginBlit.
  src->surface->EndPainter();
  return img;
}

// The five codes listed need only the brush or the destination, and the blits hand them to PatBlt
// without looking at the source DC. An unknown code counts as using the source and is then refused
// by BlitMode.
bool UsesSource(DWORD rop) {
  return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

// Maps a raster code to Qt's composition mode. On false, mode is left unset, so callers must
// return before using it.
bool BlitMode(DWORD rop, QPainter::CompositionMode& mode) {
  switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; return true;
    case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    default: return false;
  }
}

// The part of the source a blit reads, as its own image (the blit may draw onto its own source).
QImage SourcePiece(DeviceContext* src, const QRect& logical, bool& ok) {
  // ok tells an unreadable source apart from a piece that is merely empty. The offset turns
  // logical coordinates into image coordinates; parts of the rectangle outside the image come back
  // as zero pixels, because QImage::copy pads them.
  ok = false;
  const QImage* img = SourceImage(src);
  if (!img) return {};
  ok = true;
  return img->copy(logical.translated(src->Offset()));
}

void Finish(DeviceContext* dest) { dest->Touched(); }

// Resets the opacity and hints an earlier call may have left on the painter, and smooths scaling
// only in HALFTONE mode. The composition mode is not reset here, so the caller has to set it
// before drawing.
QPainter* BeginBlit(DeviceContext* dest) {
  QPainter* p = dest ? dest->Begin() : nullptr;
  if (p) {
    p->setOpacity(1.0);
    p->setRenderHint(QPainter::SmoothPixmapTransform, dest->stretchMode == HALFTONE);
    p->setRenderHint(QPainter::Antialiasing, false);
  }
  return p;
}

}  // namespace

// The DC is only checked for refusal; the result is 32-bit whatever the DC draws on. A zero side
// becomes 1, so a request for 0 x 20 gives a 1 x 20 bitmap, while negative sides fail.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (DcRefused(dc) || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  QImage img(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  if (img.isNull()) return nullptr;
  // QImage leaves new pixels uninitialised, so they are cleared before anyone can read them.
  img.fill(Qt::black);
  return WrapImage(std::move(img), 32);
}

// Makes a bitmap whose pixels the caller can write directly through *bits. Only top-down layouts
// are taken, that is a negative biHeight, with 24 or 32 bits and a zero biCompression. *bits is
// null on every failure.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFOHEADER& header, UINT, void** bits) {
  if (bits) *bits = nullptr;
  if (DcRefused(dc)) return nullptr;
  int w = header.biWidth;
  int h = -header.biHeight;
  if (header.biHeight >= 0 || w <= 0 || w > kMaxSide || h > kMaxSide || header.biCompression != 0) return nullptr;
  if (header.biBitCount != 24 && header.biBitCount != 32) return nullptr;
  // Rows are padded to a multiple of four bytes. For 5 pixels of 24 bits: (120 + 31) / 32 = 4
  // words, so 16 bytes, of which 15 hold pixels.
  int stride = ((w * header.biBitCount + 31) / 32) * 4;
  auto b = std::make_unique<BitmapObj>();
  b->dibBits.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(stride) * static_cast<std::size_t>(h)]());
  if (!b->dibBits) return nullptr;
  QImage::Format fmt = header.biBitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
  // This QImage only borrows dibBits and does not free it. The buffer must therefore outlive every
  // use of the image, which is why the bitmap object holds both.
  b->surface = std::make_shared<Surface>(QImage(b->dibBits.get(), w, h, stride, fmt));
  b->stride = stride;
  b->bitsPerPixel = header.biBitCount;
  // The address is taken before b is moved into Add, since b is empty afterwards. It is handed out
  // only if a handle was made.
  void* pixels = b->dibBits.get();
  HBITMAP handle = gdi::Add(std::move(b));
  if (bits && handle) *bits = pixels;
  return handle;
}

// Copies rows out as 24 or 32-bit pixels and returns how many were copied. With null bits it fills
// in the header and returns the height, so a caller can ask for the size first and pass a buffer
// in a second call.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFOHEADER& header, UINT) {
  const BitmapObj* b = gdi::Of(bitmap);
  if (DcRefused(dc) || !b || !b->surface) return 0;
  b->surface->EndPainter();
  const QImage& img = b->surface->image;
  // Any other depth is replaced by 24 and written back, so the caller must read the header again
  // before sizing a buffer.
  if (header.biBitCount != 24 && header.biBitCount != 32) header.biBitCount = 24;
  if (!bits || header.biWidth == 0) {
    header.biWidth = img.width();
    header.biHeight = img.height();
  }
  // Only the area common to header and image is copied. Columns beyond the image's width are left
  // as they were in the caller's buffer.
  int w = std::min(std::abs(header.biWidth), img.width());
  int h = std::min(std::abs(header.biHeight), img.height());
  int bpp = header.biBitCount / 8;
  // The stride follows the header's width and not the image's, because it describes the caller's
  // buffer. A 10 x 4 request at 24 bits gives 32 bytes a row and a biSizeImage of 128.
  int stride = ((std::abs(header.biWidth) * header.biBitCount + 31) / 32) * 4;
  header.biSizeImage = static_cast<DWORD>(stride * std::abs(header.biHeight));
  if (!bits) return h;
  // One known layout lets the loop below read pixels as QRgb whatever format the surface has.
  QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  auto* out = static_cast<unsigned char*>(bits);
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = static_cast<int>(startScan + i);
    // Scans past the end are not counted: with h = 10, startScan = 8 and lines = 5, two rows are
    // copied and 2 is returned.
    if (scan >= h) break;
    // A positive height means bottom-up rows: with h = 10, scan 0 reads row 9. The output is
    // placed by i and not by scan, so the first requested scan lands at the start of the buffer.
    int row = header.biHeight > 0 ? h - 1 - scan : scan;
    const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(row));
    unsigned char* dst = out + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
    for (int x = 0; x < w; ++x) {
      dst[x * bpp] = static_cast<unsigned char>(qBlue(src[x]));
      dst[x * bpp + 1] = static_cast<unsigned char>(qGreen(src[x]));
      dst[x * bpp + 2] = static_cast<unsigned char>(qRed(src[x]));
      if (bpp == 4) dst[x * bpp + 3] = 0;
    }
    ++copied;
  }
  return copied;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  // Alpha is kept in premultiplied form, the form AlphaBlend works with. An image without alpha
  // becomes plain 32-bit.
  if (image.hasAlphaChannel()) return WrapImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 32);
  return WrapImage(image.convertToFormat(QImage::Format_RGB32), 32);
}

HBITMAP LoadBitmapFromFile(std::string_view path) {
  QFile file(QString::fromUtf8(path.data(), static_cast<int>(path.size())));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QImage img;
  // A Windows bitmap goes to the built-in decoder by name: left to find it, the reader loads
  // every image format plug-in to ask it first (and tries a name it cannot open again with
  // each suffix they know).
  if (file.peek(2) == "BM") {
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    // A failed decode has already moved the file position, so it is rewound for the general loader
    // below.
    if (!reader.read(&img)) file.seek(0);
  }
  if (img.isNull() && !img.load(&file, nullptr)) return nullptr;
  return CreateBitmapFromImage(img);
}

// Returns a deep copy, so later drawing does not show in it and it does not depend on the bitmap's
// own pixel buffer. An unknown handle gives a null image.
QImage BitmapImage(HBITMAP bitmap) {
  const BitmapObj* b = gdi::Of(bitmap);
  if (!b || !b->surface) return {};
  b->surface->EndPainter();
  return b->surface->image.copy();
}

bool GetObject(HBITMAP bitmap, BITMAP& info) {
  const BitmapObj* b = gdi::Of(bitmap);
  if (!b || !b->surface) return false;
  const QImage& img = b->surface->image;
  info = BITMAP{};
  info.bmWidth = img.width();
  info.bmHeight = img.height();
  info.bmWidthBytes = static_cast<int>(img.bytesPerLine());
  info.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
  // Null unless the bitmap came from CreateDIBSection. The object keeps ownership, so the address
  // must not be freed by the caller.
  info.bmBits = b->dibBits.get();
  return true;
}

bool BitBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, DWORD rop) {
  DeviceContext* dest = gdi::Of(hdest);
  DeviceContext* src = gdi::Of(hsrc);
  if (!dest) return false;
  // This comes before the size and source checks, so brush-only codes work with a null source DC,
  // and PatBlt deals with negative sizes itself.
  if (!UsesSource(rop)) return PatBlt(hdest, x, y, width, height, rop);
  QPainter::CompositionMode mode;
  if (!BlitMode(rop, mode) || width <= 0 || height <= 0) return false;
  const QImage* img = SourceImage(src);
  if (!img) return false;
  QRect from = QRect(xSrc, ySrc, width, height).translated(src->Offset());
  // Drawing a surface onto itself needs the source apart first.
  QImage own = dest->surface == src->surface ? img->copy(from) : QImage();
  QPainter* p = BeginBlit(dest);
  if (!p) return false;
  p->setCompositionMode(mode);
  // own is null when the two surfaces differ; the pixels are then drawn straight from the source
  // image without a copy.
  if (own.isNull()) {
    p->drawImage(QPoint(x, y), *img, from);
  } else {
    p->drawImage(QPoint(x, y), own);
  }
  Finish(dest);
  return true;
}

// Scales the source rectangle into the destination one. A negative extent mirrors that axis, and
// negative extents on both sides cancel out.
bool StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  DeviceContext* dest = gdi::Of(hdest);
  DeviceContext* src = gdi::Of(hsrc);
  if (!dest) return false;
  if (!UsesSource(rop)) return PatBlt(hdest, x, y, width, height, rop);
  QPainter::CompositionMode mode;
  if (!BlitMode(rop, mode)) return false;
  bool flipX = false, flipY = false;
  // Turns a negative extent into a positive one over the same span: x = 10 with width = -4 becomes
  // x = 6 with width = 4. Toggling the flag, rather than setting it, is what makes two flips
  // cancel.
  if (width < 0) { x += width; width = -width; flipX = !flipX; }
  if (height < 0) { y += height; height = -height; flipY = !flipY; }
  if (srcWidth < 0) { xSrc += srcWidth; srcWidth = -srcWidth; flipX = !flipX; }
  if (srcHeight < 0) { ySrc += srcHeight; srcHeight = -srcHeight; flipY = !flipY; }
  if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return false;
  bool ok = false;
  QImage piece = SourcePiece(src, QRect(xSrc, ySrc, srcWidth, srcHeight), ok);
  if (!ok) return false;
  if (flipX || flipY) piece = piece.mirrored(flipX, flipY);
  QPainter* p = BeginBlit(dest);
  if (!p) return false;
  p->setCompositionMode(mode);
  p->drawImage(QRect(x, y, width, height), piece);
  Finish(dest);
  return true;
}

// Copies the source but leaves the destination alone wherever a source pixel has exactly the key
// colour. Negative extents are refused here, not mirrored.
bool TransparentBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, COLORREF transparent) {
  DeviceContext* dest = gdi::Of(hdest);
  DeviceContext* src = gdi::Of(hsrc);
  if (!dest || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return false;
  bool ok = false;
  QImage piece = SourcePiece(src, QRect(xSrc, ySrc, srcWidth, srcHeight), ok);
  if (!ok) return false;
  // The piece needs an alpha channel so that key pixels can be made fully transparent below.
  piece = piece.convertToFormat(QImage::Format_ARGB32);
  COLORREF key = ColorToRGB(transparent);
  // qRgb sets the top byte to 0xFF. It is masked off here and in the loop, so that only red, green
  // and blue are compared.
  QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
  for (int row = 0; row < piece.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(piece.scanLine(row));
    for (int col = 0; col < piece.width(); ++col)
      if ((line[col] & 0xFFFFFF) == keyRgb) line[col] = 0;
  }
  QPainter* p = BeginBlit(dest);
  if (!p) return false;
  // Overrides the smoothing BeginBlit sets for HALFTONE. Interpolating would mix the cleared
  // pixels into their neighbours and soften the edge of the cut-out.
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->drawImage(QRect(x, y, width, height), piece);
  Finish(dest);
  return true;
}

bool AlphaBlend(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
  DeviceContext* dest = gdi::Of(hdest);
  DeviceContext* src = gdi::Of(hsrc);
  if (!dest || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 || blend.BlendOp != AC_SRC_OVER)
    return false;
  bool ok = false;
  QImage piece = SourcePiece(src, QRect(xSrc, ySrc, srcWidth, srcHeight), ok);
  if (!ok) return false;
  // With AC_SRC_ALPHA each pixel's own alpha counts as well as the constant one. Without it the
  // piece is made opaque, and only SourceConstantAlpha weakens it.
  if (blend.AlphaFormat & AC_SRC_ALPHA) {
    // The source's fourth byte is its premultiplied alpha, whatever format holds it.
    if (piece.format() == QImage::Format_RGB32) {
      piece = piece.copy();
      // The bytes are relabelled and not converted: a conversion from RGB32 would set alpha to 255
      // and lose the value stored in the fourth byte.
      piece.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
      piece = piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
  } else {
    piece = piece.convertToFormat(QImage::Format_RGB32);
  }
  QPainter* p = BeginBlit(dest);
  if (!p) return false;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Scales the whole piece on top of its pixel alpha; 128 gives an opacity of about 0.5, and 0
  // leaves the destination unchanged.
  p->setOpacity(blend.SourceConstantAlpha / 255.0);
  p->drawImage(QRect(x, y, width, height), piece);
  p->setOpacity(1.0);
  Finish(dest);
  return true;
}

}  // namespace plat
