#pragma once

#include <QLabel>
#include <functional>

namespace vu1::gui {

// Calls act whenever the operator clicks label (the left button released over it). A QLabel has
// no click of its own; an event filter owned by the label stands in for it. label may be null
// (nothing happens then).
void OnLabelClicked(QLabel* label, std::function<void()> act);

}  // namespace vu1::gui
