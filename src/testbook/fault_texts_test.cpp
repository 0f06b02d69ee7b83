/*
 * Checks the table that FillFaultTexts fills: each text's length and leading blank, a sample of
 * texts by code, and that no slot other than 0 holds code 0's text. The "Fehler" view depends on
 * that last property to leave out addresses without a fault.
 */
#include "testbook/fault_texts.h"

#include <gtest/gtest.h>

namespace vu1 {
namespace {

TEST(FaultTexts, EveryTextIsTwentyOneCharactersFromABlank) {
  // Value-initialised, so slots 26 to 255 start empty; the second loop then expects them to have
  // stayed that way.
  std::array<std::string, 256> table{};
  FillFaultTexts(table);
  for (int code = 0; code <= 25; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(table[code].size(), 21u);
    EXPECT_EQ(table[code][0], ' ');
  }
  for (int code = 26; code <= 255; ++code) EXPECT_EQ(table[code], "") << code;
}

TEST(FaultTexts, TextsByCode) {
  std::array<std::string, 256> table{};
  FillFaultTexts(table);
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0, " Kein Fehler gemeldet"},  {1, " Leuchtmittelfehler  "},
      {6, " Akku defekt? Pruefen"},  {12, " *** ausgeblendet ***"},
      {22, " Netzfehler          "}, {24, " Ger\xE4t unbekannt     "},  // one byte for the umlaut
      {25, " Datenfehler         "},
  };
  for (const auto& c : cases) EXPECT_EQ(table[c.code], c.text) << c.code;
}

TEST(FaultTexts, OnlyCodeZeroComparesEqualToNoFault) {
  std::array<std::string, 256> table{};
  FillFaultTexts(table);
  FillFaultTexts(table);  // filling twice changes nothing
  // This also covers the empty slots 26 to 255, which must differ from code 0's text.
  for (int code = 1; code <= 255; ++code) EXPECT_NE(table[code], table[0]) << code;
}

}  // namespace
}  // namespace vu1
