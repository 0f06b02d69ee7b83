#pragma once

#include <string>
#include <vector>

#include "app/form1.h"
#include "report/fault_history.h"
#include "report/result_set.h"

namespace vu1 {

// One address of the overview: where it is and what its latest test said.
struct OverviewRow {
  int address = 0;
  std::string location;  // the trimmed location text; empty when the table has none
  AddressResult result;
  bool fault = false;                // tested with a fault (IsFault)
  AddressFaultHistory faultHistory;  // the address across the folder's tests
};

// How many addresses of a fault text were found.
struct FaultCount {
  std::string text;  // the trimmed fault text; empty for codes without text
  int count = 0;
};

struct OverviewCounts {
  int tested = 0;
  int withoutFault = 0;
  int withFault = 0;
  std::vector<FaultCount> perText;  // most frequent first, then in the order of the fault codes
  int testsFollowed = 0;            // entry files the fault history was followed through
  int repeated = 0;                 // addresses repeatedly faulty across them
};

// The location texts and one set of results side by side, address by address: the content of
// the window "\334bersicht", the CSV and the printed report. Texts are Windows-1252.
struct Overview {
  TestResults results;
  // Addresses 1 to 999 in order, and before and after them the addresses 0 and 1000 to 1002 that
  // the results list.
  std::vector<OverviewRow> rows;
  OverviewCounts counts;
};

// The trimmed location text of every address, index = address (0 unused, empty); an address the
// table has no row for gets the empty text.
std::vector<std::string> LocationTexts(const Grid& grid);

// Joins results with the location texts (index = address, as LocationTexts gives them; missing
// ones count as empty) and the faults across the folder's tests when history is given, and
// counts them.
Overview JoinOverview(const TestResults& results, const std::vector<std::string>& locations,
                      const FaultHistory* history = nullptr);

// The columns of the overview, in this order. The first kReportColumnCount are those of the CSV
// and of the printed table; the window adds the address's faults across the folder's tests.
enum OverviewColumn {
  kColAddress,
  kColLocation,
  kColCode,
  kColResult,
  kColFault,
  kColFaultTests,
  kColFirstFault,
  kColLastFault,
  kColumnCount
};
inline constexpr int kReportColumnCount = kColFault + 1;

// The caption of a column: "Adresse", "Ortsangabe", "Code", "Pr\374fresultat", "Fehler",
// "Fehler in Pr\374fungen", "Erster Fehler", "Letzter Fehler".
const char* ColumnCaption(int column);
// The text of a row's cell: the address in three digits, the location text, the code in decimal
// (empty when the file does not tell it), the trimmed fault text, and "ja" or "nein" for a
// fault; a column of an untested address beyond its location is empty. Across the tests: the
// number of tests with a fault and the dates of the first and the last, empty for none.
std::string CellText(const OverviewRow& row, int column);

// Which rows the operator sees and in which order.
struct OverviewView {
  bool faultsOnly = false;
  int sortColumn = kColAddress;
  bool descending = false;
  std::string search;  // Windows-1252; a row shows when any of its cells holds it, case aside
  bool repeatedOnly = false;  // only the addresses repeatedly faulty across the tests
};

// The indices into overview.rows that view shows, in its order. Rows that sort alike stay in
// address order. Across the tests, addresses without a fault there sort lowest. Sorting by "Fehler"
// puts the faults first, then the rows without, then the untested ones (descending turns the whole
// order round).
std::vector<int> ViewRows(const Overview& overview, const OverviewView& view);

// "Autopr\374fung V2.7" for an entry, "Ergebnis ext. PC" for the result file: the kind of test
// the results come from.
std::string SourceText(const TestResults& results);

}  // namespace vu1
