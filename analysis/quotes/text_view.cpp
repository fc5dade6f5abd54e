/*
 * Does the work of the F10 text view that needs no form: decoding index entries, locating and
 * reading the text file, converting the text, placing the tabs, printing, and building a time
 * prefix. ReadEntryText returns raw GBK bytes, which EntryTextUtf8 turns into UTF-8 with plain
 * line feeds; TextWithLinksHtml takes UTF-8 and marks the addresses in it. No state is kept
 * between calls, but the tab functions must agree with the positions the form paints.
 */
#include "analysis/quotes/text_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"
#include "analysis/quotes/report_print.h"
#include "platform/clock.h"
#include "platform/filehandle.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"
#include "platform/printer.h"
#include "platform/text.h"

namespace zenterm {

std::string F10IndexEntry::Field(std::size_t at, std::size_t size) const {
  const auto* begin = reinterpret_cast<const char*>(bytes_ + at);
  return std::string(begin, strnlen(begin, size));
}

std::uint32_t F10IndexEntry::U32(std::size_t at) const {
  // Low byte first: the bytes 02 01 00 00 give 258. The top byte is cast before the shift because
  // values from 0x80 up would reach the sign bit of an int.
  return bytes_[at] | (bytes_[at + 1] << 8) | (bytes_[at + 2] << 16) | (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
}

std::string InfoFilePath(const MarketRegistry& markets, const STKPTR& stock, int number, std::string_view extension) {
  TMarketData* store = markets.GetMarket(stock.market);
  // An unknown market or instrument gives an empty path, which ReadEntryText answers with no
  // value.
  if (!store || !markets.GetNameEntry(stock.Packed())) return {};
  return store->InstrumentFile(stock.index, "base", std::to_string(number) + std::string(extension));
}

std::optional<EntryText> ReadEntryText(const std::string& textFile, std::uint32_t offset, std::uint32_t length) {
  if (textFile.empty()) return std::nullopt;
  const int file = plat::FileHandleOpen(textFile, true, false, plat::FileDisposition::OpenExisting);
  if (file < 0) return std::nullopt;
  EntryText text;
  std::uint64_t wanted = length;
  // The marker reads the file from its start and ignores the given length; a negative size counts
  // as 0.
  if (offset == kWholeTextFile) {
    offset = 0;
    wanted = static_cast<std::uint64_t>(std::max<std::int64_t>(plat::FileHandleSize(file), 0));
  }
  if (wanted != 0 && plat::FileHandleSeek(file, offset, plat::FILE_BEGIN) == offset) {
    char block[4096];
    // Reading 10000 bytes takes pieces of 4096, 4096 and 1808. A short or failed read ends the
    // loop but keeps what came before, so a length beyond the end yields the bytes that exist.
    while (text.gbk.size() < wanted) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, wanted - text.gbk.size()));
      const std::int64_t got = plat::FileHandleRead(file, block, piece);
      if (got > 0) text.gbk.append(block, static_cast<std::size_t>(got));
      if (got != static_cast<std::int64_t>(piece)) break;
    }
  }
  plat::FileHandleClose(file);
  text.noText = text.gbk.empty() || text.gbk[0] == '\0';
  return text;
}

std::string EntryTextUtf8(const std::string& gbk) {
  // A NUL inside the copied range ends the text as a text box would.
  const std::string utf8 = plat::GbkToUtf8(std::string_view(gbk.data(), strnlen(gbk.data(), gbk.size())));
  std::string lines;
  lines.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r') {
      lines += '\n';
      // The LF of a CR LF pair is skipped, so the pair makes one line end, as a lone CR does.
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else {
      lines += utf8[i];
    }
  }
  return lines;
}

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "<br>"; break;
      case ' ': out += "&nbsp;"; break;
      case '\t': out += "&nbsp;&nbsp;&nbsp;&nbsp;"; break;
      default: out += c;
    }
  }
}

bool StartsLink(std::string_view text, std::size_t at) {
  for (std::string_view scheme : {"http://", "https://"}) {
    // The strict comparison asks for at least one character after the scheme. The position must
    // not pass the end, or the unsigned difference would wrap.
    if (text.size() - at > scheme.size() && plat::AsciiLower(text.substr(at, scheme.size())) == scheme) return true;
  }
  return false;
}

// An address runs to the first blank, control character, quote or non-ASCII character.
std::size_t LinkEnd(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>') break;
    ++at;
  }
  return at;
}

}  // namespace

