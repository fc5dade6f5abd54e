/*
 * Maps sound events to setting names, packs texts into fixed records, and plays sound files
 * through the sound card or as speaker beeps. For the speaker, PlaySoundFile opens a TWave and
 * renders it without a canvas: OpenBytes finds the samples, Render picks a column layout for the
 * format, and RenderColumns counts middle-line crossings and hands them to SpeakerBeep. Opening
 * must succeed before Render does anything, since a data offset of 0 makes it return. The
 * replaceable speaker and card functions are shared by the whole process behind one mutex and are
 * copied out before they are called.
 */
#include "orderclient/share/sounds.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "orderclient/share/shared_utils.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace corvord {
namespace {

// The position is the event number, so the order must match the events; 止损止盈单触发 is entry 17, which
// SoundKeyOfNodeText looks up by that number.
constexpr const char* kEventNames[kSoundEventCount] = {
    "系统开市", "系统闭市", "开始竞价", "系统暂停", "登录成功", "初始化完毕", "登录失败", "交易连通", "行情连通",
    "交易断开", "行情断开", "退出系统", "委托成功", "委托失败", "条件单触发", "埋单触发", "自动单触发",
    "止损止盈单触发", "部分成交", "撤单成功", "撤单失败", "资金不足", "柜台消息", "系统消息", "系统警告",
    "系统错误", "早盘开市", "早盘休市", "早盘闭市", "午盘开市", "午盘闭市", "完全成交", "早盘竞价", "休市结束",
    ""};

// Sound files are short; anything larger is not a sound this program plays.
constexpr std::uint64_t kMaxWaveBytes = 64ull << 20;

struct Outputs {
  std::mutex m;
  SpeakerFn speaker;
  SoundCardFn card;
};
Outputs& TheOutputs() {
  static Outputs o;
  return o;
}

// Copies the bytes in the host's order, so it needs a little-endian machine; memcpy allows an
// unaligned offset. The caller must have checked that four bytes exist at that offset.
std::uint32_t Le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// A length byte larger than the field is held to size - 1: a Name that claims 200 bytes yields 50.
std::string ShortString(const char* field, std::size_t size) {
  std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(field[0]), size - 1);
  return plat::GbkToUtf8(std::string_view(field + 1, n));
}
// Cuts the GBK text to size - 1 bytes, 255 for FileName and 50 for Name, so the length fits its
// byte. Clearing the field first leaves no tail of a longer old text in the record.
void SetShortString(char* field, std::size_t size, std::string_view utf8) {
  std::string gbk = plat::GbkTruncate(plat::Utf8ToGbk(utf8), size - 1);
  std::memset(field, 0, size);
  field[0] = static_cast<char>(gbk.size());
  std::memcpy(field + 1, gbk.data(), gbk.size());
}

