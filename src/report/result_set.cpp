/*
 * Builds the fault text table once, on first use, and answers lookups against it: a linear search
 * turns a text into its code, and a tested result is a fault whenever its text differs from code
 * 0's.
 */
#include "report/result_set.h"

#include "testbook/fault_texts.h"

namespace vu1 {

const std::array<std::string, 256>& FaultTextTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t{};
    FillFaultTexts(t);
    return t;
  }();
  return table;
}

int FaultCodeOfText(const std::string& text) {
  // An empty text returns -1 before the search, so it never matches a table slot that was left
  // empty.
  if (text.empty()) return -1;
  const auto& table = FaultTextTable();
  for (int code = 0; code < int(table.size()); ++code) {
    if (table[size_t(code)] == text) return code;
  }
  return -1;
}

bool IsFault(const AddressResult& r) { return r.tested && r.text != FaultTextTable()[0]; }

}  // namespace vu1