std::string TextWithLinksHtml(std::string_view utf8, std::vector<std::string>& links) {
  links.clear();
  std::string html = "<html><body style=\"white-space:pre-wrap\">";
  std::size_t plain = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (!StartsLink(utf8, i)) continue;
    AppendEscaped(html, utf8.substr(plain, i - plain));
    const std::size_t end = LinkEnd(utf8, i);
    const std::string_view link = utf8.substr(i, end - i);
    // The href is the position in links, not the address, so the address has to be looked up
    // there; the visible text is escaped, the stored one is not.
    html += "<a href=\"" + std::to_string(links.size()) + "\">";
    links.emplace_back(link);
    AppendEscaped(html, link);
    html += "</a>";
    plain = end;
    i = end - 1;
  }
  AppendEscaped(html, utf8.substr(plain));
  html += "</body></html>";
  return html;
}

std::string WithTextExtension(std::string name) {
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return name;
    if (name[i] == '\\' || name[i] == '/') break;
  }
  return name + ".txt";
}

// c columns need 210 + 75 * c pixels: 509 gives 3 and 810 the full 8, while smaller widths than
// 285 give 0.
int TabColumns(int formWidth) { return std::clamp((formWidth - 210) / 75, 0, 8); }

int TabAt(int x, int y, int columns) {
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < columns; ++j) {
      // Tabs are numbered along the upper row first: with 3 columns, x 100 and y 30 lie in column
      // 0 of row 1, which is tab 3.
      if (x >= 95 + 75 * j && x < 170 + 75 * j && y >= 2 + 24 * i && y < 26 + 24 * i) return j + columns * i;
    }
  }
  return -1;
}

int NeighbourButtonAt(int x, int y, int columns) {
  if (x < 105 + 75 * columns || x >= 190 + 75 * columns) return 0;
  if (y >= 2 && y < 26) return -1;
  if (y >= 26 && y < 50) return 1;
  return 0;
}

// The copyright line, a rule and the lines, each line (w div P + 1.2) line heights below the one
// before it; a line that would pass the bottom margin starts a new page.
void PrintTextLines(plat::Printer& printer, const std::vector<std::string>& lines, bool pageBreaks) {
  constexpr int kMargin = 200;
  if (!printer.BeginDoc()) return;
  const plat::HDC dc = printer.Canvas();
  // This is 9-point text: at 600 dots per inch the result is -75, and a negative height asks GDI
  // for character height rather than cell height.
  const int pixels = -9 * std::max(printer.Resolution(), 1) / 72;
  plat::GdiHandle font(plat::CreateFont(pixels, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0, 0, 0, "宋体"));
  plat::SelectObject(dc, font.get());
  plat::SetTextColor(dc, 0);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  const int printable = std::max(printer.PageWidth() - kMargin, 1);
  const int bottom = printer.PageHeight() - kMargin;
  int y = kMargin;
  plat::SIZE previous{};
  auto advance = [&](const plat::SIZE& extent) { return static_cast<int>((extent.cx / printable + 1.2) * extent.cy); };
  auto print = [&](const std::string& text, const plat::SIZE* ruleExtent) {
    plat::SIZE extent{};
    plat::GetTextExtentPoint32(dc, text.empty() ? std::string(" ") : text, extent);
    // A line already at the top margin is printed even when it is too tall, so it cannot cause an
    // empty page.
    if (y + extent.cy > bottom && y > kMargin) {
      if (!pageBreaks) return false;
      printer.NewPage();
      plat::SelectObject(dc, font.get());
      y = kMargin;
    }
    plat::TextOut(dc, kMargin, y, text);
    previous = ruleExtent ? *ruleExtent : extent;
    return true;
  };
  const std::string copyright = ReportNoticeLine(plat::LocalNow().year);
  print(copyright, nullptr);
  const plat::SIZE copyrightExtent = previous;
  y += advance(previous);
  print(std::string(41, '-'), &copyrightExtent);
  for (const std::string& line : lines) {
    y += advance(previous);
    if (!print(line, nullptr)) break;
  }
  printer.EndDoc();
}


std::string StampLinePrefix(const TimeZoneTable& zones, std::uint32_t stamp) {
  // The low 20 bits hold the date and the upper 12 the time: date 120305 with time 930 is 5 March
  // 2012, 9:30. ShiftToZoneTime gets t before the prefix is written, so the fields are read from t
  // after that call.
  const std::uint32_t date = stamp & 0xFFFFF;
  const std::uint32_t hhmm = stamp >> 20;
  unsigned year = date / 10000;
  if (year < 100) year += 2000;
  PackedTime t = MakePackedTime(year, date % 10000 / 100, date % 100, hhmm / 100 % 32, hhmm % 100 % 64);
  ShiftToZoneTime(zones, 0, 0, t);
  char prefix[40];
  std::snprintf(prefix, sizeof prefix, "  %2u/%02u %2u:%02u ", PackedMonth(t), PackedDay(t), PackedHour(t),
                PackedMinute(t));
  return prefix;
}

}  // namespace zenterm
