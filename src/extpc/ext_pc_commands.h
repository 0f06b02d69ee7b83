#pragma once

#include "app/tool.h"

namespace vu1 {

// The four command buttons of the external PC window. Each needs the port opened through the
// window's own port menu (extPortOpen); without it a box says " COM Port is not open ! ",
// nothing is sent and the receive mode stays. Otherwise the receive mode of the command is set
// and its two characters are written, each as a write of its own:
//   Connect "C" "E" (mode 23), Get Status "G" "S" (21), Get Result "G" "R" (22),
//   Start Check "S" "C" (20, and " Start Check" in lblStatus1).
// A write that fails is shown in lblStatus1 and logged.
void btConnect_Click(Tool& t);
void btGetStatus_Click(Tool& t);
// Also starts the result collection at its first element, whatever another part left in rxIndex.
void btGetResult_Click(Tool& t);
void btstartCheck_Click(Tool& t);

// The external PC window's port menu entry COM n (1 to 15): the main window's port menu loses
// its marks, entry n alone is marked here, and port n is opened for this window
// (OpenPortForExtPC).
void Form3_mnuCom_Click(Tool& t, int n);

// The operator closed the external PC window: its content is discarded ("- -", an empty rtfVU1,
// no menu mark), while extPortOpen, the port and the receive mode keep their values.
void Form3_Unload(Tool& t);

}  // namespace vu1
