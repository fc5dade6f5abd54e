/*
 * Drives the common dialogs in two ways. An installed responder answers in place of the dialog,
 * or, with a null responder, the real Qt dialog opens and a timer callback fills and closes it.
 * That callback must be queued before the dialog function is called, because the call does not
 * return until the dialog is closed. The responder is one setting for all dialog kinds, so each
 * callback checks or reports the kind it was asked for.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QTimer>
#include <set>
#include <string>
#include <thread>

#include "platform/messages.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;

using DialogAnswer = plat::testing::Scoped<CommonDialogResponder>;

OPENFILENAME CaptureSave() {
  OPENFILENAME ofn;
  ofn.title = "保存图片";
  ofn.initialDir = ".";
  ofn.filters = {{"PNG(*.PNG) 推荐选用的格式", "*.png"}, {"位图(*.BMP)", "*.bmp"}};
  ofn.flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  return ofn;
}

TEST(CommonDialogs, ResponderAnswersWhereTheDialogWould) {
  OPENFILENAME ofn = CaptureSave();
  std::string title;
  DialogAnswer answer(SetCommonDialogResponder, [&](CommonDialogRequest& r) {
    // Returning false counts as the user's cancel, which is why the GetOpenFileName call further
    // down fails.
    if (r.kind != CommonDialogRequest::Kind::SaveFile) return false;
    title = r.title;
    EXPECT_EQ(r.file->filters.size(), 2u);
    r.file->file = "/tmp/a.bmp";
    // Filter indexes count from 1, so 2 is the bitmap entry.
    r.file->nFilterIndex = 2;
    return true;
  });
  ASSERT_TRUE(GetSaveFileName(ofn));
  EXPECT_EQ(title, "保存图片");
  EXPECT_EQ(ofn.file, "/tmp/a.bmp");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  OPENFILENAME open;
  EXPECT_FALSE(GetOpenFileName(open));   // the responder cancels other kinds

  // From a worker thread the dialog runs on the GUI thread.
  bool onGui = false;
  DialogAnswer folder(SetCommonDialogResponder, [&](CommonDialogRequest& r) {
    onGui = IsGuiThread();
    *r.folder = "/data/out";
    return r.kind == CommonDialogRequest::Kind::Folder;
  });
  std::optional<std::string> chosen;
  std::thread worker([&] { chosen = BrowseForFolder(0, "选择目录", "/data"); });
  // The dialog needs the GUI thread's event loop, so events are pumped before the join. Joining
  // first would block the very loop the worker waits for.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return chosen.has_value(); }));
  worker.join();
  EXPECT_EQ(*chosen, "/data/out");
  EXPECT_TRUE(onGui);
}

TEST(CommonDialogs, RealFileDialogHandsBackPathAndFilter) {
  plat::testing::TempDir dir;
  DialogAnswer none(SetCommonDialogResponder, nullptr);
  OPENFILENAME ofn = CaptureSave();
  ofn.initialDir = dir.path();
  ofn.defExt = "png";
  // A zero delay fires as soon as the dialog's own event loop runs, and by then the dialog is the
  // active modal widget.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameFilters().size(), 2);
    EXPECT_EQ(d->selectedNameFilter(), "PNG(*.PNG) 推荐选用的格式 (*.png)");
    // The second filter comes back as index 2, yet the name typed without an extension gets "png"
    // from defExt and not "bmp" from the chosen filter.
    d->selectNameFilter(d->nameFilters()[1]);
    d->selectFile("shot");
    // accept is protected in QFileDialog but public in QDialog, hence the cast to the base class.
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(GetSaveFileName(ofn));
  EXPECT_EQ(ofn.file, dir / "shot.png");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST(CommonDialogs, RealColourAndFontDialogsConvertTheirAnswers) {
  DialogAnswer none(SetCommonDialogResponder, nullptr);
  CHOOSECOLOR cc;
  cc.flags = CC_RGBINIT;
  cc.rgbResult = RGB(1, 2, 3);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // CC_RGBINIT makes the incoming rgbResult the colour the dialog starts with.
    EXPECT_EQ(d->currentColor(), QColor(1, 2, 3));
    d->setCurrentColor(QColor(10, 20, 30));
    d->accept();
  });
  ASSERT_TRUE(ChooseColor(cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));

  CHOOSEFONT cf;
  cf.flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  cf.lf.lfHeight = -12;
  cf.lf.lfFaceName = "宋体";
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    QFont f("DejaVu Sans");
    f.setPointSize(9);
    f.setBold(true);
    d->setCurrentFont(f);
    d->accept();
  });
  ASSERT_TRUE(ChooseFont(cf));
  EXPECT_EQ(cf.lf.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(cf.lf.lfHeight, -12);   // 9 points on a 96 dpi screen
  EXPECT_EQ(cf.lf.lfWeight, FW_BOLD);
  // iPointSize counts tenths of a point, so 9 points give 90.
  EXPECT_EQ(cf.iPointSize, 90);
}

// Qt's dialogs speak Chinese as the programs do; each counts as a modal phase while it is up.
TEST(CommonDialogs, SpeakChinese) {
  DialogAnswer none(SetCommonDialogResponder, nullptr);
  std::set<std::string> texts;
  int depth = 0;
  // Runs while the dialog is up. It notes the modal depth, collects the button labels without
  // their '&' mnemonic marks and then rejects, so the waiting call returns false.
  auto readAndCancel = [&] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    depth = ModalDepth();
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>()) {
      for (QAbstractButton* b : box->buttons()) texts.insert(b->text().remove('&').toStdString());
    }
    qobject_cast<QDialog*>(d)->reject();
  };
  QTimer::singleShot(0, readAndCancel);
  OPENFILENAME ofn = CaptureSave();
  EXPECT_FALSE(GetSaveFileName(ofn));
  EXPECT_EQ(texts, (std::set<std::string>{"保存(S)", "取消"}));
  EXPECT_EQ(depth, 1);

  // The set is shared by both dialogs; labels left from the first would spoil the second
  // comparison.
  texts.clear();
  QTimer::singleShot(0, readAndCancel);
  CHOOSECOLOR cc;
  EXPECT_FALSE(ChooseColor(cc));
  EXPECT_EQ(texts, (std::set<std::string>{"确定", "取消"}));
  EXPECT_EQ(ModalDepth(), 0);
}

}  // namespace
