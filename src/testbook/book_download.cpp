#include "testbook/book_download.h"

#include <cstdint>
#include <string>

#include "app/wire.h"
#include "link/commands.h"
#include "testbook/entry_decoder.h"

namespace vu1 {

namespace {

// The code of a received piece or of a slot of rxChars (0 to 255); 0 for an empty one.
int Code(const std::string& piece) {
  return piece.empty() ? 0 : static_cast<unsigned char>(piece.front());
}

void WriteCode(Tool& t, int code) {
  const char c = static_cast<char>(static_cast<unsigned char>(code));
  WritePort(t, std::string_view(&c, 1));
}

// Stores the piece in the next slot of rxChars, if there is one, and counts it either way.
void StorePiece(GlobalState& g) {
  if (g.rxIndex >= 0 && g.rxIndex < kRxChars) g.rxChars[size_t(g.rxIndex)] = g.inputString;
  if (g.rxIndex < INT32_MAX) ++g.rxIndex;
}

// The reply is complete: select the entry it names, if the value fits into one character.
void SelectEntry(Tool& t) {
  GlobalState& g = t.g;
  g.rxIndex = 0;
  g.testBook.entryCount = Code(g.rxChars[0]) * 256 + Code(g.rxChars[1]);
  if (g.testBook.entryCount > 255) {
    g.receiveMode = mode::kIdle;
    const std::string n = std::to_string(g.testBook.entryCount);
    EndJob(t, {.job = Job::kTestBook,
               .outcome = Outcome::kRefused,
               .port = t.jobs.latest(Job::kTestBook).port,
               .why = "entry " + n + " cannot be asked for: its selector is one byte, 0 to 255"});
    t.form1.lblStatus1 = " Pr\374fbuch-Eintrag " + n + " kann nicht geladen werden ";
    t.log.line("test book entry " + n +
               " not requested: the selector goes out as one character, 0 to 255");
    return;
  }
  g.receiveMode = mode::kTestBookEntry;
  DropStaleInput(t);
  WritePort(t, std::string_view(&kBookSelect, 1));
  WriteCode(t, 0);
  WriteCode(t, g.testBook.entryCount);
}

}  // namespace

void cmdDownloadTestBook_Click(Tool& t) {
  t.g.receiveMode = mode::kTestBookHeader;
  // A printer line still being collected leaves rxIndex above 0; the reply belongs in slot 0 on.
  t.g.rxIndex = 0;
  t.form1.lblStatus1 = "- -";
  StartJob(t, {.job = Job::kTestBook, .port = t.port.selectedPort()});
  DropStaleInput(t);
  WritePort(t, std::string_view(&kBookRequest, 1));
}

void CollectTestBookHeader(Tool& t) {
  GlobalState& g = t.g;
  // The value's two bytes come first, so a 13 among them is a value, not the end.
  if (g.inputString == std::string_view(&kBookHeaderEnd, 1) && g.rxIndex >= kBookHeaderValueBytes) {
    SelectEntry(t);
    return;
  }
  StorePiece(g);
  if (g.rxIndex >= kBookHeaderPieces) {
    g.rxIndex = 0;
    g.receiveMode = mode::kIdle;
    EndJob(t, {.job = Job::kTestBook,
               .outcome = Outcome::kRefused,
               .port = t.jobs.latest(Job::kTestBook).port,
               .why = "no carriage return in the unit's reply"});
    t.log.line("test book download given up: no carriage return in the unit's reply");
  }
}

void CollectTestBookEntry(Tool& t) {
  GlobalState& g = t.g;
  if (g.inputString == std::string_view(&kBookEntryEnd, 1)) {
    g.testBook.entryLength = g.rxIndex;
    g.rxIndex = 0;
    g.receiveMode = mode::kIdle;
    DecodeTestBookEntry(t);
    return;
  }
  StorePiece(g);
}

}  // namespace vu1
