#pragma once

#include "app/tool.h"

namespace vu1 {

// The view options of the frame "Darstellung ": which addresses the next entry file lists.
// Exactly one of Option1 and Option2 is on.

// "Standard": every address of the entry.
void Option1_Click(Tool& t);
// "Fehler": only the addresses with a fault.
void Option2_Click(Tool& t);
// A click on an option's label selects the option: Label2 "Standard", Label3 "Fehler".
void Label2_Click(Tool& t);
void Label3_Click(Tool& t);

}  // namespace vu1
