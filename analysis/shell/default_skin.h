// The program's own skin of the menu bar: its six pieces and the values of skin.ini. The build
// writes it to .\skin\default\ beside the program (and an install lays it out with it); a program
// folder without that skin gets it from here, so that its menus stay readable.
#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace zenterm {

struct SkinPiece {
  const char* file;   // lefttop.bmp, righttop.bmp, minnormal.bmp, maxnormal.bmp, restorenormal.bmp, closenormal.bmp
  QImage image;
};
std::vector<SkinPiece> DefaultSkinPieces();
// The piece of that file name; a null image for another name.
QImage DefaultSkinPiece(const std::string& file);

struct SkinValue {
  const char* section;
  const char* key;
  const char* value;
};
const std::vector<SkinValue>& DefaultSkinValues();
// A value of skin.ini as the default skin has it; fallback when it has none.
int DefaultSkinInt(const char* section, const char* key, int fallback);
std::string DefaultSkinString(const char* section, const char* key, const std::string& fallback);

// Writes the pieces and skin.ini into folder (made when missing); false with the reason in *error.
bool WriteDefaultSkin(const std::string& folder, std::string* error);

}  // namespace zenterm
