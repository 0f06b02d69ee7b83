// Writes the seed inputs of the fuzz targets: every valid exchange with the unit, in the input
// layout of receive_fuzzer.cpp, valid files for file_reader_fuzzer.cpp, and both sides of a
// whole RFC 2217 negotiation with data for telnet_fuzzer.cpp. Usage:
//   fuzz_seeds DIR    writes DIR/TARGET/seed-*.bin for each of the three targets
// The names are fixed, so running it again over a corpus changes nothing.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/telnet_com_port.h"
#include "sim/sim_location_texts.h"
#include "sim/sim_testbook.h"

namespace {

using namespace std::string_literals;

// Mode selectors: the index of the mode in the fuzzer's table.
enum ModeIndex {
  kSearch,
  kRecord,
  kHeader,
  kEntry,
  kStartCheck,
  kStatus,
  kResult,
  kExtConnect,
  kDownload,
  kConnect,
  kIdle,
  kPrinter
};
// Flag bits of byte 1.
constexpr int kViewFaults = 0x01, kExtPort = 0x02, kPortOpen = 0x04, kUpload = 0x08,
              kCommand = 0x10;

// Pauses in steps of 20 ms.
constexpr int kNoPause = 0;
constexpr int kAfterEnd = 90;   // 1800 ms: " Download komplett " after code 3
constexpr int kAfterJob = 110;  // 2200 ms: the print job ends

// A received stream as the fuzzer's chunks: at most 255 bytes each, pause after the last.
struct Input {
  std::string bytes;
  Input(int mode, int flags) : bytes{char(mode), char(flags)} {}
  Input& receive(const std::string& data, int pauseAfter = kNoPause) {
    for (size_t at = 0; at < data.size() || (at == 0 && data.empty()); at += 200) {
      const std::string chunk = data.substr(at, 200);
      const bool last = at + 200 >= data.size();
      bytes += char(chunk.size());
      bytes += char(last ? pauseAfter : kNoPause);
      bytes += chunk;
      if (data.empty()) break;
    }
    return *this;
  }
};

void Write(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / ("seed-" + name + ".bin"), std::ios::binary) << bytes;
}

std::string Records(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += "\x05" + text + "\r";
  return out;
}

std::string ResultCodes(char code) { return std::string(999, code); }

void ReceiveSeeds(const std::filesystem::path& dir) {
  const std::vector<std::string> texts = vu1::sim::defaultLocationTexts();
  const std::vector<std::string> three(texts.begin(), texts.begin() + 3);
  // All 999 records with texts of one letter, so that the whole download fits into one input.
  const std::vector<std::string> short999(999, "K");
  const vu1::sim::TestBook book = vu1::sim::defaultTestBook();
  // The unit sends an entry once the tool has asked for it: in a chunk after the reply's.
  const std::string example = book[0] + "\xFF";
  const std::string large = book[1] + "\xFF";
  const std::vector<std::pair<std::string, Input>> seeds = {
      {"search-answer", Input(kSearch, kPortOpen).receive("\x07")},
      {"connect-tq1", Input(kConnect, kCommand | kPortOpen).receive("\x09", 30)},
      {"connect-tq2", Input(kConnect, kCommand | kPortOpen).receive("\x01\x02\x03\x09")},
      {"idle-codes", Input(kIdle, 0).receive("\x07\x02\x01\x09\xA5\x63\x03", kAfterEnd)},
      {"download-3",
       Input(kDownload, kCommand | kPortOpen).receive(Records(three) + "\x06\x03", kAfterEnd)},
      {"download-999",
       Input(kDownload, kCommand | kPortOpen).receive(Records(short999) + "\x06\x03", kAfterEnd)},
      {"download-line",
       Input(kDownload, kCommand | kPortOpen).receive("AB\r" + std::string(41, 'x'))},
      {"upload-3", Input(kIdle, kPortOpen | kUpload).receive("\x08\x08\x08")},
      {"upload-999", Input(kIdle, kPortOpen | kUpload).receive(std::string(998, '\x08'))},
      {"testbook-example",
       Input(kHeader, kCommand | kPortOpen).receive("\x00\x01\r"s).receive(example)},
      {"testbook-example-faults",
       Input(kHeader, kCommand | kPortOpen | kViewFaults).receive("\x00\x01\r"s).receive(example)},
      {"testbook-999",
       Input(kHeader, kCommand | kPortOpen | kViewFaults).receive("\x00\x02\r"s).receive(large)},
      {"ext-connect", Input(kExtConnect, kCommand | kExtPort | kPortOpen).receive("u")},
      {"ext-status", Input(kStatus, kCommand | kExtPort | kPortOpen).receive("0").receive("1")},
      {"ext-start-check", Input(kStartCheck, kCommand | kExtPort | kPortOpen).receive("0")},
      {"ext-result", Input(kResult, kCommand | kExtPort | kPortOpen).receive(ResultCodes('A'))},
      {"ext-result-faults",
       Input(kResult, kCommand | kExtPort | kPortOpen).receive(ResultCodes('B') + "A\x07")},
      {"printer-job", Input(kPrinter, kCommand | kPortOpen)
                          .receive("VU1 Pr\xFC"
                                   "fbuch\r Adresse 001 OK\r",
                                   kAfterJob)
                          .receive("Zweiter Auftrag\r", kAfterJob)},
      {"idle-to-printer", Input(kIdle, 0).receive("\rDruck\r", kAfterJob)},
  };
  for (const auto& [name, input] : seeds) Write(dir, name, input.bytes);
}

