/*
 * Builds the demo's tones and keyboard pictures as byte strings in memory, then writes them to the
 * program folder with the settings that refer to them. WriteSounds turns a fixed table of notes
 * into WAVE files, one settings record per event and a list of the tones' paths. WriteKeyboard
 * draws three key pictures and assembles the XML layout from key and region strings. The two are
 * independent of each other. Both stop at the first failure with a reason in `error`, and files
 * written before it stay on disk.
 */
#include "orderclient/shell/main/demo_media.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "orderclient/share/sounds.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord::demo {

namespace {

// Low byte first, as WAVE and BMP headers require: 0x1234 becomes 34 12, whatever the byte order
// of the machine.
void Put16(std::string& b, std::uint16_t v) {
  b += char(v & 0xFF);
  b += char(v >> 8);
}

void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}

struct Note {
  int hz;   // 0: a rest
  int ms;
};

constexpr int kRate = 8000;

// 16-bit mono PCM: each note a sine with 5 ms edges, so the tones start and stop without a click.
std::string Wave(const std::vector<Note>& notes) {
  std::vector<std::int16_t> samples;
  for (const Note& n : notes) {
    // Multiplying before dividing keeps the integer result exact: 120 ms gives 8000 * 120 / 1000 =
    // 960 samples, and the 5 ms edge is 40 samples.
    const int count = kRate * n.ms / 1000, edge = kRate * 5 / 1000;
    for (int i = 0; i < count; ++i) {
      // The smallest of the three wins: full level, the rise and the fall. With 960 samples the
      // gain is 0 at i = 0, 0.5 at i = 20, 1 from i = 40, and 0 again at i = 959.
      const double gain = std::min({1.0, double(i) / edge, double(count - 1 - i) / edge});
      // The phase restarts with each note, which stays inaudible because the gain is zero at both
      // ends. The factor 0.6 holds the peak near 19660, well inside the 16-bit range.
      const double v = n.hz ? std::sin(2 * M_PI * n.hz * i / kRate) * gain * 0.6 : 0;
      samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
  }
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  std::string b = "RIFF";
  // The RIFF size leaves out its own 8-byte start, so it is the 44-byte header less 8, plus the
  // samples.
  Put32(b, 36 + data);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);   // PCM
  Put16(b, 1);   // mono
  Put32(b, kRate);
  // Bytes per second, then bytes per sample frame, then bits per sample. The three must agree with
  // the rate, the single channel and the 16-bit samples.
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  b += "data";
  Put32(b, data);
  for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
  return b;
}

// One tone may serve several events: it is written once as a file, but each entry in `events` gets
// its own settings record.
struct Sound {
  const char* file;
  std::vector<Note> notes;
  std::vector<int> events;
};

const std::vector<Sound>& Sounds() {
  static const std::vector<Sound> kSounds = {
      {"market.wav", {{523, 120}, {784, 160}}, {0, 1}},
      {"login.wav", {{523, 90}, {659, 90}, {784, 140}}, {4, 5}},
      {"linkup.wav", {{660, 80}, {880, 120}}, {7, 8}},
      {"linkdown.wav", {{440, 150}, {330, 200}}, {6, 9, 10}},
      {"order.wav", {{880, 120}}, {12}},
      {"refused.wav", {{220, 120}, {0, 60}, {220, 160}}, {13, 20, 21}},
      {"partfill.wav", {{988, 80}}, {18}},
      {"filled.wav", {{988, 100}, {1319, 140}}, {31}},
      {"cancel.wav", {{660, 90}, {523, 120}}, {19}},
      {"message.wav", {{784, 70}, {0, 50}, {784, 70}}, {22, 23}},
      {"warning.wav", {{330, 250}}, {24, 25}},
  };
  return kSounds;
}

// A key picture: a face with a two-pixel rim, as a 24-bit BMP (rows bottom-up, padded to 4 bytes).
std::string KeyPicture(std::uint32_t face, std::uint32_t rim) {
  constexpr int kSide = 24;
  // Rounds the row up to a multiple of 4. Here 24 * 3 = 72 already is one, so the padding below
  // adds nothing until kSide changes.
  const int row = (kSide * 3 + 3) / 4 * 4;
  std::string b = "BM";
  // File size: 54 header bytes and 24 rows of 72 bytes make 1782. The pixel data therefore starts
  // at offset 54.
  Put32(b, 54 + row * kSide);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, kSide);
  Put32(b, kSide);
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, row * kSide);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = 0; y < kSide; ++y) {
    std::string line;
    for (int x = 0; x < kSide; ++x) {
      const bool edge = x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2;
      const std::uint32_t c = edge ? rim : face;   // 0xRRGGBB
      // BMP stores blue, green, red, so 0x3C78C8 is written as C8 78 3C.
      line += char(c & 0xFF);
      line += char((c >> 8) & 0xFF);
      line += char((c >> 16) & 0xFF);
    }
    line.resize(row, '\0');
    b += line;
  }
  return b;
}

