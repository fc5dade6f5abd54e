#include "orderclient/share/onscreen_keyboard.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <algorithm>

#include "platform/files.h"
#include "platform/keystate.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace corvord {

namespace {

// Layout files are small; anything larger is not one.
constexpr std::uint64_t kMaxLayoutBytes = 4u << 20;

long long IntAttr(const QXmlStreamAttributes& a, const char* name) {
  bool ok = false;
  long long v = a.value(QLatin1String(name)).toLongLong(&ok);
  return ok ? v : 0;
}

int Int32Attr(const QXmlStreamAttributes& a, const char* name) {
  return static_cast<int>(static_cast<std::int32_t>(IntAttr(a, name)));
}

bool BoolAttr(const QXmlStreamAttributes& a, const char* name) {
  const QStringView v = a.value(QLatin1String(name));
  return v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1";
}

bool IsAbsolutePath(const QString& p) {
  return p.startsWith(QLatin1Char('/')) || p.startsWith(QLatin1Char('\\')) ||
         (p.size() > 1 && p[1] == QLatin1Char(':'));
}

TBtnImgState ReadImgState(const QXmlStreamAttributes& a, const std::string& baseDir) {
  TBtnImgState st;
  const QString name = a.value(QLatin1String("FileName")).toString();
  if (name.isEmpty()) return st;
  std::string path = name.toStdString();
  if (!IsAbsolutePath(name) && !baseDir.empty()) path = baseDir + "/" + path;
  path = plat::MapPath(path);
  if (!plat::FileExists(path)) return st;
  QImageReader reader(QString::fromStdString(path));
  const bool png = reader.format() == "png";
  QImage img = reader.read();
  if (img.isNull()) return st;
  st.picture = std::move(img);
  st.png = png;
  st.LeftBorder = Int32Attr(a, "LeftBorder");
  st.TopBorder = Int32Attr(a, "TopBorder");
  st.RightBorder = Int32Attr(a, "RightBorder");
  st.BottomBorder = Int32Attr(a, "BottomBorder");
  return st;
}

TBtnImg ReadBtnImg(QXmlStreamReader& r, const std::string& baseDir) {
  TBtnImg img;
  img.ImgId = Int32Attr(r.attributes(), "ImgId");
  while (r.readNextStartElement()) {
    const QStringView n = r.name();
    TBtnImgState* st = n == u"NormalImg" ? &img.normal : n == u"DownImg" ? &img.down
                     : n == u"OverImg" ? &img.over : n == u"DisabledImg" ? &img.disabled : nullptr;
    if (st) *st = ReadImgState(r.attributes(), baseDir);
    r.skipCurrentElement();
  }
  return img;
}

TKeyRegion ReadRegion(QXmlStreamReader& r) {
  TKeyRegion reg;
  const QXmlStreamAttributes a = r.attributes();
  reg.Left = Int32Attr(a, "Left");
  reg.Top = Int32Attr(a, "Top");
  reg.ImgId = static_cast<std::uint8_t>(IntAttr(a, "ImgId"));
  reg.ColCount = static_cast<std::uint8_t>(IntAttr(a, "ColCount"));
  reg.BtnWidth = Int32Attr(a, "BtnWidth");
  reg.BtnHeight = Int32Attr(a, "BtnHeight");
  reg.ColSpace = Int32Attr(a, "ColSpace");
  reg.RowSpace = Int32Attr(a, "RowSpace");
  reg.SortType = static_cast<std::uint8_t>(IntAttr(a, "SortType"));
  while (r.readNextStartElement()) {
    const QXmlStreamAttributes k = r.attributes();
    TKey key;
    key.KeyCode = static_cast<int>(IntAttr(k, "KeyCode") & 0xFF);
    key.KeyName = k.value(QLatin1String("KeyName")).toString();
    key.AutoCheck = BoolAttr(k, "AutoCheck");
    reg.keys.push_back(std::move(key));
    r.skipCurrentElement();
  }
  OrderRegionKeys(reg);
  return reg;
}

plat::COLORREF ColourAttr(const QXmlStreamAttributes& a, const char* name) {
  return static_cast<plat::COLORREF>(IntAttr(a, name) & 0xFFFFFFFF);
}

QColor ToQColor(plat::COLORREF c) { return QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)); }

