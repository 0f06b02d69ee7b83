#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vu1::sim {

// Reports the simulated unit prints. Every report is Windows-1252 text, one byte per character,
// each line ended by CR LF, ready to be sent as it is.

// The built-in sample: the unit's test report of a function test over twelve luminaires, in
// German with umlauts and sharp s as single bytes (0xFC, 0xE4, 0xF6, 0xDF, ...), opened by a rule
// of dashes as the unit's printouts are.
std::string sampleReport();

// Normalises every line end of `text` (CR LF, a lone LF, a lone CR) to CR LF and ends a last line
// that has no line end with CR LF. Every other byte stays as it is. Empty text stays empty.
std::string withCrLf(std::string_view text);

// Reads the file at `path` as a report: its bytes as they are, line ends normalised (withCrLf).
// Returns false with *error set (a readable message naming the path) when it cannot be read.
bool loadReportFile(const std::string& path, std::string* report, std::string* error);

// A report of exactly `lines` lines of luminaire results, for tests and benchmarks. The lines
// differ from each other, hold umlauts and run through the addresses 001 to 999 and round again.
std::string generateReportLines(std::size_t lines);

// A report of exactly `bytes` bytes made of the lines of generateReportLines; the last line is cut
// short to fit and, whenever `bytes` is 2 or more, still ends with CR LF (a single byte is a
// blank).
std::string generateReportBytes(std::size_t bytes);

}  // namespace vu1::sim
