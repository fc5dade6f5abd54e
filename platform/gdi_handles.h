// Stands in for the GDI clean-up the platform leaves to the caller: DeleteObject and DeleteDC when
// an owner goes, and SaveDC/RestoreDC around a piece of drawing. GUI thread only, as the canvas.
#pragma once

#include <utility>

#include "platform/gdi.h"

namespace plat {

namespace detail {
inline void DeleteGdi(HGDIOBJ object) { DeleteObject(object); }
inline void DeleteGdi(HDC dc) { DeleteDC(dc); }
}  // namespace detail

// Owns one GDI object, or a memory DC from CreateCompatibleDC: deletes it exactly once, when the
// owner goes or takes another. Move-only; get() lends the handle, release() gives it up.
//   GdiHandle pen(CreatePen(PS_SOLID, 1, colour));
//   SelectObject(dc, pen.get());
template <typename H>
class GdiHandle {
 public:
  GdiHandle() = default;
  explicit GdiHandle(H handle) : handle_(handle) {}
  GdiHandle(GdiHandle&& other) noexcept : handle_(other.release()) {}
  GdiHandle& operator=(GdiHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  GdiHandle(const GdiHandle&) = delete;
  GdiHandle& operator=(const GdiHandle&) = delete;
  ~GdiHandle() { reset(); }

  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  [[nodiscard]] H release() { return std::exchange(handle_, nullptr); }
  void reset(H handle = nullptr) {
    H old = std::exchange(handle_, handle);
    if (old && old != handle) detail::DeleteGdi(old);
  }

 private:
  H handle_ = nullptr;
};

// Puts a device context back as it was when the saver was made: the selected pen, brush, font and
// bitmap, colours, modes, origins, current position and clip (SaveDC now, RestoreDC when it goes).
// The objects given are selected after saving. Objects selected meanwhile are deselected by then,
// so owners declared before the saver delete them at once.
//   GdiHandle font(CreateFont(...));
//   DcSaver saved(dc, font.get());
class DcSaver {
 public:
  template <typename... Objects>
  explicit DcSaver(HDC dc, Objects... select) : dc_(dc), saved_(SaveDC(dc)) {
    (SelectObject(dc, select), ...);
  }
  ~DcSaver() {
    if (saved_) RestoreDC(dc_, saved_);
  }
  DcSaver(const DcSaver&) = delete;
  DcSaver& operator=(const DcSaver&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace plat