void FileSeeds(const std::filesystem::path& dir) {
  // A location text file as the tool saves it, 30-character fields, for the first addresses;
  // the rest short, so that all 999 lines fit into one input.
  std::string fields;
  for (int address = 1; address <= 999; ++address) {
    std::string field = address % 7 == 0 ? "Flur " + std::to_string(address) : "Keine Ortsangabe";
    field.resize(address <= 30 ? 30 : 1, ' ');
    fields += field + "\r\n";
  }
  Write(dir, "tool-location-file", "\x00"s + fields);
  Write(dir, "tool-location-short", "\x00"s + "Halle 1\rHalle 2\nHalle 3\r\n");
  Write(dir, "sim-location-file", "\x01"s + fields);
  Write(dir, "sim-testbook",
        "\x02"s +
            "# test book\n"
            "bytes 142,5,3,12,7,220,0,1,0,3,2,7,0,1,0\n"
            "entry type=duration date=03.12.2012 time=14:05 first=1 last=3 version=2.7 "
            "codes=0,1,0\n");
  Write(dir, "sim-testbook-999",
        "\x02"s +
            "entry type=function date=14.01.2013 time=06:30 first=1 last=999 version=2.7 "
            "codes=6*0,1,112*0,3,135*0,14,255*0,22,485*0,13,24\r\n");
  // The overview's files as the tool writes them: the example entry in both views, and a result
  // file with one fault.
  const std::string heading =
      "% Name : C:\\VU1_Buch_2012.12.03_14.05.txt\r\n"
      "% Typ : Betriebsdauertest V2.7\r\n"
      "% Pr\xFC"
      "fdatum : 03.12.2012 Uhrzeit : 14:05\r\n"
      "%\r\n"
      "% Erste Adresse : 1 letzte Adresse : 3\r\n";
  const std::string noFault =
      "  Pr\xFC"
      "fresultat : Kein Fehler gemeldet\r\n";
  const std::string lampFault =
      "  Pr\xFC"
      "fresultat : Leuchtmittelfehler  \r\n";
  Write(dir, "overview-entry-standard",
        "\x03"s + heading + "% Adr. : 001" + noFault + "% Adr. : 002" + lampFault + "% Adr. : 003" +
            noFault);
  Write(dir, "overview-entry-faults", "\x03"s + heading + "% Adr. : 002" + lampFault);
  std::string result = "\x04"s + "% Name : C:\\VU1_Result.txt\r\n%\r\n";
  for (int address = 1; address <= 999; ++address) {
    char line[64];
    std::snprintf(line, sizeof line, "%% Adresse %03d : %s\r\n", address,
                  address == 7 ? "B :  Leuchtmittelfehler  " : "A :  Kein Fehler gemeldet");
    result += line;
  }
  Write(dir, "overview-result", result);
}

// What each side of a serial device server's line hears while the tool's client and the server
// agree and then exchange a few line bytes with a 255 among them, cut in the middle.
void TelnetSeeds(const std::filesystem::path& dir) {
  using namespace vu1::telnet;
  ComPortClient client;
  ComPortServer server;
  std::string toServer = client.start();
  std::string heardByServer;
  std::string heardByClient;
  while (!toServer.empty()) {
    heardByServer += toServer;
    const std::string toClient = server.receive(toServer).reply;
    heardByClient += toClient;
    toServer = client.receive(toClient).reply;
  }
  const std::string data = EscapeData("\x03@\x04O001\xff\r");
  Write(dir, "client", "\x00\x80"s + heardByClient + data);
  Write(dir, "server", "\x01\x80"s + heardByServer + data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  ReceiveSeeds(dir / "receive_fuzzer");
  FileSeeds(dir / "file_reader_fuzzer");
  TelnetSeeds(dir / "telnet_fuzzer");
  return 0;
}