int QtKeyOf(int vk) {
  switch (vk) {
    case plat::VK_BACK: return Qt::Key_Backspace;
    case plat::VK_RETURN: return Qt::Key_Return;
    case plat::VK_ESCAPE: return Qt::Key_Escape;
    default: return Qt::Key_Delete;
  }
}

}  // namespace

std::optional<KeyboardLayout> ParseKeyboardLayout(std::string_view gbkXml, const std::string& baseDir,
                                                  std::string* error) {
  // Decoded here, so the reader never has to honour the file's own encoding name.
  QXmlStreamReader r(QString::fromStdString(plat::GbkToUtf8(gbkXml)));
  KeyboardLayout layout;
  if (r.readNextStartElement()) {
    const QXmlStreamAttributes a = r.attributes();
    layout.BackColor = ColourAttr(a, "BackColor");
    layout.FontName = a.value(QLatin1String("FontName")).toString();
    layout.FontColor = ColourAttr(a, "FontColor");
    layout.FontSize = Int32Attr(a, "FontSize");
    layout.FontBold = BoolAttr(a, "FontBold");
    layout.FontCharset = static_cast<std::uint8_t>(IntAttr(a, "FontCharset"));
    layout.Border = Int32Attr(a, "Border");
    while (r.readNextStartElement()) {
      if (r.name() == u"BtnImgs") {
        layout.imgs.push_back(ReadBtnImg(r, baseDir));
      } else if (r.name() == u"Region") {
        layout.regions.push_back(ReadRegion(r));
      } else {
        r.skipCurrentElement();
      }
    }
  }
  while (!r.atEnd() && !r.hasError()) r.readNext();
  if (r.hasError() || r.lineNumber() == 0) {
    if (error) {
      *error = r.hasError() ? "键盘布局文件格式错误 (line " + std::to_string(r.lineNumber()) + "): " +
                                  r.errorString().toStdString()
                            : std::string("键盘布局文件格式错误: empty");
    }
    return std::nullopt;
  }
  return layout;
}

std::optional<KeyboardLayout> LoadKeyboardLayout(const std::string& file, const std::string& baseDir,
                                                 std::string* error) {
  if (!plat::FileExists(file)) return KeyboardLayout{};
  std::optional<std::string> bytes = plat::ReadFileBytes(file, kMaxLayoutBytes);
  if (!bytes) {
    if (error) *error = "键盘布局文件无法读取: " + file;
    return std::nullopt;
  }
  return ParseKeyboardLayout(*bytes, baseDir, error);
}

void OrderRegionKeys(TKeyRegion& region) {
  auto& keys = region.keys;
  const auto n = static_cast<quint32>(keys.size());
  if (region.SortType == 1 && n > 0) {
    QRandomGenerator* rng = QRandomGenerator::system();
    for (quint32 i = 0; i < n; ++i) std::swap(keys[rng->bounded(n)], keys[rng->bounded(n)]);
  } else if (region.SortType == 2) {
    std::sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) { return a.KeyCode < b.KeyCode; });
  } else if (region.SortType == 3) {
    std::sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) { return a.KeyCode > b.KeyCode; });
  }
}

std::vector<KeyPlace> PlaceKeys(const KeyboardLayout& layout, QSize* keyboardSize) {
  std::vector<KeyPlace> out;
  int w = 0, h = 0;
  for (const TKeyRegion& reg : layout.regions) {
    const TBtnImg* img = nullptr;
    for (const TBtnImg& i : layout.imgs) {
      if (i.ImgId == reg.ImgId) {
        img = &i;
        break;
      }
    }
    // The layout asks for at least one key per row; a 0 is taken as 1.
    const int cols = std::max<int>(1, reg.ColCount);
    for (size_t j = 0; j < reg.keys.size(); ++j) {
      if (reg.keys[j].KeyCode == 0) break;
      if (!img || !img->normal.picture) continue;
      const int col = static_cast<int>(j % cols), row = static_cast<int>(j / cols);
      QRect r(reg.Left + col * (reg.BtnWidth + reg.ColSpace), reg.Top + row * (reg.BtnHeight + reg.RowSpace),
              reg.BtnWidth, reg.BtnHeight);
      w = std::max(w, r.left() + r.width() + 2 * layout.Border);
      h = std::max(h, r.top() + r.height() + 2 * layout.Border);
      out.push_back(KeyPlace{&reg, &reg.keys[j], img, r});
    }
  }
  if (keyboardSize) *keyboardSize = QSize(w, h);
  return out;
}

