/*
 * Shows a list of notes and the text of one note in the same pane area, with the list and the
 * reader taking turns. A list is read from its local file, shown in reverse file order, and then
 * requested from the information client if there is one. Opening a row reads the note's own file;
 * when that is missing, the text is requested and the reader stays empty until ShowNoteAgain is
 * called with the note's key. Row numbers and records run in opposite directions, so rows and
 * records must be replaced together.
 */
#include "analysis/quotes/notes.h"

#include <QAction>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/core/info_requests.h"
#include "analysis/core/market_data.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/controls/std_lists.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/quotes/text_view.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/msgwindow.h"
#include "platform/printer.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr int kCmdShowList = 1;

QColor QtColor(plat::COLORREF c) {
  c = plat::ColorToRGB(c);
  return QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

}  // namespace

std::string NotesListPath(int list) { return DataRoot() + "data\\notes\\notes" + std::to_string(list) + ".ls2"; }

// The key becomes part of a file name, so a key that IsSafeNoteKey refuses gives an empty path.
// ShowNote then neither reads a file nor sends a request.
std::string NoteTextPath(const NotesListRecord& record) {
  const std::string_view key = FieldText(record.key, sizeof record.key);
  if (!IsSafeNoteKey(key)) return {};
  return DataRoot() + "data\\notes\\" + std::string(key);
}

std::vector<NotesListRecord> LoadNotesListFile(const std::string& path) {
  std::vector<NotesListRecord> records;
  const std::optional<std::string> bytes =
      plat::ReadFileBytes(plat::MapPath(path), static_cast<std::uint64_t>(kMaxNoteRecords) * sizeof(NotesListRecord));
  if (!bytes) return records;
  // The integer division drops an incomplete record at the end of the file.
  records.resize(bytes->size() / sizeof(NotesListRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes->data(), records.size() * sizeof(NotesListRecord));
  return records;
}

std::string NoteLine(const TimeZoneTable& zones, const NotesListRecord& record) {
  return StampLinePrefix(zones, record.stamp) + plat::FieldToUtf8(record.title, sizeof record.title);
}

TZQNote::TZQNote(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                 SplitNode* node)
    : TChildView(page, attr, data, history, node) {
  RemovePopupMenu();
  AdoptAttributes(attr, kViewNotes);
  // AdoptAttributes has to come first, since the starting list is taken from attributes. Any block
  // other than 2 starts with list 0.
  currentList = attributes.currentBlock == 2 ? 2 : 0;
  RadioButton1 = new QRadioButton(QString::fromUtf8("上海信息"), this);
  RadioButton2 = new QRadioButton(QString::fromUtf8("深圳信息"), this);
  (currentList == 2 ? RadioButton2 : RadioButton1)->setChecked(true);
  QObject::connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButtonClick(0); });
  QObject::connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButtonClick(2); });

  // The list draws its rows itself, in its own colours.
  NoteList = new TListBox(this);
  UseOwnerDrawnRows(*NoteList, 19);
  NoteList->List()->installEventFilter(this);
  NoteList->OnDblClick = [this](TObject*) { OpenLine(NoteList->ItemIndex()); };
  RichEdit1 = new InfoTextBox(this, [this] { return Handle(); });
  // The state is kept in the view and copied to the view data when there is any. Inside the
  // lambda, this->data names the member; plain data would be the constructor's parameter.
  auto toggleLink = [this] {
    linked = linked ? 0 : 1;
    if (this->data) this->data->linked = linked;
  };
  ReaderActions actions{[this] { ShowList(); }, [this] { Activate(); }, [this] { PrintView(); }, toggleLink,
                        [this] { return linked != 0; }, false};
  PopupMenu2 = AttachReader(RichEdit1, actions, &lastReaderPress);
  // Back means two things: from the reader it returns to the list, from the list it leaves the
  // view through the page. The reader is therefore attached before this action is replaced.
  actions.back = [this] { PostBack(); };
  listActions = actions;
  PopupMenu1 = AttachListMenu(NoteList->List(), actions, "后退(&B)");
  // The pane is already shown when its children come, so they show themselves; the reader waits.
  for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, NoteList}) w->show();

  ApplyColors();
  TChildView::UpdateHotkeyCaptions();
}

