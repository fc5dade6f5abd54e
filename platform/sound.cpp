/*
 * Parses RIFF/WAVE data held in memory and plays its PCM samples through ALSA, either on the
 * calling thread or on one background thread. A file is read whole and parsed into a format plus
 * the offset and length of its samples, and PlayPcm then feeds that slice to the device in short
 * writes. Beep skips the parser and builds its own samples. Background playback is stopped by
 * setting a shared atomic flag and joining the thread, so a stop returns after the device has been
 * closed.
 */
#include "platform/sound.h"

#include <QApplication>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files.h"

namespace plat {
namespace {

// The bytes go through unsigned char so that values above 0x7F are not sign-extended: 44 AC 00 00
// gives 44100. The caller must make sure that at + 4 does not pass the end.
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// ALSA, bound at run time so that a machine without it simply plays nothing. The few
// declarations are those of alsa/asoundlib.h.
struct Alsa {
  using OpenFn = int (*)(void**, const char*, int, int);
  using SetParamsFn = int (*)(void*, int, int, unsigned, unsigned, int, unsigned);
  using WriteFn = long (*)(void*, const void*, unsigned long);
  using RecoverFn = int (*)(void*, int, int);
  using PcmFn = int (*)(void*);
  using ErrorHandlerFn = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  OpenFn open = nullptr;
  SetParamsFn setParams = nullptr;
  WriteFn write = nullptr;
  RecoverFn recover = nullptr;
  PcmFn drain = nullptr;
  PcmFn drop = nullptr;
  PcmFn close = nullptr;
  bool ok = false;
};

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The lookup runs once, on first use, and a failure is remembered as well. The library handle is
// never closed, which keeps the function pointers valid.
const Alsa& GetAlsa() {
  static const Alsa alsa = [] {
    Alsa a;
    void* h = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!h) return a;
    a.open = reinterpret_cast<Alsa::OpenFn>(::dlsym(h, "snd_pcm_open"));
    a.setParams = reinterpret_cast<Alsa::SetParamsFn>(::dlsym(h, "snd_pcm_set_params"));
    a.write = reinterpret_cast<Alsa::WriteFn>(::dlsym(h, "snd_pcm_writei"));
    a.recover = reinterpret_cast<Alsa::RecoverFn>(::dlsym(h, "snd_pcm_recover"));
    a.drain = reinterpret_cast<Alsa::PcmFn>(::dlsym(h, "snd_pcm_drain"));
    a.drop = reinterpret_cast<Alsa::PcmFn>(::dlsym(h, "snd_pcm_drop"));
    a.close = reinterpret_cast<Alsa::PcmFn>(::dlsym(h, "snd_pcm_close"));
    auto quiet = reinterpret_cast<Alsa::ErrorHandlerFn>(::dlsym(h, "snd_lib_error_set_handler"));
    if (quiet) quiet(&QuietAlsa);   // no device is the normal case on a server, not worth a word
    // The error handler is left out of the test because playback works without it.
    a.ok = a.open && a.setParams && a.write && a.recover && a.drain && a.drop && a.close;
    return a;
  }();
  return alsa;
}

int AlsaFormat(int bits) {
  switch (bits) {
    case 8: return 1;     // SND_PCM_FORMAT_U8
    case 16: return 2;    // SND_PCM_FORMAT_S16_LE
    case 24: return 32;   // SND_PCM_FORMAT_S24_3LE
    default: return 10;   // SND_PCM_FORMAT_S32_LE
  }
}

// Plays PCM samples to the default device until done or until stop turns true.
void PlayPcm(const WaveFormat& f, std::string_view samples, const std::atomic<bool>& stop) {
  const Alsa& alsa = GetAlsa();
  if (!alsa.ok || samples.empty()) return;
  void* pcm = nullptr;
  if (alsa.open(&pcm, "default", 0 /* playback */, 0) < 0) return;
  constexpr int kRwInterleaved = 3;
  // The last two arguments allow ALSA to resample and ask for a latency of 200000 microseconds
  // (0.2 s).
  if (alsa.setParams(pcm, AlsaFormat(f.bitsPerSample), kRwInterleaved, static_cast<unsigned>(f.channels),
                     static_cast<unsigned>(f.sampleRate), 1, 200000) < 0) {
    alsa.close(pcm);
    return;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(f.channels * f.bitsPerSample / 8);
  // About 50 ms a write, so that a stop is heard quickly.
  const std::size_t chunk = std::max<std::size_t>(1, static_cast<std::size_t>(f.sampleRate) / 20);
  std::size_t frames = samples.size() / frameBytes, done = 0;
  while (done < frames && !stop) {
    unsigned long n = static_cast<unsigned long>(std::min(chunk, frames - done));
    long w = alsa.write(pcm, samples.data() + done * frameBytes, n);
    // After a successful recovery done has not moved, so the next pass writes the same frames
    // again. An error that cannot be recovered ends playback.
    if (w < 0 && alsa.recover(pcm, static_cast<int>(w), 1) < 0) break;
    if (w > 0) done += static_cast<std::size_t>(w);
  }
  // drop discards what is still queued, for a quick stop; drain blocks until the queued frames
  // have been heard.
  if (stop) {
    alsa.drop(pcm);
  } else {
    alsa.drain(pcm);
  }
  alsa.close(pcm);
}

// The one background sound: a new one, or a sound played to its end, stops it first.
class Player {
 public:
  void Async(WaveFormat f, std::string bytes) {
    std::lock_guard lock(m_);
    // The old thread must be joined before stop_ is cleared, or it could miss the request and play
    // on. Assigning to a std::thread that is still joinable would also end the program.
    StopLocked();
    stop_ = false;
    // The thread owns the bytes, and the view is made inside it, so the samples outlive the
    // caller's buffer.
    thread_ = std::thread([this, f, bytes = std::move(bytes)] {
      PlayPcm(f, std::string_view(bytes).substr(f.dataOffset, f.dataLength), stop_);
    });
  }
  void Stop() {
    std::lock_guard lock(m_);
    StopLocked();
  }

 private:
  // The caller holds m_. Joining under the lock cannot deadlock, as the playing thread never takes
  // it.
  void StopLocked() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::mutex m_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

Player& ThePlayer() {
  static Player* p = new Player;   // never destroyed: a sound may still play while the program ends
  return *p;
}

}  // namespace

// Walks the chunks after the 12-byte header and returns at the first data chunk; unknown chunks
// are skipped. The result holds offsets into b, not a copy of the samples.
std::optional<WaveFormat> ParseWave(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  std::optional<WaveFormat> fmt;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string_view id = b.substr(at, 4);
    std::uint64_t size = Le32(b, at + 4);
    std::size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > b.size()) return std::nullopt;
      std::uint16_t tag = Le16(b, body);
      // WAVE_FORMAT_EXTENSIBLE names its real format in the sub-format's first two bytes.
      if (tag == 0xFFFE && size >= 40 && body + 26 <= b.size()) tag = Le16(b, body + 24);
      WaveFormat f;
      f.channels = Le16(b, body + 2);
      f.sampleRate = static_cast<int>(Le32(b, body + 4));
      f.bitsPerSample = Le16(b, body + 14);
      int align = Le16(b, body + 12);
      bool bitsOk = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32;
      // Accepts plain PCM whose block size matches its format, e.g. 2 channels of 16 bits need 4.
      // This also guarantees a frame size above zero for the divisions here and in PlayPcm.
      if (tag != 1 || f.channels < 1 || f.channels > 8 || f.sampleRate < 1000 || f.sampleRate > 384000 || !bitsOk ||
          align != f.channels * f.bitsPerSample / 8)
        return std::nullopt;
      fmt = f;
    } else if (id == "data") {
      if (!fmt) return std::nullopt;
      std::size_t frame = static_cast<std::size_t>(fmt->channels * fmt->bitsPerSample / 8);
      // A declared size beyond the end is cut to what is there, then to whole frames: 1003 bytes
      // at 4 per frame become 1000.
      std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(size, b.size() - body));
      fmt->dataOffset = body;
      fmt->dataLength = len - len % frame;
      return fmt;
    }
    // Chunks are padded to an even length, so a size of 5 skips 6 bytes. The 64-bit size keeps the
    // added byte from wrapping at 0xFFFFFFFF.
    at = body + static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), b.size()));
  }
  return std::nullopt;
}