QString KeyCharacter(int vk, bool shift, bool caps) {
  if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift != caps ? vk : vk + 32));
  if (vk >= '0' && vk <= '9') return QString(QChar(shift ? ")!@#$%^&*("[vk - '0'] : vk));
  if (vk >= plat::VK_NUMPAD0 && vk <= plat::VK_NUMPAD9) return QString(QChar('0' + vk - plat::VK_NUMPAD0));
  struct Oem {
    int vk;
    char plain, shifted;
  };
  static constexpr Oem kOem[] = {
      {0x20, ' ', ' '}, {0x6A, '*', '*'}, {0x6B, '+', '+'}, {0x6D, '-', '-'}, {0x6E, '.', '.'},
      {0x6F, '/', '/'}, {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
      {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'},
      {0xDD, ']', '}'}, {0xDE, '\'', '"'},
  };
  for (const Oem& o : kOem)
    if (o.vk == vk) return QString(QChar(shift ? o.shifted : o.plain));
  return {};
}

TypedText InsertKeyText(const QString& text, int selStart, int selLen, const QString& caption) {
  selStart = std::clamp(selStart, 0, static_cast<int>(text.size()));
  selLen = std::clamp(selLen, 0, static_cast<int>(text.size()) - selStart);
  QString s = text;
  s.remove(selStart, selLen);
  s.insert(selStart, caption);
  return {s, std::min(selStart + 1, static_cast<int>(s.size()))};
}

std::string KeyLayoutFileName(std::string_view configIni) {
  return plat::MapPath(plat::IniGetString(configIni, "Exterior", "KeyRgnFile", "Data\\KeyLayout.xml"));
}

// ---- TLayout ---------------------------------------------------------------------------------

TLayout::TLayout(QWidget* owner, const std::string& layoutFile, const std::string& baseDir) : QWidget(owner) {
  std::optional<KeyboardLayout> layout = LoadKeyboardLayout(layoutFile, baseDir, &loadError_);
  resize(0, 0);
  if (layout) BuildKeys(*layout);
  shiftDown_ = plat::IsKeyDown(plat::VK_SHIFT);
  capsOn_ = plat::IsCapsLockOn();
  RefreshKeys(nullptr);
  keyHook_ = std::make_unique<TKeyHook>();
  keyHook_->OnHook = [this](plat::UINT m, const HookRecord& r) { return OnKeyHook(m, r); };
  mouseHook_ = std::make_unique<TMouseHook>();
  mouseHook_->OnHook = [this](plat::UINT m, const HookRecord& r) { return OnMouseHook(m, r); };
}

TLayout::~TLayout() = default;

void TLayout::SetEditBox(QLineEdit* edit) {
  if (edit == editBox_) return;
  editBox_ = edit;
  if (edit) targetEdit_ = nullptr;
}

void TLayout::BuildKeys(const KeyboardLayout& layout) {
  // A layout without keys (no file) has no colour of its own either: the window's colour, not black.
  backColor_ = layout.regions.empty() ? palette().color(QPalette::Window) : ToQColor(layout.BackColor);
  QFont f = font();
  if (!layout.FontName.isEmpty()) f.setFamily(layout.FontName);
  if (layout.FontSize > 0) f.setPointSize(layout.FontSize);
  f.setBold(layout.FontBold);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ToQColor(layout.FontColor));
  setPalette(pal);

  QSize size;
  for (const KeyPlace& place : PlaceKeys(layout, &size)) {
    const TBtnImgState& n = place.img->normal;
    auto* key = new TBMPButton(this);
    key->SetBorders(QMargins(n.LeftBorder, n.TopBorder, n.RightBorder, n.BottomBorder));
    key->SetStretch(!n.png);
    key->setGeometry(place.rect);
    key->SetImageNormal(n.picture);
    key->SetImageDown(place.img->down.picture);
    key->SetImageOver(place.img->over.picture);
    key->SetImageDisabled(place.img->down.picture);
    key->SetAutoCheck(place.key->AutoCheck);
    key->SetCaption(place.key->KeyName.isEmpty() ? KeyCharacter(place.key->KeyCode, false, false)
                                                 : place.key->KeyName);
    key->Tag = place.key->KeyCode;
    key->SetShowCaption(true);
    key->OnClick = [this](TBMPButton& b) { KeyClick(b); };
    // A double click types a second time.
    key->OnDblClick = [this](TBMPButton& b) { KeyClick(b); };
    keys_.push_back(key);
  }
  resize(size);
}

