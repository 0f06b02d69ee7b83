/*
 * Holds the fault texts for codes 0 to 25 and copies them into a lookup table that is indexed by
 * the code byte.
 */
#include "testbook/fault_texts.h"

namespace vu1 {

namespace {

// Spelled as the unit's documentation has them: transliterated, except the one text with the
// byte E4 for the a-umlaut.
constexpr const char* kFaultTexts[] = {
    " Kein Fehler gemeldet",     // 0
    " Leuchtmittelfehler  ",     // 1
    " Batteriespgs-Fehler ",     // 2
    " Ladefehler!         ",     // 3
    " Temperaturfehler    ",     // 4
    " keine Notumschaltung",     // 5
    " Akku defekt? Pruefen",     // 6
    " Allgemeiner Fehler !",     // 7
    " Adresse nicht belegt",     // 8
    " Information unguelt.",     // 9
    " Alarm System-Uhr!   ",     // 10
    " Geraet-/Leuchte def.",     // 11
    " *** ausgeblendet ***",     // 12
    " Verbraucherfehler   ",     // 13
    " Kapazitaetsfehler!  ",     // 14
    " Phase ausgefallen!  ",     // 15
    " Meldekontaktfehler! ",     // 16
    " Phasenfehler!       ",     // 17
    " Fehler Ausgangskreis",     // 18
    " Akku Ladefehler!    ",     // 19
    " Akkuspannungsfehler!",     // 20
    " Kommunikationsfehler",     // 21
    " Netzfehler          ",     // 22
    " Protokollfehler     ",     // 23
    " Ger\xE4t unbekannt     ",  // 24
    " Datenfehler         ",     // 25
};

}  // namespace

// Only the array's own count of texts is copied, so slots above 25 keep whatever the caller put
// there; a value-initialised table leaves them empty. Each call writes the same strings into the
// same slots, so repeated calls give the same table. Because no slot is cleared, stale entries
// above 25 would survive a fill.
void FillFaultTexts(std::array<std::string, 256>& table) {
  for (size_t code = 0; code < std::size(kFaultTexts); ++code) table[code] = kFaultTexts[code];
}

}  // namespace vu1