TZQNote::~TZQNote() = default;

void TZQNote::InitView() { LoadNoteList(currentList); }

// Accepts lists 0 to 4, although the radio buttons offer just 0 and 2. currentList is left alone,
// so callers that switch lists set it themselves.
void TZQNote::LoadNoteList(int list) {
  if (list < 0 || list >= 5) return;
  NoteList->Clear();
  records = LoadNotesListFile(NotesListPath(list));
  // Goes from the last record to the first, so the file's last record is row 0. OpenLine undoes
  // this order.
  for (auto it = records.rbegin(); it != records.rend(); ++it) NoteList->AddItem(NoteLine(Shell().App().Settings().timeZones, *it));
  // The client asks the server only when the file is missing or stale.
  if (IInfoFileRequests* client = Shell().App().InfoFiles()) client->RequestNotes(list);
}

// The old text is cleared first, so it does not stay on screen under the new note while its text
// is still on the way.
void TZQNote::ShowNote(const NotesListRecord& record) {
  RichEdit1->ClearText();
  currentPath = NoteTextPath(record);
  NoteList->hide();
  RichEdit1->show();
  std::optional<std::string> bytes;
  if (!currentPath.empty()) bytes = plat::ReadFileBytes(plat::MapPath(currentPath));
  if (bytes) {
    RichEdit1->SetText(EntryTextUtf8(*bytes));
  } else if (IInfoFileRequests* client = Shell().App().InfoFiles(); client && !currentPath.empty()) {
    // The record is kept because ShowNoteAgain gets just a key and needs the whole record to open
    // the note.
    currentNote = record;
    client->RequestNoteText(record.list, record.key, record.number);
  }
  RichEdit1->setFocus();
}

// Runs ShowNote afresh, so the text comes from the file and not from the caller. While the list is
// in view nothing happens, and the user is not pulled into the reader.
void TZQNote::ShowNoteAgain(const char key[16]) {
  if (ReaderVisible() && FieldText(key, 16) == FieldText(currentNote.key, sizeof currentNote.key)) {
    ShowNote(currentNote);
  }
}

// isHidden tells whether the reader itself was hidden, so the answer holds even while the whole
// pane is not on screen; isVisible would then be false.
bool TZQNote::ReaderVisible() const { return !RichEdit1->isHidden(); }

// Clicking the button of the current list just returns from the reader to the list, keeping its
// rows; a reload happens when the list changes.
void TZQNote::RadioButtonClick(int tag) {
  if (isVisible()) Activate();
  ShowList();
  (tag == 2 ? RadioButton2 : RadioButton1)->setChecked(true);
  if (tag == currentList) return;
  NoteList->Clear();
  currentList = tag;
  NoteList->setFocus();
  LoadNoteList(tag);
}

void TZQNote::OpenLine(int line) {
  if (line < 0 || line >= RecordCount()) return;
  // With 10 records, row 0 opens record 9 and row 9 opens record 0.
  ShowNote(records[static_cast<std::size_t>(RecordCount() - line - 1)]);
}

void TZQNote::ShowList() {
  RichEdit1->hide();
  NoteList->show();
  NoteList->setFocus();
}

// The first press just leaves its time in lastReaderPress; a second one soon enough goes back to
// the list.
void TZQNote::ReaderMouseDown(std::uint32_t tick) {
  if (SecondPressWithin300(lastReaderPress, tick)) ShowList();
}

// The message is posted, not sent, so the page handles it after the current menu or key handler
// has returned. The view passes its own address to say which pane is meant.
void TZQNote::PostBack() {
  if (ownerPage) plat::PostMessage(ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(this));
}

// An event that ListEvent handles stops here and does not reach the list box.
bool TZQNote::eventFilter(QObject* watched, QEvent* event) {
  if (watched == NoteList->List() && ListEvent(event, [this] { OpenLine(NoteList->ItemIndex()); }, listActions)) {
    return true;
  }
  return TChildView::eventFilter(watched, event);
}