// True means the file was read and parsed, not that it was heard: PlayPcm reports no device
// failure. A file that fails leaves a running background sound alone.
bool PlaySoundFile(std::string_view path, bool async) {
  auto bytes = ReadFileBytes(MapPath(path), 64u << 20);
  if (!bytes) return false;
  auto f = ParseWave(*bytes);
  if (!f) return false;
  if (async) {
    ThePlayer().Async(*f, std::move(*bytes));
    return true;
  }
  ThePlayer().Stop();
  // This flag stays false, so the call blocks until the sound ends and StopSound does not cut it
  // short.
  std::atomic<bool> never{false};
  PlayPcm(*f, std::string_view(*bytes).substr(f->dataOffset, f->dataLength), never);
  return true;
}

void StopSound() { ThePlayer().Stop(); }

void MessageBeep() {
  // The cast gives null without an application object or with one that has no GUI, and the call is
  // then silent.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void Beep(int frequencyHz, int durationMs) {
  if (frequencyHz <= 0 || durationMs <= 0 || !GetAlsa().ok) return;
  WaveFormat f;
  f.channels = 1;
  f.sampleRate = 22050;
  f.bitsPerSample = 16;
  // 100 ms gives 22050 * 100 / 1000 = 2205 frames, or 4410 bytes of 16-bit mono.
  std::size_t frames = static_cast<std::size_t>(f.sampleRate) * static_cast<std::size_t>(durationMs) / 1000;
  std::string pcm(frames * 2, '\0');
  const double step = 2 * M_PI * frequencyHz / f.sampleRate;
  for (std::size_t i = 0; i < frames; ++i) {
    // The peak of 8000 is about a quarter of the 16-bit range; the sample is then stored low byte
    // first, as the S16_LE format expects.
    auto v = static_cast<std::int16_t>(std::lround(8000 * std::sin(step * static_cast<double>(i))));
    pcm[2 * i] = static_cast<char>(v & 0xFF);
    pcm[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  std::atomic<bool> never{false};
  PlayPcm(f, pcm, never);
}

}  // namespace plat
