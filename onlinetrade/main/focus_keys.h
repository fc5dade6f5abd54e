// Enter, Down and Up in the login and settings fields move the focus through their form, as the
// input-field registry moves it in the main window's tickets.
#pragma once

#include <initializer_list>

class QKeyEvent;
class QObject;
class QWidget;

namespace deltrex {

// Moves the focus for Enter, Down or Up in the control; true when the key is used up.
bool ApplyFocusKey(QWidget* control, const QKeyEvent& key);
// Watches the fields' key presses for the life of the owner.
void MoveFocusOnKeys(QObject* owner, std::initializer_list<QWidget*> fields);

}  // namespace deltrex
