#include "texts/location_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/save_after_asking.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1 {

namespace {

FileDialogSpec TextFileDialog(const char* title) {
  return FileDialogSpec{title, "*.txt", "txt", "c:\\", "*.txt"};
}

// The line of address in a location text file: its 30-character field with a blank in place of
// every CR, LF and NUL. The unit may send LF and NUL inside a record, and the table and the
// download file keep its bytes; in a location text file a line break would split the line and move
// every later address by one on the next load, and a NUL makes text readers stop or take the file
// for binary.
std::string FileLine(Tool& t, int address) {
  std::string line = LocationField(t, address);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
  return line;
}

// Saves the table through the save dialog; caption is the caption of the overwrite question.
// textsChanged becomes False only when the file was written whole.
void SaveWithDialog(Tool& t, const char* caption) {
  t.g.saveFileNo = t.files.freeFile();
  const std::optional<OperatorPath> path = t.op.showSave(TextFileDialog("Datei speichern"));
  if (!path) return;
  const Status s = SaveAfterAsking(t.files, t.op, *path, caption, [&] { return FileOfTable(t); });
  if (s.ok()) {
    t.g.textsChanged = false;
  } else if (s.kind() != Status::Kind::kCancelled) {
    t.form1.lblStatus = " Ortstexte nicht gespeichert ";
    t.log.line("location texts not saved: " + s.message());
  }
  EndSave(t, Job::kTextsSave, *path, s, kAddressCount);
}

// The question of "Beenden"; returns the answer.
int AskSaveChanges(Tool& t) {
  return t.op.msgBox("Die Daten haben sich ge\xE4ndert\r\nWollen Sie die Daten speichern ?",
                     kMsgYesNoCancelQuestion, "Ortstexte");
}

}  // namespace

bool ChangesMayBeDropped(Tool& t) {
  if (!t.g.textsChanged) return true;
  switch (AskSaveChanges(t)) {
    case kAnswerYes:
      SaveWithDialog(t, "Ortstexte");
      return !t.g.textsChanged;
    case kAnswerNo:
      return true;
    default:
      return false;
  }
}

std::string FileOfTable(Tool& t) {
  std::string file;
  file.reserve(size_t(kAddressCount) * (kLocationFieldChars + 2));
  for (int address = 1; address <= kAddressCount; ++address) {
    file += FileLine(t, address);
    file += "\r\n";
  }
  return file;
}

void mnuNeu_Click(Tool& t) {
  if (t.g.textsChanged) {
    if (ChangesMayBeDropped(t)) InitLocationTable(t);
    return;
  }
  if (t.op.msgBox(kInitQuestion, kMsgOkCancelQuestion, "Ortstexte") == kAnswerOk) {
    InitLocationTable(t);
  }
}

void mnuOpen_Click(Tool& t) {
  t.g.openFileNo = t.files.freeFile();
  const std::optional<OperatorPath> path =
      t.op.showOpen(TextFileDialog("Datei \xF6"
                                   "ffnen"));
  if (!path) return;
  int loaded = 0;
  const Status s = LoadLocationTextFile(t, *path, &loaded);
  if (!s.ok()) {
    // The load stops where it failed; the table keeps what it had.
    t.form1.lblStatus = s.kind() == Status::Kind::kInvalid
                            ? " Ortstexte nicht geladen, Datei zu gro\xDF "
                            : " Ortstexte nicht geladen ";
    t.log.line("location texts not loaded: " + s.message());
    EndJob(t, {.job = Job::kTextsLoad,
               .outcome = Outcome::kFileError,
               .chosen = *path,
               .why = s.message()});
    return;
  }
  // A text longer than 30 characters is kept whole; the table marks it and the job counts it.
  EndJob(t, {.job = Job::kTextsLoad,
             .outcome = Outcome::kDone,
             .count = loaded,
             .total = kAddressCount,
             .longTexts = int64_t(LongLocationTexts(t, 1, loaded).size()),
             .chosen = *path});
}

