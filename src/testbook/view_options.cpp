/*
 * Keeps the two view options exclusive: each option click sets one and clears the other, and a
 * label click acts as its option does.
 */
#include "testbook/view_options.h"

namespace vu1 {

void Option1_Click(Tool& t) {
  t.form1.Option1 = true;
  t.form1.Option2 = false;
}

void Option2_Click(Tool& t) {
  t.form1.Option1 = false;
  t.form1.Option2 = true;
}

void Label2_Click(Tool& t) { Option1_Click(t); }

void Label3_Click(Tool& t) { Option2_Click(t); }

}  // namespace vu1