// A path as an attribute value.
std::string Attr(const std::string& text) {
  // Each input character is replaced once and the output is not scanned again, so the ampersand of
  // a new entity is not escaped a second time.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// `name` goes in unescaped, so it must hold no markup characters; paths go through Attr instead.
std::string Key(int code, const char* name = nullptr, bool autoCheck = false) {
  std::string k = "    <Key KeyCode=\"" + std::to_string(code) + "\"";
  if (name) k += std::string(" KeyName=\"") + name + "\"";
  if (autoCheck) k += " AutoCheck=\"true\"";
  return k + "/>\n";
}

// The caller's numbers follow from these sizes: a 24-high button and a 2 gap step the rows by 26
// (4, 30, 56, 82, 108). Ten keys of 26 and four of 68 both come to 278 wide.
std::string Region(int left, int top, int cols, int width, int sort, const std::string& keys) {
  return "  <Region Left=\"" + std::to_string(left) + "\" Top=\"" + std::to_string(top) +
         "\" ImgId=\"1\" ColCount=\"" + std::to_string(cols) + "\" BtnWidth=\"" + std::to_string(width) +
         "\" BtnHeight=\"24\" ColSpace=\"2\" RowSpace=\"2\" SortType=\"" + std::to_string(sort) + "\">\n" + keys +
         "  </Region>\n";
}

}  // namespace

bool WriteSounds(const std::string& folder, std::string& error) {
  const std::string sounds = folder + "Sound/", data = folder + "Data/";
  if (!plat::MakeDirs(sounds)) {
    error = "cannot make " + sounds;
    return false;
  }
  std::string params, recent;
  for (const Sound& s : Sounds()) {
    const std::string path = sounds + s.file;
    // The tones are written before the settings, so a failure here leaves the existing settings
    // files as they were.
    if (!plat::WriteFileAtomic(path, Wave(s.notes))) {
      error = "cannot write " + path;
      return false;
    }
    recent += plat::Utf8ToGbk(path) + "\r\n";
    for (int event : s.events) {
      TSoundParam p = EmptySoundParam();
      p.SetFileName(path);
      p.SetName(SoundEventName(event));
      p.PlayType = kPlayCard;
      p.Enabled = 1;
      // The record's raw memory is the file format, so a change to the layout of TSoundParam
      // changes SoundParam.dat too.
      params.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
  }
  if (!plat::WriteFileAtomic(data + "SoundParam.dat", params) || !plat::WriteFileAtomic(data + "SelectSound.dat", recent)) {
    error = "cannot write the sound settings in " + data;
    return false;
  }
  return true;
}

bool WriteKeyboard(const std::string& folder, std::string& error) {
  const std::string keys = folder + "Data/Keys/";
  if (!plat::MakeDirs(keys)) {
    error = "cannot make " + keys;
    return false;
  }
  const std::pair<const char*, std::string> pictures[] = {{"normal.bmp", KeyPicture(0xF4F4F4, 0x8C8C8C)},
                                                           {"down.bmp", KeyPicture(0xC8D4E4, 0x50647C)},
                                                           {"over.bmp", KeyPicture(0xE4EEFA, 0x3C78C8)}};
  for (const auto& [name, bytes] : pictures)
    if (!plat::WriteFileAtomic(keys + name, bytes)) {
      error = "cannot write " + keys + name;
      return false;
    }
  auto image = [&](const char* element, const char* file) {
    return std::string("    <") + element + " FileName=\"" + Attr(keys + file) +
           "\" LeftBorder=\"3\" TopBorder=\"3\" RightBorder=\"3\" BottomBorder=\"3\"/>\n";
  };
  std::string digits, row1, row2, row3;
  for (int c = '0'; c <= '9'; ++c) digits += Key(c);
  for (const char* c = "QWERTYUIOP"; *c; ++c) row1 += Key(*c);
  for (const char* c = "ASDFGHJKL"; *c; ++c) row2 += Key(*c);
  for (const char* c = "ZXCVBNM"; *c; ++c) row3 += Key(*c);
  const std::string control = Key(16, "Shift", true) + Key(20, "Caps", true) + Key(8, "退格") + Key(13, "确定");
  // The digits come in a new order each time the keyboard is made: where a click falls tells nothing.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
      "<KeyBoard BackColor=\"15790320\" FontName=\"Sans Serif\" FontColor=\"3158064\" FontSize=\"9\" "
      "FontBold=\"false\" FontCharset=\"134\" Border=\"4\">\n"
      "  <BtnImgs ImgId=\"1\">\n" +
      image("NormalImg", "normal.bmp") + image("DownImg", "down.bmp") + image("OverImg", "over.bmp") +
      image("DisabledImg", "down.bmp") + "  </BtnImgs>\n" + Region(4, 4, 10, 26, 1, digits) +
      Region(4, 30, 10, 26, 0, row1) + Region(18, 56, 9, 26, 0, row2) + Region(32, 82, 7, 26, 0, row3) +
      Region(4, 108, 4, 68, 0, control) + "</KeyBoard>\n";
  const std::string layout = folder + "Data/KeyLayout.xml";
  // The text is converted to GBK to match the GB2312 encoding its XML header declares. It is
  // written before Config.ini names it, so a failure here leaves the old setting in place.
  if (!plat::WriteFileAtomic(layout, plat::Utf8ToGbk(xml))) {
    error = "cannot write " + layout;
    return false;
  }
  // Named whole, so the keyboard is found whatever folder the program starts in.
  if (!plat::IniWriteString(folder + "Config.ini", "Exterior", "KeyRgnFile", layout)) {
    error = "cannot name the keyboard layout in " + folder + "Config.ini";
    return false;
  }
  return true;
}

}  // namespace corvord::demo
