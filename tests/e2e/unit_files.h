#pragma once

// The files the tool writes from what the simulated unit sends by default, byte for byte.

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "sim/sim_extpc.h"
#include "testbook/fault_texts.h"

namespace vu1::gui::test {

// The example entry of the unit's built-in test book (03.12.2012 14:05) in the "Standard" view.
inline const std::string kExampleEntryFile =
    "% Name : C:\\VU1_Buch_2012.12.03_14.05.txt\r\n"
    "% Typ : Betriebsdauertest V2.7\r\n"
    "% Pr\374fdatum : 03.12.2012 Uhrzeit : 14:05\r\n"
    "%\r\n"
    "% Erste Adresse : 1 letzte Adresse : 3\r\n"
    "% Adr. : 001  Pr\374fresultat : Kein Fehler gemeldet\r\n"
    "% Adr. : 002  Pr\374fresultat : Leuchtmittelfehler  \r\n"
    "% Adr. : 003  Pr\374fresultat : Kein Fehler gemeldet\r\n";

// The result file for the unit's default answer to Get Result: no fault but at five addresses.
inline std::string DefaultResultFile() {
  const std::string codes = sim::defaultExtResults();
  std::array<std::string, 256> texts{};
  FillFaultTexts(texts);
  std::string expected = "% Name : C:\\VU1_Result.txt\r\n%\r\n";
  for (int n = 1; n <= 999; ++n) {
    char address[8];
    std::snprintf(address, sizeof address, "%03d", n % 1000);
    const char code = codes[std::size_t(n - 1)];
    expected += std::string("% Adresse ") + address + " : " + code + " : " +
                texts[std::size_t(code - 'A')] + "\r\n";
  }
  return expected;
}

}  // namespace vu1::gui::test
