// Stands in for the platform's GDI: device contexts, pens, brushes, fonts, bitmaps, regions, raster
// operations, blits and text output, drawn with QPainter on QImage.
//
// GDI's conventions hold: a rectangle (0, 0)-(10, 10) covers pixels 0..9, a line excludes its end
// point, XOR and NOT-XOR raster modes really invert (drawn twice, a figure vanishes), colours are
// 0x00BBGGRR values and a high byte of 0x80 marks a system colour index. Anti-aliasing is off unless
// asked for (SetAntialias, or a font of ANTIALIASED_QUALITY). Text comes as UTF-8 or, through the
// "A" entry points, as GBK bytes. GUI thread only. A handle names a slot of the layer's table and
// the slot's generation, so a handle that was deleted (or never made) is refused with the call's
// failure value rather than read; a new object's handle never equals an old one's. DeleteObject of
// a selected object waits until it is deselected; stock objects live for ever. gdi_handles.h has
// the owning handle and the DC saver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

class QImage;

namespace plat {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// System colours (index into the table; the colour value 0x80000000 | index names one).
enum : int {
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
};
COLORREF GetSysColor(int index);
// A colour value as RGB: a system colour (high byte 0x80) is looked up, any other high byte dropped.
COLORREF ColorToRGB(COLORREF color);

// Handles. They are pointers only so that the usual conversions hold (an HPEN passes where an
// HGDIOBJ is asked for, static_cast takes it back, WPARAM and LRESULT carry it); they point at
// nothing. The tags are empty and not polymorphic, so no conversion ever reads memory.
struct GdiObjectTag {};
struct PenTag : GdiObjectTag {};
struct BrushTag : GdiObjectTag {};
struct FontTag : GdiObjectTag {};
struct BitmapTag : GdiObjectTag {};
struct RegionTag : GdiObjectTag {};
struct DcTag {};
using HGDIOBJ = GdiObjectTag*;
using HPEN = PenTag*;
using HBRUSH = BrushTag*;
using HFONT = FontTag*;
using HBITMAP = BitmapTag*;
using HRGN = RegionTag*;
using HDC = DcTag*;
// SelectObject's failure with a region.
inline const HGDIOBJ HGDI_ERROR = reinterpret_cast<HGDIOBJ>(~std::uintptr_t{0});

HBRUSH GetSysColorBrush(int index);

// Stock objects: never deleted.
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
  HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14, DEFAULT_GUI_FONT = 17,
};
HGDIOBJ GetStockObject(int index);

// Pens.
enum : DWORD {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6,
  PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
  PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
  PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
  PS_COSMETIC = 0x00000, PS_GEOMETRIC = 0x10000,
};
// Width 0 or 1 draws one pixel; wider pens have round caps and joins.
HPEN CreatePen(int style, int width, COLORREF color);

// Brushes.
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  std::uintptr_t lbHatch = 0;   // hatch style, or the HBITMAP of a pattern brush
};
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
// A geometric pen takes its colour from the brush; the user style lists dash and gap lengths.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& brush, DWORD styleCount = 0, const DWORD* styles = nullptr);

// Fonts. Face names are UTF-8; the programs' Windows faces ("宋体", "黑体", "Arial", "Tahoma", ...) are drawn
// with installed families that have the same line metrics, CJK faces with a CJK family.
enum : int {
  FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600,
  FW_BOLD = 700, FW_HEAVY = 900,
};
enum : BYTE { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, GB2312_CHARSET = 134 };
enum : BYTE {
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5,
};
enum : BYTE { FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30 };
struct LOGFONT {
  int lfHeight = 0;        // < 0: character height in pixels; > 0: cell height; 0: default
  int lfWidth = 0;         // average character width, 0 for the natural one
  int lfEscapement = 0;    // tenths of a degree, counter-clockwise
  int lfOrientation = 0;
  int lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = DEFAULT_QUALITY;
  BYTE lfPitchAndFamily = 0;
  std::string lfFaceName;  // UTF-8
};
HFONT CreateFontIndirect(const LOGFONT& font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, std::string_view face);
// The installed family the font is drawn with.
std::string FontFamilyOf(HFONT font);
namespace testhooks {
// How many font descriptions have been mapped to an installed font and measured.
std::uint64_t FontsMeasured();
}  // namespace testhooks

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmCharSet = 0;
};
bool GetTextMetrics(HDC dc, TEXTMETRIC& tm);

// Bitmaps.
struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 32;
  void* bmBits = nullptr;   // the pixels of a DIB section, else null
};
#pragma pack(push, 1)
struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;   // > 0: rows bottom-up; < 0: top-down
  WORD biPlanes = 1;
  WORD biBitCount = 24;
  DWORD biCompression = 0;     // BI_RGB only
  DWORD biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);
enum : UINT { DIB_RGB_COLORS = 0 };

