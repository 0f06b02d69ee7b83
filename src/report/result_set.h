#pragma once

#include <array>
#include <string>

#include "app/book_state.h"
#include "platform/clock.h"

namespace vu1 {

// Addresses the overview and the reports show: 1 to 999, the luminaires.
inline constexpr int kReportAddresses = 999;
// The last address an entry file can list: the last slot of the test book's entryResults. An
// entry may list addresses 0 and 1000 to 1002 too; the reports show them where a file lists them.
inline constexpr int kLastListedAddress = kEntryResults - 1;

// Where a set of results came from.
enum class ResultSource {
  kTestBook,  // an entry file "C:\VU1_Buch_<date>_<time>.txt"
  kExtPc,     // the external PC result file "C:\VU1_Result.txt"
};

// The result of one address as a file gives it back.
struct AddressResult {
  bool tested = false;  // the file names this address (or, in the "Fehler" view, implies it)
  int code = -1;        // the fault code; -1 when the file holds no text that tells it
  std::string text;     // the fault text as the file holds it (21 characters or empty)
};

// One set of results read back from a file the tool wrote: an entry of the test book or the
// result of the external PC window. Texts are Windows-1252.
struct TestResults {
  ResultSource source = ResultSource::kTestBook;
  std::string path;      // "C:\NAME" as the tool names it
  DateTime date;         // entry: date and time of the test; result file: when it was written
  std::string typeText;  // entry: "Betriebsdauertest" or "Autopr\374fung"; result file: empty
  int versionHigh = 0;   // entry only
  int versionLow = 0;
  int first = 1;  // the tested range as the file states it
  int last = kReportAddresses;
  bool faultsOnly = false;  // an entry file written in the "Fehler" view (lists faults only)
  std::array<AddressResult, kLastListedAddress + 1> byAddress{};  // index = address, 0 to 1002
};

// The fault texts by code, as the test book writes them (FillFaultTexts); built once.
const std::array<std::string, 256>& FaultTextTable();

// The fault code whose text is text (0 to 25), or -1 for the empty text and any other text.
int FaultCodeOfText(const std::string& text);

// True when a tested result reports a fault: every text other than that of code 0, the empty
// text included, as the "Fehler" view counts it.
bool IsFault(const AddressResult& r);

}  // namespace vu1
