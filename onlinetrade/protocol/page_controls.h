// The state of one control or list as the answers leave it and the pages show it.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "onlinetrade/protocol/row_list.h"

namespace deltrex {

enum class TextColor { Black, Red, Green, Blue };

// One control of the main window or of an open dialog, as the answers leave it; the pages copy it
// to their widgets. Texts are GBK.
struct ControlState {
  std::string Text;
  bool Enabled = true, Visible = true, Checked = false;
  bool ButtonFace = false;   // a locked input shows the button-face colour instead of the window's
  bool TextSelected = false;
  TextColor Color = TextColor::Black;
  std::string Hint;
  bool ShowHint = false;
  int Tag = 0;
  int TabOrder = 0;
  std::vector<std::string> Items;   // combo items
  int ItemIndex = -1;
};
// A list: rows as the list control takes them, the paging Tag, the selection.
struct ListState {
  RowList Rows;
  int Tag = 0;
  int Selected = -1, TopRow = 0;
  bool ScrolledToEnd = false;
  bool Enabled = true;
};

// A field of a model (a control, a list, a page's value), known by where it lies: the checks name
// the field to focus or to mark so, and each view finds the widget it bound to that field.
struct TicketField;
class ModelField {
  // A ticket field stands for a control of the ticket model, and is no field itself.
  template <class T>
  static constexpr bool kField = !std::is_array_v<T> && !std::is_pointer_v<T> && !std::is_same_v<T, ModelField> &&
                                 !std::is_same_v<T, TicketField>;

 public:
  ModelField() = default;
  template <class T>
    requires kField<T>
  ModelField(const T& field) : at_(&field) {}
  // A temporary is no field of a model.
  template <class T>
    requires kField<T>
  ModelField(const T&&) = delete;

  explicit operator bool() const { return at_ != nullptr; }
  // Whether the field lies within `model` (a dialog's fields, say).
  template <class Model>
  bool In(const Model& model) const {
    const auto* at = static_cast<const unsigned char*>(at_);
    const auto* begin = reinterpret_cast<const unsigned char*>(&model);
    return std::less_equal<>{}(begin, at) && std::less<>{}(at, begin + sizeof(Model));
  }
  friend bool operator==(const ModelField&, const ModelField&) = default;

 private:
  const void* at_ = nullptr;
};

}  // namespace deltrex