// A bitmap of the device's format (32 bits per pixel), black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap whose pixels the caller reaches through *bits: 24 bits (blue, green, red) or 32 bits
// (blue, green, red, unused) per pixel, rows padded to 4 bytes. Rows are top-down only: the header
// must give a negative height (a positive one is refused with null), so row y lies at y x stride.
// Call GdiFlush before touching the pixels after drawing into the bitmap.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFOHEADER& header, UINT usage, void** bits);
// Copies rows of a bitmap into bits in the layout the header asks for (24 or 32 bits, bottom-up
// for a positive height); with null bits only fills biSizeImage. Returns the rows copied.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFOHEADER& header, UINT usage);
// A Windows bitmap file (and PNG, JPEG, GIF or ICO) as a bitmap; null when unreadable.
HBITMAP LoadBitmapFromFile(std::string_view path);
bool GetObject(HBITMAP bitmap, BITMAP& info);
bool GetObject(HFONT font, LOGFONT& info);
// Makes every pending drawing visible in the pixels of DIB sections.
void GdiFlush();
// The picture of a bitmap, and a bitmap made from a picture (clipboard, capture, tests).
QImage BitmapImage(HBITMAP bitmap);
HBITMAP CreateBitmapFromImage(const QImage& image);

// Regions.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { ALTERNATE = 1, WINDING = 2 };
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT& rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
bool SetRectRgn(HRGN region, int left, int top, int right, int bottom);
bool PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT& box);
bool FillRgn(HDC dc, HRGN region, HBRUSH brush);

// Selecting and deleting objects. SelectObject returns the object it replaced (for a region, the
// clip's kind, HGDI_ERROR when refused), null when it refuses the DC or the object, or the object is
// of another kind than the overload names. DeleteObject of a stock object does nothing; of a handle
// already deleted, it fails.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, int type);
enum : int { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_MEMDC = 10 };
// The kind of a live handle; 0 for one that was deleted or never made.
DWORD GetObjectType(HGDIOBJ object);
DWORD GetObjectType(HDC dc);
// Objects and device contexts alive now, stock objects left out (GetGuiResources' GDI count).
DWORD GdiObjectCount();

// Clipping: the application's clip region, in device coordinates, within what the DC may draw
// (the invalid region inside a paint handler). A null region removes the application clip.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT& box);

// Device contexts. A memory DC starts with a 1 x 1 bitmap selected; the DC of a window
// (GetDC, BeginPaint) is in msgwindow.h, the printer's in printer.h.
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int saved);   // saved < 0: relative to the newest

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6,
  R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
enum : UINT {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
  TA_BASELINE = 24,
};
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// The pen's raster mode; applies to lines, outlines and the brush fills of shapes, not to text,
// FillRect or blits.
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int SetStretchBltMode(HDC dc, int mode);
bool SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
bool GetViewportOrgEx(HDC dc, POINT* origin);
bool SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
// Anti-aliased lines, shapes and text on this DC; returns the previous setting.
bool SetAntialias(HDC dc, bool on);

enum : int {
  HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90,
  PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113,
};
int GetDeviceCaps(HDC dc, int index);

// Lines and shapes.
bool MoveToEx(HDC dc, int x, int y, POINT* old);
bool LineTo(HDC dc, int x, int y);
bool GetCurrentPositionEx(HDC dc, POINT* point);
bool Polyline(HDC dc, const POINT* points, int count);
bool Polygon(HDC dc, const POINT* points, int count);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// Arcs run counter-clockwise from the radial through the start point to the one through the end.
bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
bool Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
bool Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
int FillRect(HDC dc, const RECT& rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT& rect, HBRUSH brush);
bool InvertRect(HDC dc, const RECT& rect);
// A dotted XOR frame: drawn twice, it vanishes.
bool DrawFocusRect(HDC dc, const RECT& rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the bitmap or the clip.
COLORREF GetPixel(HDC dc, int x, int y);

// Blits.
enum : DWORD {
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGEPAINT = 0x00BB0226,
  PATCOPY = 0x00F00021, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};
bool PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// A negative width or height mirrors.
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
// Copies all but the pixels of the transparent colour.
bool TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, COLORREF transparent);
enum : BYTE { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;   // AC_SRC_ALPHA: the source carries premultiplied per-pixel alpha
};
bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);

// Text. The "A" forms take GBK bytes (a negative length: up to the terminating zero).
enum : UINT {
  DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000, DT_WORD_ELLIPSIS = 0x40000, DT_HIDEPREFIX = 0x100000,
};
enum : UINT { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };
bool TextOut(HDC dc, int x, int y, std::string_view utf8);
bool TextOutA(HDC dc, int x, int y, const char* gbk, int length);
bool ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, std::string_view utf8);
bool ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* gbk, int length);
// Returns the height of the text; with DT_CALCRECT only measures, widening or narrowing rect.
int DrawText(HDC dc, std::string_view utf8, RECT& rect, UINT format);
int DrawTextA(HDC dc, const char* gbk, int length, RECT& rect, UINT format);
bool GetTextExtentPoint32(HDC dc, std::string_view utf8, SIZE& size);
bool GetTextExtentPoint32A(HDC dc, const char* gbk, int length, SIZE& size);

}  // namespace plat