QColor ColorOf(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

std::string_view SoundEventName(int event) {
  return event >= 0 && event < kSoundNone ? std::string_view(kEventNames[event]) : std::string_view();
}

std::string_view SoundKeyOfNodeText(std::string_view text) {
  return text == "止损止盈触发" ? SoundEventName(17) : text;
}

std::string TSoundParam::FileNameText() const { return ShortString(FileName, sizeof FileName); }
void TSoundParam::SetFileName(std::string_view utf8) { SetShortString(FileName, sizeof FileName, utf8); }
std::string TSoundParam::NameText() const { return ShortString(Name, sizeof Name); }
void TSoundParam::SetName(std::string_view utf8) { SetShortString(Name, sizeof Name, utf8); }

TSoundParam EmptySoundParam() {
  TSoundParam p;
  std::memset(&p, 0, sizeof p);
  return p;
}

// The function is copied under the lock and called outside it, so a long tone blocks no setter and
// the function may itself call SetSpeaker.
void SpeakerBeep(int frequencyHz, int durationMs) {
  SpeakerFn speaker;
  {
    std::lock_guard lock(TheOutputs().m);
    speaker = TheOutputs().speaker;
  }
  // A stretch of wave without crossings asks for 0 Hz and returns here at once, without waiting
  // out the duration.
  if (frequencyHz <= 0) return;
  if (speaker) {
    speaker(frequencyHz, durationMs);
  } else {
    plat::Beep(frequencyHz, durationMs);
  }
}

SpeakerFn SetSpeaker(SpeakerFn speaker) {
  std::lock_guard lock(TheOutputs().m);
  return std::exchange(TheOutputs().speaker, std::move(speaker));
}

SoundCardFn SetSoundCard(SoundCardFn card) {
  std::lock_guard lock(TheOutputs().m);
  return std::exchange(TheOutputs().card, std::move(card));
}

bool TWave::Open(std::string_view file) {
  auto bytes = plat::ReadFileBytes(plat::MapPath(file), kMaxWaveBytes);
  // A failed read becomes an empty string, which OpenBytes refuses after clearing what an earlier
  // wave left.
  return OpenBytes(bytes ? std::move(*bytes) : std::string());
}

// The data offset is set only after every check has passed, so a refused file leaves it 0,
// although channels, rate and bits may already be filled in. The data size is taken as the file
// states it, not compared with the bytes present.
bool TWave::OpenBytes(std::string bytes) {
  bytes_ = std::move(bytes);
  dataOffset_ = dataSize_ = 0;
  channels_ = bits_ = samplesPerSec_ = 0;
  const std::string& b = bytes_;
  std::size_t at = 36;   // RIFF head (12) and the fmt chunk's head with its 16 bytes of PCM format
  if (b.size() < at) return false;
  const std::uint32_t fmtSize = Le32(b, 16);
  channels_ = Le16(b, 22);
  samplesPerSec_ = static_cast<int>(Le32(b, 24));
  bits_ = Le16(b, 34);
  // With a 16-byte fmt chunk the data head is at 36 and the samples start at 44; the two extra
  // bytes of an 18-byte one move them to 46.
  if (fmtSize == 18) at += 2;
  auto head = [&](std::string& id, std::uint32_t& size) {
    if (b.size() < at + 8) return false;
    id = b.substr(at, 4);
    size = Le32(b, at + 4);
    at += 8;
    return true;
  };
  std::string id;
  std::uint32_t size = 0;
  if (!head(id, size)) return false;
  // After a 16-byte fmt chunk, a fact chunk with 4 bytes of content moves the samples from 44 to
  // 56.
  if (id == "fact") {
    at += size;
    if (!head(id, size)) return false;
  }
  std::string fmtId = b.substr(12, 4);
  fmtId.erase(fmtId.find_last_not_of(' ') + 1);
  if (b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0 || fmtId != "fmt" || id != "data") return false;
  dataOffset_ = static_cast<std::uint32_t>(at);
  dataSize_ = size;
  return true;
}

// The state of one walk over the columns.
struct TWave::Columns {
  int mid = 0;
  int previousTop = 0;
  int crossings = 0;
};

void TWave::Render(QPainter* canvas, const QRect& rect, bool scale, std::int64_t length, std::int64_t start,
                   std::uint32_t secondColor, std::uint32_t firstColor) {
  if (dataOffset_ == 0) return;
  if (canvas) canvas->setPen(ColorOf(firstColor));
  if (dataSize_ < length || dataOffset_ + start >= length) length = dataSize_;
  const QRect upper(rect.left(), rect.top(), rect.width(), rect.height() / 2);
  const QRect lower(rect.left(), rect.top() + rect.height() / 2, rect.width(), rect.height() - rect.height() / 2);
  // Bits plus channels select the layout: 8-bit mono is 9 and 16-bit stereo 18. Mono takes one
  // sample per column; stereo takes two from each channel, so 4 or 8 bytes, and walks the data
  // once per channel.
  switch (bits_ + channels_) {
    case 9:
      RenderColumns(canvas, rect, scale, length, start, 1, 0, 1, false);
      break;
    case 10:
      RenderColumns(canvas, upper, scale, length, start, 4, 0, 2, false);
      if (canvas) canvas->setPen(ColorOf(secondColor));
      RenderColumns(canvas, lower, scale, length, start, 4, 1, 2, false);
      break;
    case 17:
      RenderColumns(canvas, rect, scale, length, start, 2, 0, 1, true);
      break;
    case 18:
      RenderColumns(canvas, upper, scale, length, start, 8, 0, 2, true);
      if (canvas) canvas->setPen(ColorOf(secondColor));
      RenderColumns(canvas, lower, scale, length, start, 8, 1, 2, true);
      break;
    default:
      break;
  }
}

void TWave::RenderColumns(QPainter* canvas, const QRect& rect, bool scaleX, std::int64_t length, std::int64_t start,
                          int n, int channel, int step, bool wide) {
  const int L = rect.left(), T = rect.top(), W = rect.width(), H = rect.height();
  const double full = wide ? 65535.0 : 255.0;
  const double scale = H / full;
  const int bottom = T + H;
  Columns st;
  st.mid = T + H / 2;
  int previousMid = st.mid;
  // Starting one pixel below the middle lets a first column at or above it count as a crossing.
  st.previousTop = st.mid + 1;
  const std::int64_t columns = (length - start) / n;
  // This must precede the division by columns and the cast of start to an unsigned position.
  if (columns <= 0 || start < 0) return;   // shorter than one column: nothing to walk
  const double xScale = static_cast<double>(W) / static_cast<double>(columns);
  // A tenth of a second of columns per beep; a rate below 10 Hz has no such step.
  const std::int64_t beepEvery = 100LL * samplesPerSec_ / 1000;
  std::size_t pos = static_cast<std::size_t>(dataOffset_) + static_cast<std::size_t>(start);
  std::string column(static_cast<std::size_t>(n), '\0');
  std::int64_t i = L;
  for (std::int64_t pass = 0; pass <= columns; ++pass) {
    // The stated data size may exceed the bytes held, so each read is bounded by the buffer; a
    // partial last column is filled up with zeros.
    const std::size_t got = pos < bytes_.size() ? std::min<std::size_t>(static_cast<std::size_t>(n), bytes_.size() - pos) : 0;
    if (got == 0) break;
    std::fill(column.begin(), column.end(), '\0');
    std::memcpy(column.data(), bytes_.data() + pos, got);
    pos += got;
    int hi = 0, lo = wide ? 65535 : 256;
    if (wide) {
      for (int k = channel; k < n / 2; k += step) {
        std::int16_t s = 0;
        std::memcpy(&s, column.data() + 2 * k, 2);
        // Shifts the signed sample to -1 through 65534, so silence lands at 32767, the middle of
        // the scale.
        const int v = s + 32767;
        hi = std::max(hi, v);
        lo = std::min(lo, v);
      }
    } else {
      for (int k = channel; k < n; k += step) {
        const int v = static_cast<std::uint8_t>(column[static_cast<std::size_t>(k)]);
        hi = std::max(hi, v);
        lo = std::min(lo, v);
      }
    }
    hi = static_cast<int>(std::nearbyint(hi * scale));
    lo = static_cast<int>(std::nearbyint(lo * scale));
    if (hi == lo) --lo;
    const int topY = bottom - hi;
    const int bottomY = bottom - lo;
    const int x = scaleX ? static_cast<int>(RoundHalfAway(static_cast<double>(i) * xScale)) : static_cast<int>(i);
    if (canvas) {
      canvas->drawLine(x, topY, x, bottomY);
      canvas->drawLine(x, previousMid, x, topY);
    }
    if (channel == 0 && Beep) {
      // Smaller y is higher. With a height of 1024 the middle is 512, and 8-bit samples going from
      // 127 to 128 move the top from 514 to 510, which counts once.
      if (st.previousTop > st.mid && topY <= st.mid) ++st.crossings;
      if (i > 0 && beepEvery > 0 && i % beepEvery == 0) {
        // In 8-bit mono at 8000 Hz a beep comes every 800 columns; a 440 Hz tone crosses about 44
        // times in them and sounds at about 264 Hz.
        SpeakerBeep(st.crossings * 6, 100);
        st.crossings = 0;
      }
      st.previousTop = topY;
    }
    previousMid = topY == bottomY + 1 ? topY : (topY + bottomY) / 2;
    if (got < static_cast<std::size_t>(n) || x > W) break;
    ++i;
  }
  if (canvas) canvas->drawLine(L, st.mid, L + W, st.mid);
}

void PlaySoundFile(std::string_view file, int playType, bool async) {
  const std::string path(file);
  if (path.empty() || !plat::FileExists(plat::MapPath(path))) return;
  if (playType == kPlaySpeaker) {
    TWave wave;
    wave.Beep = true;
    // Scaling keeps x within the 800 pixels until the data ends; unscaled, the walk would stop
    // just past column 800. The left edge of 0 makes the column counter start at 0 for the beep
    // timing.
    if (wave.Open(path)) wave.Render(nullptr, QRect(0, 0, 800, 1024), true, wave.DataSize(), 0, 0x00FF00, 0x0000FF);
    return;
  }
  SoundCardFn card;
  {
    std::lock_guard lock(TheOutputs().m);
    card = TheOutputs().card;
  }
  if (card) {
    card(path, async);
  } else {
    plat::PlaySoundFile(path, async);
  }
}

}  // namespace corvord
