/*
 * Builds the address-by-address overview from one set of results, the location texts and
 * optionally the fault history, then renders its cells and decides which rows a view shows.
 * JoinOverview fixes the row order and the counts once. CellText turns a row into the strings that
 * both the display and the search use. ViewRows filters and sorts indices into the rows without
 * changing them. Text comparisons go through Fold, which lowers only ASCII capitals and the bytes
 * 0xC0 to 0xDE, so the search ignores case for these letters alone.
 */
#include "report/overview.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "report/history.h"
#include "texts/location_table.h"

namespace vu1 {

namespace {

// Windows-1252 letters in lower case: A-Z and the Latin-1 capitals (not the multiplication sign).
char Fold(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Lower and upper case lie 0x20 apart in both ranges, so one addition folds either: 'A' (0x41)
  // becomes 'a' (0x61) and 0xC4 becomes 0xE4.
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) return char(b + 0x20);
  return c;
}

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Fold(c);
  return out;
}

// The order of "Fehler": faults, then without fault, then untested.
int FaultRank(const OverviewRow& r) { return r.fault ? 0 : r.result.tested ? 1 : 2; }

// Across the tests, an address never faulty sorts lowest: a click on the caption in descending
// order brings the most frequent or latest faults to the top.
int FaultTestsKey(const OverviewRow& r) { return r.faultHistory.testsWithFault; }
// The leading flag puts every never-faulty address below every faulty one, whatever dates its
// history holds; among the faulty ones the date decides, down to the second.
auto SeenKey(const OverviewRow& r, const DateTime& d) {
  return std::make_tuple(r.faultHistory.testsWithFault > 0, d.year, d.month, d.day, d.hour,
                         d.minute, d.second);
}

}  // namespace

std::vector<std::string> LocationTexts(const Grid& grid) {
  // Index 0 stays empty and so does every address past the grid's last row; a grid of one column
  // or none yields only empty texts.
  std::vector<std::string> texts(size_t(kReportAddresses) + 1);
  for (int a = 1; a <= kReportAddresses && a < grid.rows && grid.cols > 1; ++a) {
    // Row a of the grid holds address a and column 1 its location; trimming here means later
    // comparisons and the CSV see no padding.
    texts[size_t(a)] = std::string(Trim(grid.cell(a, 1)));
  }
  return texts;
}

Overview JoinOverview(const TestResults& results, const std::vector<std::string>& locations,
                      const FaultHistory* history) {
  Overview ov;
  ov.results = results;
  if (history) {
    ov.counts.testsFollowed = history->tests;
    ov.counts.repeated = history->repeated;
  }
  ov.rows.reserve(kReportAddresses);
  std::map<int, FaultCount> perCode;  // by code; codes without text under -1
  for (int a = 0; a <= kLastListedAddress; ++a) {
    // Addresses 0 and 1000 to 1002 are no luminaires; they stand only where an entry lists them.
    const bool luminaire = a >= 1 && a <= kReportAddresses;
    // Addresses 1 to kReportAddresses always get a row, tested or not; the others only when the
    // results tested them, so rows stay in address order with the extras at either end.
    if (!luminaire && !results.byAddress[size_t(a)].tested) continue;
    OverviewRow row;
    row.address = a;
    // A locations vector that is shorter or empty leaves the location empty rather than reading
    // past its end.
    if (size_t(a) < locations.size()) row.location = locations[size_t(a)];
    row.result = results.byAddress[size_t(a)];
    row.fault = IsFault(row.result);
    if (history) row.faultHistory = history->byAddress[size_t(a)];
    if (row.result.tested) {
      ++ov.counts.tested;
      // Untested rows count in neither total, so tested always equals withFault plus withoutFault.
      ++(row.fault ? ov.counts.withFault : ov.counts.withoutFault);
    }
    if (row.fault) {
      // A code beyond the texts is told apart from the others only by its code.
      const int key = row.result.text.empty() ? -1 : row.result.code;
      // All faults with an empty text share key -1; std::map orders its keys ascending, so that
      // bucket comes first among the codes.
      FaultCount& c = perCode[key];
      // Each address landing in a bucket overwrites its text, so the bucket ends with the trimmed
      // text of the last such address.
      c.text = std::string(Trim(row.result.text));
      ++c.count;
    }
    ov.rows.push_back(std::move(row));
  }
  for (auto& [code, count] : perCode) ov.counts.perText.push_back(count);
  // Sorting by count alone with stable_sort keeps the map's code order among equal counts: two
  // lamp faults, one empty text and one code 24 give lamp (2), empty (1), code 24 (1).
  std::stable_sort(ov.counts.perText.begin(), ov.counts.perText.end(),
                   [](const FaultCount& a, const FaultCount& b) { return a.count > b.count; });
  return ov;
}

