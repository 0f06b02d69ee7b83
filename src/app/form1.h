#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vu1 {

// A progress bar: a value from 0 to max.
struct ProgressBar {
  int value = 0;
  int max = 100;
};

// Two flags every button has; the shell draws them.
struct ButtonFlags {
  bool enabled = true;
  bool visible = true;
};

// The location text table: rows × columns of cells, row 0 and column 0 fixed, and the current
// cell. Rows and columns are fixed by InitLocationTable.
struct Grid {
  int rows = 0;
  int cols = 0;
  int row = 1;  // current row
  int col = 1;  // current column
  std::vector<std::string> cells;
  uint64_t revision = 0;              // bumped on every change, so the shell knows what to redraw
  std::vector<uint64_t> rowRevision;  // the revision that last changed each row

  // The cell at (r, c); r and c must be inside the grid.
  const std::string& cell(int r, int c) const {
    return cells[size_t(r) * size_t(cols) + size_t(c)];
  }
  void setCell(int r, int c, std::string text) {
    cells[size_t(r) * size_t(cols) + size_t(c)] = std::move(text);
    rowRevision[size_t(r)] = ++revision;
  }
  void resize(int r, int c) {
    rows = r;
    cols = c;
    cells.assign(size_t(r) * size_t(c), std::string());
    rowRevision.assign(size_t(r), ++revision);
  }
};

// The state of the main window's controls that the handlers read and write. Texts are
// Windows-1252; the shell draws them.
struct Form1 {
  std::string lblStatus = "- -";
  std::string lblCOM = "- -";
  std::string lblStatus1 = "- -";
  std::string lblAdress = "Adresse : ";
  std::string txtOrt;

  bool mnuAutomatischChecked = true;
  std::array<bool, 15> mnuComChecked{};  // index n is the entry COM n; index 0 unused

  ProgressBar STprogressBar1;
  ProgressBar STprogressBar2;
  bool Option1 = true;   // "Standard"
  bool Option2 = false;  // "Fehler"

  // rtfDrucker's whole text; the revision tells the shell when to load it again.
  std::string rtfDrucker;
  uint64_t rtfDruckerRevision = 0;
  void setRtfDrucker(std::string text) {
    rtfDrucker = std::move(text);
    ++rtfDruckerRevision;
  }

  Grid MSFlexGrid1;

  // Command1 and cmdUnconnect start hidden and nothing shows them: no button stands on screen
  // that does nothing a technician can use (their handlers remain, and are tested).
  ButtonFlags Command1{true, false};
  ButtonFlags cmdUnconnect{true, false};

  // "Beenden" decided that the program ends; the shell closes the window without asking again.
  bool endRequested = false;
};

}  // namespace vu1
