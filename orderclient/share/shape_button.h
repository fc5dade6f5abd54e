// A filled shape with an aligned caption that reports mouse presses: the status fields of the main
// window and the order ticket, the colour choosers of the grid-style dialog. GUI thread.
#pragma once

#include <QBrush>
#include <QPen>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

namespace corvord {

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
enum class TAlignmentHorz { taLeft, taCenter, taRight };
enum class TAlignMentVert { vaTop, vaCenter, vaBottom };

// Top-left of a caption of the given size on a control of the given size.
QPoint ShapeCaptionOrigin(QSize control, QSize text, TAlignmentHorz horz, TAlignMentVert vert);

class TShapeBtn : public QWidget {
 public:
  explicit TShapeBtn(QWidget* parent = nullptr);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& text);
  TShapeType Shape = TShapeType::stRectangle;
  QBrush Brush{Qt::white};
  QPen Pen{Qt::black};
  TAlignmentHorz AlignMentHorz = TAlignmentHorz::taCenter;
  TAlignMentVert AlignMentVert = TAlignMentVert::vaCenter;

  std::function<void(TShapeBtn&)> OnMouseEnter;
  std::function<void(TShapeBtn&)> OnMouseLeave;
  std::function<void(TShapeBtn&)> OnClicked;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  QString caption_;
};

}  // namespace corvord
