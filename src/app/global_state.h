#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/book_state.h"
#include "platform/clock.h"

namespace vu1 {

// Receive modes: how the dispatcher interprets the next received character.
namespace mode {
inline constexpr int32_t kSearch = 0;          // port search probe written
inline constexpr int32_t kLocationRecord = 5;  // a location text record is arriving
inline constexpr int32_t kTestBookHeader = 18;
inline constexpr int32_t kTestBookEntry = 19;
inline constexpr int32_t kExtStartCheck = 20;
inline constexpr int32_t kExtStatus = 21;
inline constexpr int32_t kExtResult = 22;
inline constexpr int32_t kExtConnect = 23;
inline constexpr int32_t kLocationDownload = 24;  // download requested, no record begun
inline constexpr int32_t kConnect = 98;           // connect request written
inline constexpr int32_t kIdle = 99;
inline constexpr int32_t kPrinter = 100;  // printer emulation
}  // namespace mode

inline constexpr int kRxChars = 1103;  // rxChars has indices 0 to 1102

// The process-wide variables through which the parts of the tool hand data to each other.
// Every one starts as 0, empty or false unless noted; Form_Load sets the rest.
struct GlobalState {
  int32_t receiveMode = 0;    // set to 100 by Form_Load
  std::string inputString;    // the character of the latest receive event
  bool portAnswered = false;  // the unit answered the search probe
  int16_t searchPort = 0;     // port number tried by the search
  int64_t probeSentMs = 0;    // when the search's probe went out (monotonic)
  bool extPortOpen = false;   // the external PC window's port is open
  // A port whose opening goes on after the handler (a network line being connected): what
  // follows when it ends, and its number. kNone while no opening is under way.
  struct PortOpening {
    enum class Then { kNone, kConnect, kExtPc, kSearch };
    Then then = Then::kNone;
    int16_t port = 0;
  };
  PortOpening opening;
  // The port that was lost last, offered to be opened again ("Neu verbinden") until a port is
  // open again; 0 when none.
  int16_t lostPort = 0;
  int16_t outFileNo = 0;   // shared output file number
  int16_t auxFileNo = 0;   // shared file number for reading back
  int16_t openFileNo = 0;  // loading a location text file
  int16_t saveFileNo = 0;  // saving location texts and printer text
  std::string lineBuffer;  // characters collected in mode 24
  int16_t lineCharCount = 0;
  std::array<std::string, kRxChars> rxChars{};
  int32_t rxIndex = 0;  // next free element of rxChars
  std::array<std::string, 256> faultText{};
  bool captureOpen = false;  // the printer capture file is open
  int16_t transferAddress = 0;
  std::string downloadRecord;
  int32_t downloadCharCount = 0;
  std::string uploadRecord;
  bool uploadLastSent = false;
  int32_t uploadCount = 0;
  std::string blankFill;
  bool textsChanged = false;
  bool downloadFileFailed = false;  // a record of the running download did not reach its file
  std::string downloadFileWhy;      // why not (English, as logged), while downloadFileFailed
  // The location text download under way, from its request to the unit's end code. Its records
  // go to a fresh file of their own; "c:\VU1_Orte.txt" is replaced by it only once all 999
  // arrived, so a download that ends early leaves the last good file whole.
  bool downloadUnderWay = false;
  int32_t downloadRecords = 0;    // records received by it so far
  int32_t downloadLongTexts = 0;  // those of them longer than a location text's 30 characters
  int16_t downloadFileNo = 0;     // its fresh file, while that is open
  std::string downloadPartFile;   // the fresh file's name, once created (see kIncompletePrefix)
  DateTime downloadStarted;       // when it was requested: the fresh file's name says so
  // Writes to the port that failed so far, and why the last one did (English, as logged): a
  // caller compares the count before and after a handler to learn whether all its bytes went out.
  uint64_t writeFailures = 0;
  std::string writeError;
  // Set by a request whose answer is collected: the rest of the chunk in hand was sent before
  // the request and is dropped (ReceiveChunk clears it at the start of every chunk).
  bool dropRestOfChunk = false;

  // Printer emulator.
  std::string printerLine;         // the line being collected, without its CR
  std::string captureFileName;     // name the capture file was created under
  int16_t captureFileNo = 0;       // the capture file's own number while it is open
  std::string lastCaptureCreated;  // the capture file the latest print job created; "" before

  TestBookState testBook;  // the test-book download and the entry decoded last
};

}  // namespace vu1