void TLayout::RefreshKeys(const TBMPButton* excluded) {
  for (TBMPButton* key : keys_) {
    switch (key->Tag) {
      case plat::VK_BACK:
      case plat::VK_RETURN:
      case plat::VK_ESCAPE:
      case plat::VK_DELETE:
        break;
      case plat::VK_SHIFT:
        if (key != excluded) key->SetDown(shiftDown_);
        break;
      case plat::VK_CAPITAL:
        if (key != excluded) key->SetDown(capsOn_);
        break;
      default:
        if (key->Caption().size() <= 1) key->SetCaption(KeyCharacter(key->Tag, shiftDown_, capsOn_));
    }
  }
}

QLineEdit* TLayout::Target() const { return editBox_ ? editBox_.data() : targetEdit_.data(); }

void TLayout::ActivateTarget() {
  if (!editBox_ && targetEdit_) targetEdit_->setFocus();
}

void TLayout::KeyClick(TBMPButton& key) {
  lastClicked_ = &key;
  ActivateTarget();
  QLineEdit* edit = Target();
  const int vk = key.Tag;
  switch (vk) {
    case plat::VK_BACK:
    case plat::VK_RETURN:
    case plat::VK_ESCAPE:
    case plat::VK_DELETE:
      // As a key message, so the edit deletes or hands Enter and Esc to its form.
      if (edit) QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, QtKeyOf(vk), Qt::NoModifier));
      break;
    case plat::VK_SHIFT:
      shiftDown_ = !shiftDown_;
      RefreshKeys(&key);
      break;
    case plat::VK_CAPITAL:
      capsOn_ = !capsOn_;
      RefreshKeys(&key);
      break;
    default: {
      if (!edit) break;
      const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      const int len = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
      const TypedText typed = InsertKeyText(edit->text(), start, len, key.Caption());
      edit->setText(typed.text);
      edit->setCursorPosition(typed.caret);
    }
  }
}

plat::LRESULT TLayout::OnKeyHook(plat::UINT message, const HookRecord& rec) {
  if (!isVisible() || (message != plat::WM_KEYDOWN && message != plat::WM_KEYUP)) return 0;
  const int vk = rec.vk;
  if (vk != plat::VK_SHIFT && vk != plat::VK_CAPITAL && vk != plat::VK_LSHIFT && vk != plat::VK_RSHIFT) return 0;
  if (message == lastHookMessage_ && vk == lastHookKey_) return 0;  // key repeat
  lastHookMessage_ = message;
  lastHookKey_ = vk;
  if (vk == plat::VK_CAPITAL) {
    // Caps Lock takes effect on its release.
    if (message == plat::WM_KEYUP) capsOn_ = !capsOn_;
  } else {
    shiftDown_ = message == plat::WM_KEYDOWN;
  }
  RefreshKeys(nullptr);
  return 0;
}

plat::LRESULT TLayout::OnMouseHook(plat::UINT message, const HookRecord& rec) {
  if (!isVisible()) return 0;
  if (message == plat::WM_MOUSEMOVE) {
    QWidget* under = plat::WidgetOf(rec.hwnd);
    auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editBox_ && under && (under == this || isAncestorOf(under)) && focus && !isAncestorOf(focus))
      targetEdit_ = focus;
    ActivateTarget();
  } else if (message == plat::WM_LBUTTONDOWN) {
    ActivateTarget();
  }
  return 0;
}

void TLayout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), backColor_);
}

}  // namespace corvord
