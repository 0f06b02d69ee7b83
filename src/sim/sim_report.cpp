#include "sim/sim_report.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vu1::sim {
namespace {

// Umlauts are written as octal escapes of their Windows-1252 bytes, which take at most three
// digits, so a letter after them cannot join them as it would a hex escape:
// \344 a-umlaut, \366 o-umlaut, \374 u-umlaut, \337 sharp s, \304 \326 \334 the capitals.
constexpr std::string_view kRule = "----------------------------------------";

struct Luminaire {
  const char* place;
  const char* result;
};

// The results of the sample's function test, by address from 001.
constexpr std::array<Luminaire, 12> kSampleLuminaires = {{
    {"Flur Erdgescho\337", "i.O."},
    {"Treppenhaus S\374d", "i.O."},
    {"B\374ro Gesch\344ftsf\374hrung", "Lampe defekt"},
    {"K\374che", "i.O."},
    {"Lager Au\337enbereich", "Akku gest\366rt"},
    {"Heizungsraum", "i.O."},
    {"Ausgang Hof", "keine Antwort"},
    {"W\344scherei", "i.O."},
    {"Notausgang Nord", "i.O."},
    {"T\374r Gro\337raumb\374ro", "i.O."},
    {"\326ltank Keller", "i.O."},
    {"\334bergang Halle 2", "Betriebsdauer < 1h"},
}};

// Places for generated reports; each line combines one with a result so neighbouring lines differ.
constexpr std::array<const char*, 8> kPlaces = {
    "Flur Obergescho\337", "Treppenhaus Nord", "B\374ro 1.14",   "Gro\337k\374che",
    "Ausgang Parkdeck",    "Sitzungssaal",     "Aufzugsvorraum", "Technikzentrale"};
constexpr std::array<const char*, 5> kResults = {"i.O.", "i.O.", "Lampe defekt", "Akku gest\366rt",
                                                 "keine Antwort"};

// "Adr. 007  Ausgang Hof             keine Antwort" CR LF: the place padded to 24 bytes, which is
// 24 characters, since every character is one byte.
std::string resultLine(int address, std::string_view place, std::string_view result) {
  char head[16];
  std::snprintf(head, sizeof head, "Adr. %03d  ", address);
  std::string line = head;
  line.append(place);
  if (place.size() < 24) line.append(24 - place.size(), ' ');
  line.append(" ");
  line.append(result);
  line.append("\r\n");
  return line;
}

std::string generatedLine(std::size_t index) {
  const int address = static_cast<int>(index % 999) + 1;
  return resultLine(address, kPlaces[index % kPlaces.size()],
                    kResults[(index / kPlaces.size() + index) % kResults.size()]);
}

}  // namespace

std::string sampleReport() {
  std::string report;
  const auto line = [&](std::string_view text) {
    report.append(text);
    report.append("\r\n");
  };
  line(kRule);
  line("VU1 Notlichtzentrale - Pr\374fprotokoll");
  line("Funktionstest (Autopr\374fung)");
  line("Datum : 03.10.2012   Uhrzeit : 14:05");
  line("Gepr\374fte Adressen : 001 bis 012");
  line(kRule);
  int address = 1;
  for (const Luminaire& l : kSampleLuminaires) report += resultLine(address++, l.place, l.result);
  line(kRule);
  line("Ergebnis : 4 Fehler, 8 ohne Befund");
  line("Batteriespannung : 24,6 V   Ladestrom : 1,2 A");
  line("N\344chster Betriebsdauertest : 10.10.2012");
  line("Gepr\374ft von : ____________________");
  line(kRule);
  return report;
}

std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.append("\r\n");
    } else if (c == '\n') {
      out.append("\r\n");
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out.back() != '\n') out.append("\r\n");
  return out;
}

bool loadReportFile(const std::string& path, std::string* report, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  if (report) *report = withCrLf(content.str());
  return true;
}

std::string generateReportLines(std::size_t lines) {
  std::string report;
  for (std::size_t i = 0; i < lines; ++i) report += generatedLine(i);
  return report;
}

std::string generateReportBytes(std::size_t bytes) {
  std::string report;
  report.reserve(bytes);
  for (std::size_t i = 0; report.size() < bytes; ++i) {
    const std::string line = generatedLine(i);
    const std::size_t room = bytes - report.size();
    // A whole line that would leave a single byte over is fitted instead, or the report could
    // not end with CR LF.
    if (line.size() <= room && room - line.size() != 1) {
      report += line;
    } else if (room >= 2) {
      std::string text = line.substr(0, line.size() - 2);
      text.resize(room - 2, ' ');
      report += text;
      report.append("\r\n");
    } else {
      report.push_back(' ');
    }
  }
  return report;
}

}  // namespace vu1::sim
