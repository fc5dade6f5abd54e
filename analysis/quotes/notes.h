// The notes view (view kind 8197): the short notes an exchange publishes (上海信息 list 0,
// 深圳信息 list 2), newest first, read from "<data root>data\notes\notes<n>.ls2", and a reader
// showing one note's text file. Missing lists and texts are asked of the information client;
// the frame reloads the list and shows the text when they arrive. GUI thread only.
#pragma once

#include <QMenu>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/frame_services.h"

class QAction;
class QRadioButton;

namespace zenterm {

struct TimeZoneTable;

class TListBox;


inline constexpr int kMaxNoteRecords = 3000;

#pragma pack(push, 1)
// One record of a notes list file, oldest first in the file.
struct NotesListRecord {
  std::uint8_t flags;
  std::uint8_t list;        // sent back with the text request
  std::uint16_t number;     // sent back with the text request
  std::uint16_t word4;
  std::uint16_t arrived;    // 1 in every record the client writes
  char title[80];           // GBK
  char key[16];             // the text file's name
  std::uint32_t stamp;      // bits 0-19 a date number ending in mmdd, bits 20-31 hhmm
};
#pragma pack(pop)
static_assert(sizeof(NotesListRecord) == 108);

// "<data root>data\notes\notes<n>.ls2" and the text file of a key ("" for a key that may not
// name a file).
std::string NotesListPath(int list);
std::string NoteTextPath(const NotesListRecord& record);
// The first 3000 whole records of the file; empty when it is missing.
std::vector<NotesListRecord> LoadNotesListFile(const std::string& path);
// "  m/dd hh:mm title" in the active time zone of market 0.
std::string NoteLine(const TimeZoneTable& zones, const NotesListRecord& record);

class TZQNote : public TChildView, public NotesFrameOps {
 public:
  TZQNote(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
          SplitNode* node);
  ~TZQNote() override;

  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void PrintView() override;
  void InitView() override;
  void ApplyColors() override;
  using TChildView::UpdateHotkeyCaptions;

  // NotesFrameOps.
  int ListNumber() const override { return currentList; }
  void LoadNoteList(int list) override;

  void ShowNote(const NotesListRecord& record);
  // The client's notice that the text of the key arrived: shown again when it is the note read.
  void ShowNoteAgain(const char key[16]);
  bool ReaderVisible() const;
  // 上海信息 / 深圳信息 clicked: the list of the tag.
  void RadioButtonClick(int tag);
  // Double click or Enter on a line.
  void OpenLine(int line);
  void ShowList();
  void ReaderMouseDown(std::uint32_t tick);
  int RecordCount() const { return static_cast<int>(records.size()); }

  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  TListBox* NoteList = nullptr;
  InfoTextBox* RichEdit1 = nullptr;

 protected:
  void FormResize() override;
  void FormClose(CloseAction& action) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetFonts();
  void PostBack();

  std::vector<NotesListRecord> records;
  int currentList = 0;
  NotesListRecord currentNote{};
  std::string currentPath;
  std::uint32_t lastReaderPress = 0;
  ReaderActions listActions;   // the list's back (the page's 后退), activation and print
  std::unique_ptr<QMenu> PopupMenu1, PopupMenu2;
};

// The factory of view kind 8197.
TMultiViewChild* CreateZQNote(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                              EArray<VIEW_ATTR_12>* history, SplitNode* node);

}  // namespace zenterm
