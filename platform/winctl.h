// Stands in for the platform's standard-control definitions (user32, comctl32): button styles and
// notifications, dialog codes, scroll codes, owner-draw and size-limit records, edit, combo box,
// header and list-view messages, and DrawEdge.
#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

namespace plat {

enum : UINT { WM_GETDLGCODE = 0x0087, WM_CTLCOLORLISTBOX = 0x0134, WM_CTLCOLORDLG = 0x0136,
              WM_CTLCOLORSCROLLBAR = 0x0137 };

// Button window styles (the low bits of GWL_STYLE) and notifications (high word of WM_COMMAND's WPARAM).
enum : DWORD {
  BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3, BS_RADIOBUTTON = 0x4,
  BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB,
  BS_TYPEMASK = 0xF,
};
enum : WORD { BN_CLICKED = 0, BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7 };

// WM_GETDLGCODE answers.
enum : LRESULT {
  DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4, DLGC_WANTMESSAGE = 0x4,
  DLGC_HASSETSEL = 0x8, DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_RADIOBUTTON = 0x40,
  DLGC_WANTCHARS = 0x80, DLGC_BUTTON = 0x2000,
};

// Scroll requests (low word of WM_HSCROLL/WM_VSCROLL's WPARAM) and scroll bar styles.
enum : WORD {
  SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
  SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8,
};
enum : DWORD { SBS_HORZ = 0x0, SBS_VERT = 0x1 };

// WM_GETMINMAXINFO's record.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// WM_DRAWITEM's record.
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5 };
enum : UINT { ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4 };
enum : UINT {
  ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10,
  ODS_DEFAULT = 0x20, ODS_HOTLIGHT = 0x40, ODS_INACTIVE = 0x80, ODS_NOACCEL = 0x100, ODS_NOFOCUSRECT = 0x200,
  ODS_COMBOBOXEDIT = 0x1000,
};
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = 0;
  HDC hDC = nullptr;
  RECT rcItem{};
  std::uintptr_t itemData = 0;
};

// Edit, combo box, header and list-view messages and records.
enum : UINT {
  EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_LIMITTEXT = 0x00C5, EM_SETREADONLY = 0x00CF,
  CB_GETCOMBOBOXINFO = 0x0164,
  HDM_GETITEMCOUNT = 0x1200, HDM_GETITEM = 0x1203, HDM_GETITEMRECT = 0x1207,
  LVM_GETHEADER = 0x101F, LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036, LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037,
};
struct COMBOBOXINFO {
  DWORD cbSize = sizeof(COMBOBOXINFO);
  RECT rcItem{};
  RECT rcButton{};
  DWORD stateButton = 0;
  HWND hwndCombo = 0;
  HWND hwndItem = 0;
  HWND hwndList = 0;
};
enum : UINT { HDI_WIDTH = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_ORDER = 0x80 };
enum : int { HDF_LEFT = 0, HDF_RIGHT = 1, HDF_CENTER = 2, HDF_JUSTIFYMASK = 3 };
// HDM_GETITEM: the text is copied as UTF-8 into pszText (cchTextMax bytes with the terminator).
struct HDITEM {
  UINT mask = 0;
  int cxy = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  int iOrder = 0;
};
enum : DWORD { LVS_EX_HEADERDRAGDROP = 0x10, LVS_EX_FULLROWSELECT = 0x20, LVS_EX_FLATSB = 0x100 };

// DrawEdge: the classic three-dimensional borders.
enum : UINT {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9,
};
enum : UINT {
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF, BF_MIDDLE = 0x800,
  BF_ADJUST = 0x2000,
};
// Draws the edge's outer then inner ring inside rect; BF_MIDDLE fills the rest with the face
// colour, BF_ADJUST shrinks rect to what is left inside.
bool DrawEdge(HDC dc, RECT& rect, UINT edge, UINT flags);

}  // namespace plat