Status LoadLocationTextFile(Tool& t, const OperatorPath& path, int* loaded) {
  std::string content;
  uint64_t fileBytes = 0;
  const Status s = ReadWholeFile(t.files, path, &content, kMaxLocationFileBytes, &fileBytes);
  if (fileBytes > kMaxLocationFileBytes) {
    return Status::Error(Status::Kind::kInvalid,
                         path.display() + " has " + std::to_string(fileBytes) +
                             " bytes, more than a location text file can have (" +
                             std::to_string(kMaxLocationFileBytes) + ")");
  }
  if (!s.ok()) return s;
  const int count = LoadLocationTexts(t, content);
  if (loaded) *loaded = count;
  return Status::Ok();
}

void mnuSave_Click(Tool& t) { SaveWithDialog(t, kAppTitle); }

void mnuEnd_Click(Tool& t) {
  if (!t.g.textsChanged) {
    t.form1.endRequested = true;
    return;
  }
  switch (AskSaveChanges(t)) {
    case kAnswerYes:
      SaveWithDialog(t, "Ortstexte");
      return;
    case kAnswerNo:
      t.form1.endRequested = true;
      return;
    default:
      return;
  }
}

bool Form_QueryUnload(Tool& t) { return t.form1.endRequested || ChangesMayBeDropped(t); }

int LoadLocationTexts(Tool& t, std::string_view content) {
  int address = 1;
  size_t pos = 0;
  while (pos < content.size() && address <= kAddressCount) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    SetLocationText(t, address++, content.substr(pos, end - pos));
    pos = end + 1;
    if (end < content.size() && content[end] == '\r' && pos < content.size() &&
        content[pos] == '\n') {
      ++pos;
    }
  }
  ShowInEditor(t, CurrentLocationText(t));
  return address - 1;
}

Status ReadDownloadFile(FileStore& files, std::vector<std::string>* records) {
  records->clear();
  std::string content;
  uint64_t fileBytes = 0;
  const Status s = ReadWholeFile(files, kDownloadFile, &content, kMaxLocationFileBytes, &fileBytes);
  const auto refused = [records](const std::string& why) {
    records->clear();
    return Status::Error(Status::Kind::kInvalid, "VU1_Orte.txt " + why);
  };
  if (fileBytes > kMaxLocationFileBytes) {
    return refused("has " + std::to_string(fileBytes) + " bytes, more than a download can have (" +
                   std::to_string(kMaxLocationFileBytes) + ")");
  }
  if (!s.ok()) return s;
  for (size_t pos = 0; pos < content.size();) {
    const size_t end = content.find("\r\n", pos);
    if (end == std::string::npos) return refused("does not end with CR LF");
    if (content[pos] != ' ') {
      return refused("line " + std::to_string(records->size() + 1) +
                     " does not begin with a blank");
    }
    if (records->size() == size_t(kAddressCount)) {
      return refused("has more than " + std::to_string(kAddressCount) + " lines");
    }
    const std::string_view record = std::string_view(content).substr(pos + 1, end - pos - 1);
    if (record.find('\r') != std::string_view::npos) {
      return refused("line " + std::to_string(records->size() + 1) + " holds a CR inside");
    }
    records->emplace_back(record);
    pos = end + 2;
  }
  return Status::Ok();
}

Status LoadDownloadFile(Tool& t, int* loaded) {
  // Checked whole before the table changes: a file the tool did not write this way sets nothing.
  std::vector<std::string> records;
  if (const Status s = ReadDownloadFile(t.files, &records); !s.ok()) return s;
  int address = 1;
  for (const std::string& record : records) SetLocationText(t, address++, record);
  ShowInEditor(t, CurrentLocationText(t));
  if (loaded) *loaded = int(records.size());
  return Status::Ok();
}

Status SaveLocationTexts(Tool& t, const OperatorPath& path) {
  // Written beside the target and renamed over it: a save that fails leaves the old file.
  const Status s = t.files.saveReplacing(path, FileOfTable(t));
  if (s.ok()) t.g.textsChanged = false;
  return s;
}

}  // namespace vu1
