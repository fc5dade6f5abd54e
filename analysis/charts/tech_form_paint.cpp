// The K-line view's geometry as the painting and the helpers see it, and its window's size and
// paint notices handed to the painting part.
#include "analysis/charts/tech_form_paint.h"
#include "analysis/shell/cmd_box.h"

namespace zenterm {

namespace {

template <typename V>
QuotePanelPlace PanelOf(const V& view) {
  if constexpr (requires { view.QuotePart().Visible(); view.QuotePart().Width(); }) {
    const bool visible = view.QuotePart().Visible();
    return {visible, (view.attributes.property & KLinePropPanelLeft) != 0, visible ? view.QuotePart().Width() : 0};
  } else {
    return {};
  }
}

template <typename V>
bool PrintingOf(const V& view) {
  if constexpr (requires { view.redrawFlags; }) {
    return (view.redrawFlags & 1u) != 0;
  } else {
    return false;
  }
}

}  // namespace

QuotePanelPlace QuotePanelOf(const TTechForm& view) { return PanelOf(view); }
bool ViewPrinting(const TTechForm& view) { return PrintingOf(view); }

KLineColumns ColumnsOf(const TTechForm& view) { return view.Geometry().Columns(); }

KLineSlots SlotsOf(const TTechForm& view) { return view.Geometry().Slots(); }

void LayoutPaneRects(TTechForm& view) { view.Panes().Layout(view.State().chartRect, view.PaneCount()); }

void TTechForm::FormResize() {
  TechFormBase::FormResize();
  // The base puts its step strip back on every resize; the table keeps it away.
  if (state_.barTableShown && StepBox()) StepBox()->hide();
  if (Handle()) paint_->Resize();
}

void TTechForm::FormPaint(plat::HDC dc) { paint_->PaintWindow(dc); }

}  // namespace zenterm
