#pragma once

#include <optional>
#include <string>

#include "host/installations.h"
#include "host/running_tool.h"

namespace vu1::host {

// What becomes of the table's texts when the tool works in another installation.
enum class TextsOnSwitch {
  kLoad,  // the installation's own texts fill the table (LoadInstallationTexts)
  kKeep,  // the table keeps its texts, and they become the installation's (KeepTextsFor)
};

// The location text file, in the folder of an installation, that takes the texts it was given
// when it was made (TextsOnSwitch::kKeep).
inline constexpr const char* kKeptTextsFileName = "Ortstexte.txt";

// How a change of installation ended.
enum class SwitchOutcome {
  kSwitched,  // the tool works in the new installation (or the root) and shows its texts
  kKept,      // the operator cancelled, or the save asked for did not complete: nothing changed
  kRefused,   // the tool cannot switch now (a job runs, the folder cannot be read): see error
};

// Chooses installation (nothing: the data folder root) as the operator does in the window, as
// one input of the shell: with unsaved location texts it first asks the question of "Beenden"
// (Yes saves, and switches only when the save completed; No switches; Cancel stays), then
// switches (RunningTool::chooseInstallation) and loads the installation's last saved texts into
// the table (LoadInstallationTexts). With TextsOnSwitch::kKeep nothing is asked, since no text
// is dropped: the table's texts are saved into the installation instead (KeepTextsFor).
// *error (English) says why for kRefused.
SwitchOutcome SwitchInstallation(RunningTool& running,
                                 std::optional<InstallationFolder> installation, std::string* error,
                                 TextsOnSwitch texts = TextsOnSwitch::kLoad);

// Saves the table's texts into the chosen installation's folder as kKeptTextsFileName (asking
// before a file there is replaced) and reports the save as "Ortstexte speichern" does, so that
// the installation names the file as its texts and loads them when it is chosen again. The
// table counts as saved when the file was written whole. Nothing without an installation.
void KeepTextsFor(RunningTool& running);

// Fills the table with the texts the chosen installation last kept: its download file
// "C:\VU1_Orte.txt" or the location text file named in its info file, whichever was written
// last; when that one cannot be loaded, the other. In the root (no installation) only its
// download file counts. Each load is reported as a job ("Ortstexte laden"). Without either the
// table is initialised. The table then counts as saved (textsChanged false). Called after a
// switch.
void LoadInstallationTexts(RunningTool& running);

}  // namespace vu1::host