const char* ColumnCaption(int column) {
  static const char* const kCaptions[kColumnCount] = {"Adresse",       "Ortsangabe",
                                                      "Code",          "Pr\374fresultat",
                                                      "Fehler",        "Fehler in Pr\374fungen",
                                                      "Erster Fehler", "Letzter Fehler"};
  // Any column outside 0 to kColumnCount - 1 gets the empty caption.
  return column >= 0 && column < kColumnCount ? kCaptions[column] : "";
}

std::string CellText(const OverviewRow& row, int column) {
  const AddressFaultHistory& f = row.faultHistory;
  switch (column) {
    case kColAddress: {
      std::string n = std::to_string(row.address);
      // Padded to three digits: 7 gives "007", while a four-digit address such as 1002 stays as it
      // is.
      return std::string(n.size() < 3 ? 3 - n.size() : 0, '0') + n;
    }
    case kColLocation:
      return row.location;
    case kColCode:
      // Negative codes print empty, and so does any code of an untested row.
      return row.result.tested && row.result.code >= 0 ? std::to_string(row.result.code) : "";
    case kColResult:
      return std::string(Trim(row.result.text));
    case kColFault:
      return !row.result.tested ? "" : row.fault ? "ja" : "nein";
    case kColFaultTests:
      return f.testsWithFault > 0 ? std::to_string(f.testsWithFault) : "";
    case kColFirstFault:
      return f.testsWithFault > 0 ? DateText(f.firstSeen) : "";
    case kColLastFault:
      return f.testsWithFault > 0 ? DateText(f.lastSeen) : "";
    default:
      return "";
  }
}

std::vector<int> ViewRows(const Overview& overview, const OverviewView& view) {
  // The needle is folded once; each cell is folded as it is compared against it.
  const std::string needle = Folded(view.search);
  std::vector<int> shown;
  for (int i = 0; i < int(overview.rows.size()); ++i) {
    const OverviewRow& row = overview.rows[size_t(i)];
    if (view.faultsOnly && !row.fault) continue;
    if (view.repeatedOnly && !row.faultHistory.repeated) continue;
    if (!needle.empty()) {
      bool found = false;
      // All kColumnCount columns are searched, those across the tests included, so a fault date
      // such as 14.02.2013 finds its row; the loop stops at the first match.
      for (int c = 0; c < kColumnCount && !found; ++c) {
        found = Folded(CellText(row, c)).find(needle) != std::string::npos;
      }
      if (!found) continue;
    }
    shown.push_back(i);
  }
  const auto& rows = overview.rows;
  const auto less = [&](int ia, int ib) {
    const OverviewRow& a = rows[size_t(ia)];
    const OverviewRow& b = rows[size_t(ib)];
    switch (view.sortColumn) {
      case kColLocation:
        return Folded(a.location) < Folded(b.location);
      case kColCode: {
        // Untested and unknown codes after the known ones.
        const auto key = [](const OverviewRow& r) {
          // Tuple order: tested before untested, then non-negative codes before negative ones,
          // then by number; faults with codes 1, 24 and -1 sort as 1, 24, -1.
          return std::make_tuple(!r.result.tested, r.result.code < 0, r.result.code);
        };
        return key(a) < key(b);
      }
      case kColResult:
        // Untested rows sort after tested ones; among tested rows the folded, trimmed text
        // decides, so an empty text comes first.
        return std::make_tuple(!a.result.tested, Folded(Trim(a.result.text))) <
               std::make_tuple(!b.result.tested, Folded(Trim(b.result.text)));
      case kColFault:
        return FaultRank(a) < FaultRank(b);
      case kColFaultTests:
        return FaultTestsKey(a) < FaultTestsKey(b);
      case kColFirstFault:
        return SeenKey(a, a.faultHistory.firstSeen) < SeenKey(b, b.faultHistory.firstSeen);
      case kColLastFault:
        return SeenKey(a, a.faultHistory.lastSeen) < SeenKey(b, b.faultHistory.lastSeen);
      default:
        return a.address < b.address;
    }
  };
  // Turned round too, rows that sort alike stay in address order.
  if (view.descending) {
    // Swapping the arguments reverses the order but still treats ties as equal, so stable_sort
    // keeps tied rows in ascending index, which is address order.
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return less(b, a); });
  } else {
    std::stable_sort(shown.begin(), shown.end(), less);
  }
  return shown;
}

std::string SourceText(const TestResults& results) {
  if (results.source == ResultSource::kExtPc) return "Ergebnis ext. PC";
  return results.typeText + " V" + std::to_string(results.versionHigh) + "." +
         std::to_string(results.versionLow);
}

}  // namespace vu1
