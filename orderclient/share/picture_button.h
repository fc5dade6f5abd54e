// A windowless button drawn from pictures, one per display state, stretched by the nine-slice
// rule; an optional mask picture gives it an irregular clickable shape. Two-state (AutoCheck)
// and radio-group (GroupId) behaviour. The keys of the on-screen keyboard are these. GUI thread.
#pragma once

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvord {

enum class TBMPButtonLayout { pbsImageAbove, pbsImageBellow, pbsNone };
enum class TBMPButtonStyle { pbsDefault, pbsFlat, pabAbsFlat };

// A picture the button holds: none at all (nullopt), or an image that may be empty. An empty
// image makes a state fall back to the normal look; no picture does not.
using TPicture = std::optional<QImage>;

// A copy whose blue, green and red bytes are halved; alpha kept.
QImage MakeDimmedPicture(const QImage& source);

// Draws the picture into the target with its edges of the given widths unscaled: corners as they
// are, top and bottom edges stretched sideways, left and right edges up and down, the centre both.
void DrawNineSlice(QPainter& p, const QImage& picture, const QRect& target, const QMargins& borders);

// Where the picture and the caption go on a button of the given size.
struct BMPButtonPlacement {
  QPoint picture;
  QPoint caption;
};
BMPButtonPlacement PlaceBMPButtonContent(TBMPButtonLayout layout, bool pressedLook, TBMPButtonStyle style,
                                         QSize button, QSize picture, QSize caption);

// The pixels of a mask stretched to a size that have the colour of its centre pixel.
class MaskShape {
 public:
  MaskShape() = default;
  MaskShape(const QImage& mask, QSize size);
  bool Contains(int x, int y) const;
  QSize Size() const { return size_; }

 private:
  QSize size_;
  std::vector<bool> hit_;
};

class TBMPButton : public QWidget {
 public:
  enum DrawState : unsigned char { dsNormal, dsDown, dsOver, dsDownOver, dsDisabled };

  explicit TBMPButton(QWidget* parent = nullptr);
  ~TBMPButton() override;

  TBMPButtonLayout ButtonLayout() const { return layout_; }
  void SetButtonLayout(TBMPButtonLayout v);
  TBMPButtonStyle ButtonStyle() const { return style_; }
  void SetButtonStyle(TBMPButtonStyle v);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool v);

  const TPicture& ImageNormal() const { return normal_; }
  const TPicture& ImageDown() const { return downImg_; }
  const TPicture& ImageOver() const { return over_; }
  const TPicture& ImageDisabled() const { return disabled_; }
  const TPicture& ImageMask() const { return mask_; }
  void SetImageNormal(TPicture v);
  void SetImageDown(TPicture v);
  void SetImageOver(TPicture v);
  void SetImageDisabled(TPicture v);
  void SetImageMask(TPicture v);

  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupId() const { return groupId_; }
  void SetGroupId(int v);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  // The nine-slice edges: left, top, right, bottom.
  QMargins Borders() const { return borders_; }
  void SetBorders(const QMargins& v);

  // The image list is the caller's and must outlive the button.
  void SetPngList(const std::vector<QImage>* list);
  void SetPngIndex(int index);

  DrawState State() const { return state_; }
  int Tag = 0;

  // Whether the point (client coordinates) is on the button: inside it, and on the mask's colour
  // when there is a mask.
  bool PtInButton(int x, int y) const;

  std::function<void(TBMPButton&)> OnClick;
  std::function<void(TBMPButton&)> OnDblClick;
  std::function<void(TBMPButton&)> OnPaint;
  std::function<void(TBMPButton&, QPoint)> OnMouseDown;
  std::function<void(TBMPButton&, QPoint)> OnMouseUp;
  std::function<void(TBMPButton&, QPoint)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void SetDrawState(DrawState requested);
  // A left press on the button; false (the event ignored) when it missed.
  bool PressAt(QMouseEvent* e, bool secondOfDouble);
  void MouseLeft();
  bool CursorOnButton() const;

  TBMPButtonLayout layout_ = TBMPButtonLayout::pbsNone;
  TBMPButtonStyle style_ = TBMPButtonStyle::pabAbsFlat;
  QString caption_;
  bool showCaption_ = false;
  TPicture normal_, downImg_, over_, disabled_, mask_;
  bool down_ = false;
  int groupId_ = 0;
  bool autoCheck_ = false;
  bool autoSize_ = false;
  bool stretch_ = false;
  QMargins borders_;
  const std::vector<QImage>* pngList_ = nullptr;
  int pngIndex_ = -1;
  DrawState state_ = dsNormal;
  bool pressed_ = false;
  bool clickArmed_ = false;
  // Built on first need for the current size; a mouse move only looks it up.
  mutable std::optional<MaskShape> maskShape_;
};

}  // namespace corvord
