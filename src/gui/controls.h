#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>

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
QPushButton* Button(const char* name, const QString& caption);
// Labels never interpret what they show: status texts may carry whatever the unit sent, and
// "<ENTER>" is a word here, not a tag.
QLabel* Label(const char* name, const QString& text);
QProgressBar* ProgressBar(const char* name);

}  // namespace vu1::gui
