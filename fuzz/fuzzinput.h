// What the fuzz targets share: the entry point every target defines, the
// way one input holds several files, and the check that stops a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The entry point of a fuzz target, called by libFuzzer and by the replay
/// of tests/corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace dlr::fuzz {

/// The input whole, as the bytes of one file.
inline std::string wholeinput(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

/// Enough keys for every message a load, a save or the configuration file
/// reader waits at.
inline const std::string AnyKeys(16, ' ');

/// Separates the parts of an input that holds several files or answers.
constexpr std::string_view PartMark = "\n~~~~\n";

/// The input cut at the first count - 1 marks into exactly count parts
/// (missing ones empty); the last part keeps any further marks.
std::vector<std::string> splitparts(const uint8_t* data, size_t size, size_t count);

/// The parts joined by marks, as splitparts reads them (for the seeds).
std::string joinparts(const std::vector<std::string>& parts);

/// Stops the run with a report when a property the target guards is false:
/// libFuzzer keeps the input as a crash.
void check(bool ok, const char* what);

}  // namespace dlr::fuzz
