// Shows every control of the pack in one window. With --grab <file.png> it saves a picture of the
// window and quits.
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "analysis/controls/msg_draw_grid.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/zk_page_tab.h"
#include "platform/messages.h"
#include "platform/screen.h"

using namespace zenterm;
using namespace plat;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grabFile = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grab") == 0) grabFile = argv[i + 1];

  TPanel window;
  window.setWindowTitle("ZK Controls");
  window.resize(760, 560);
  window.SetBevelOuter(bvNone);

  TMsgDrawGrid grid(&window);
  grid.SetBounds(10, 10, 340, 160);
  grid.SetRowCount(12);
  grid.OnDrawCell = [&grid](TObject*, int c, int r, const RECT& rect, TGridDrawState) {
    std::string text = r == 0 ? std::string(1, static_cast<char>('A' + c)) : std::to_string(r * 10 + c);
    RECT t = rect;
    DrawText(grid.Canvas(), text, t, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  };

  TOwnerDrawPanel status(&window);
  status.SetBounds(10, 180, 340, 24);
  status.OnDraw = [](TObject*, HDC dc, RECT& r) {
    FillSolid(dc, r, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 0));
    RECT t = r;
    t.left += 6;
    DrawText(dc, "上证 3050.12  +12.30  成交 1234亿", t, DT_SINGLELINE | DT_VCENTER);
  };

  TZKPageTab tabs(&window);
  tabs.SetBounds(10, 212, 340, 24);
  tabs.SetTitles({"上证A股", "深证A股", "中金所", "上期所", "大商所", "郑商所", "自选股"});
  tabs.SetActiveTabItem(2);

  window.show();
  if (grabFile) {
    QTimer::singleShot(300, [&] {
      GrabWindow(window.Handle()).save(QString::fromLocal8Bit(grabFile));
      app.quit();
    });
  }
  return app.exec();
}
