#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tool.h"

namespace vu1 {

// How many addresses the upload would change on the unit as the last complete download of this
// data folder found it ("c:\VU1_Orte.txt", read as LoadDownloadFile reads it): an address counts
// when the 30 characters the upload sends differ from those of its downloaded record, and an
// address the file has no record for counts too. Nothing when no such download is known (no
// file, or one the tool does not take).
std::optional<int> TextsDifferingFromDownload(Tool& t);

// The question before "Upload (PC -> VU1)" (Windows-1252): that all 999 texts go to the unit,
// how many of them differ from the last download (differing), or that this is not known, and
// which addresses hold a text longer than 30 characters (longTexts, in order), whose first 30
// characters alone reach the unit.
std::string UploadQuestion(std::optional<int> differing, const std::vector<int>& longTexts = {});

}  // namespace vu1