int TZQNote::ViewCommand(int code, STKPTR, int p1, std::intptr_t) {
  // A timer command turns the page in the reader alone; with the list in view it has no effect.
  if (code == kCmdTimer && p1 == 0 && ReaderVisible()) {
    // fontStep stays within 0 to 10: at 10 a step up is ignored, at 0 a step down.
    PageDownLater(RichEdit1);
  } else if (code == kCmdFontStep && ((p1 > 0 && fontStep < 10) || (p1 < 0 && fontStep > 0))) {
    fontStep += p1 > 0 ? 1 : -1;
    SetFonts();
  } else if (code == kCmdShowList && (p1 == 0 || p1 == 2)) {
    // Unlike a click on a radio button, this command reloads the list even when it is already the
    // current one.
    currentList = p1;
    (p1 == 2 ? RadioButton2 : RadioButton1)->setChecked(true);
    ShowList();
    LoadNoteList(p1);
  }
  return 0;
}

void TZQNote::SetFonts() {
  const QFont font = ReaderFont(Shell().App().Settings(), fontStep);
  RichEdit1->setFont(font);
  NoteList->Font().SetName(font.family().toStdString());
  // A negative height gives the character size in pixels, as in Windows fonts, so a 16-pixel
  // reader font becomes -16 here and both controls match.
  NoteList->Font().SetHeight(-font.pixelSize());
  // The row height follows the font, so it has to be set again after each font change.
  NoteList->SetItemHeight(ReaderRowHeight(font, 8, 0));
}

void TZQNote::ApplyColors() {
  const UtilSettings& settings = Shell().App().Settings();
  const std::uint32_t back = settings.colors[ColorIndex(colour::kTextViewBackground)];
  const std::uint32_t text = settings.colors[ColorIndex(colour::kTextViewListText)];
  QPalette palette = RichEdit1->palette();
  palette.setColor(QPalette::Base, QtColor(back));
  palette.setColor(QPalette::Text, QtColor(text));
  RichEdit1->setPalette(palette);
  NoteList->SetColor(back);
  NoteList->Font().SetColor(text);
  SetFonts();
  // The base class goes first, so the caption colours set below are the ones that remain.
  TChildView::ApplyColors();
  // The caption strip keeps the button face with dark blue and orange glyphs.
  if (cmdBox) {
    cmdBox->background = plat::GetSysColor(plat::COLOR_BTNFACE);
    cmdBox->lineColour = plat::RGB(0, 0, 132);
    cmdBox->hotColour = plat::RGB(255, 130, 0);
    cmdBox->Refresh();
  }
}

void TZQNote::FormResize() {
  const int width = this->width(), height = this->height();
  RadioButton1->setGeometry(4, 2, 90, 20);
  RadioButton2->setGeometry(100, 2, 90, 20);
  // The top 23 pixels belong to the radio buttons. A pane lower than that gives height 0, not a
  // negative one. List and reader get the same rectangle, as one replaces the other.
  const int h = std::max(height - 23, 0);
  NoteList->SetBounds(0, 23, width, h);
  RichEdit1->setGeometry(0, 23, width, h);
}

// Prints whatever is in view: the note's lines in the reader, otherwise the rows of the list.
void TZQNote::PrintView() {
  plat::Printer& printer = plat::GlobalPrinter();
  if (ReaderVisible()) {
    PrintTextLines(printer, RichEdit1->Lines());
    return;
  }
  PrintTextLines(printer, RowsFromTop(NoteList->List()), false);
}

void TZQNote::FormClose(CloseAction& action) {
  TChildView::FormClose(action);
  // Set after the base call, so caFree stands whatever action the base class chose.
  action = CloseAction::caFree;
}

TMultiViewChild* CreateZQNote(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                              EArray<VIEW_ATTR_12>* history, SplitNode* node) {
  return new TZQNote(page, attr, data, history, node);
}

}  // namespace zenterm
