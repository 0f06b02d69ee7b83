#pragma once

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <cstdint>

#include "app/window_shown.h"

namespace vu1::gui {

// The building blocks of the windows. Each control carries its name as objectName and what the
// operator reads on it as accessible name, so a screen reader announces a frame inside a frame by
// its own caption (Qt would name it by the outer one) and a text box by the label that asks for it.

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A control whose accessible name is caption.
template <typename W>
W* Captioned(W* widget, const char* name, const QString& caption) {
  Named(widget, name)->setAccessibleName(caption);
  return widget;
}

QGroupBox* Frame(const char* name, const QString& caption);
// caption may mark the button's access key with "&" ("&ENTER"): the button shows the letter
// underlined, and the screen reader reads the caption without the mark.
QPushButton* Button(const char* name, const QString& caption);
// Labels never interpret what they show: status texts may carry whatever the unit sent, and
// "<ENTER>" is a word here, not a tag.
QLabel* Label(const char* name, const QString& text);
// A label for a text that may be long (a file's path beside other facts): it wraps within the
// width the window has and never widens the window beyond the screen.
QLabel* WrappingLabel(const char* name, const QString& text);
QProgressBar* ProgressBar(const char* name);

// The caption of the menu entry for port n, "COM1" to "COM15", with its last digit as the access
// key ("COM&1", "COM1&0"); entries that share a digit take turns as the key is pressed again.
QString PortCaption(int n);

// A caption as the operator reads it: without the "&" that marks its access key ("&&" is "&").
QString WithoutMnemonic(const QString& caption);

// Escape closes window (a window of its own), as its close button does; while a list of one of
// its controls is open (a drop-down, a completer, a calendar), Escape closes only that list.
void CloseOnEscape(QWidget& window);

// Ctrl+Tab shows the next of tabs, Ctrl+Shift+Tab the one before, round at the ends, whichever
// control has the focus. Returns true when key was one of them (and tabs switched).
bool SwitchTab(QTabWidget& tabs, const QKeyEvent& key);

// Shows or hides window as the core's state says; a show() the core counted since drawnShows
// brings an open window to the front. Returns true when the window was just shown.
bool DrawShown(QWidget& window, const WindowShown& state, uint64_t& drawnShows);

}  // namespace vu1::gui
