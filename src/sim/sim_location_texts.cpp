/*
 * Keeps the unit's 999 location texts and answers the two exchanges that read and write them.
 * Texts start as the defaults, with any file lines cut to 32 characters over them.
 * onLocationTextRequest sends every stored text as 05 text CR and ends with 06 03.
 * onLocationTextUpload is called again each time the frame grows. It stores each 31-byte record as
 * soon as it is complete and returns kIncomplete until the 05 that follows the record of address
 * 999.
 */
#include "sim/sim_location_texts.h"

#include <algorithm>

#include "platform/win1252.h"
#include "sim/sim_files.h"

namespace vu1::sim {

namespace {

constexpr std::size_t kFieldChars = 30;
constexpr std::size_t kUploadRecord = kFieldChars + 1;  // the field and 02

// Pads with zeros to three digits, so 5 becomes "005"; longer numbers are left as they are.
std::string Address(std::size_t n) {
  std::string text = std::to_string(n);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

}  // namespace

std::vector<std::string> defaultLocationTexts() {
  std::string field = "Keine Ortsangabe";
  field.resize(kFieldChars, ' ');
  return std::vector<std::string>(kSimAddresses, field);
}

std::vector<std::string> locationTextsFromFile(std::string_view content) {
  std::vector<std::string> texts = defaultLocationTexts();
  std::size_t pos = 0;
  // Lines after the 999th are ignored, and addresses without a line keep their default.
  for (std::size_t address = 0; address < kSimAddresses && pos < content.size(); ++address) {
    // A line ends at CR or LF; a last line without an ending runs to the end of the content.
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    // Lines longer than 32 characters are cut to 32.
    texts[address] = std::string(content.substr(pos, std::min(end - pos, kSimRecordChars)));
    pos = end + 1;
    // CR followed by LF counts as one line ending; skipping the LF stops it from making an empty
    // text for the next address.
    if (end < content.size() && content[end] == '\r' && pos < content.size() &&
        content[pos] == '\n') {
      ++pos;
    }
  }
  return texts;
}

bool loadLocationTextFile(const std::string& path, std::vector<std::string>* texts,
                          std::string* error) {
  std::string content;
  std::string why;
  if (!readBoundedFile(path, kMaxSimTextsFileBytes, "a location text file", &content, &why)) {
    if (error) *error = "location text file: " + why;
    return false;
  }
  *texts = locationTextsFromFile(content);
  return true;
}

FrameState onLocationTextRequest(SimUnit& unit, std::string_view frame) {
  std::string records;
  for (const std::string& text : unit.locationTexts()) {
    records += '\x05';
    records += text;
    records += '\r';
  }
  records += "\x06\x03";
  unit.log("received " + hexBytes(frame) + ": location text request, " +
           unit.answerInShort(records, std::to_string(unit.locationTexts().size()) +
                                           " records, then 06 03 (end of texts)"));
  return FrameState::kDone;
}

FrameState onLocationTextUpload(SimUnit& unit, std::string_view frame) {
  // The frame includes the leading 01. For example, 01 plus 30 characters plus 02 gives body 31
  // and taken 1, so the first record is complete.
  const std::size_t body = frame.size() - 1;
  const std::size_t taken = body / kUploadRecord;
  if (body == 0) {
    unit.log("received 01: location text upload begins");
    return FrameState::kIncomplete;
  }
  // After all 999 records, body is 999 × 31 + 1 = 30970, and that one extra byte must be 05.
  if (taken == kSimAddresses && body % kUploadRecord == 1) {
    if (frame.back() != '\x05') return FrameState::kBroken;
    unit.log("received 05: location text upload ended, " + std::to_string(taken) + " texts taken");
    return FrameState::kDone;
  }
  // The frame is in the middle of a record, so it waits for more bytes.
  if (body % kUploadRecord != 0) return FrameState::kIncomplete;
  // The 31st byte of each record must be 02.
  if (frame.back() != '\x02') return FrameState::kBroken;
  // The field is the 30 bytes just before the 02.
  const std::string_view field = frame.substr(frame.size() - kUploadRecord, kFieldChars);
  // The record count is one-based, and texts are stored at index count minus one.
  unit.locationTexts()[taken - 1] = std::string(field);
  unit.log("location text " + Address(taken) + " taken: \"" + Win1252ToUtf8(std::string(field)) +
           "\", " + unit.answer("\x08", "record taken"));
  // The frame stays open so that the next record is appended to it.
  return FrameState::kIncomplete;
}

}  // namespace vu1::sim
