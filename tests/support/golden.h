// Files of the source tree that tests read: the reports' golden files in
// dlrlist/testdata/, the sample.
#pragma once

#include <string>
#include <string_view>

namespace dlr {

/// The host path of a file of the source tree, given as its path there
/// ("sample/DLRPRINT.DEF").
std::string sourcepath(std::string_view path);

/// The bytes of a file of the source tree; a test failure, and no bytes,
/// when there is none.
std::string sourcebytes(std::string_view path);

/// The bytes of a golden file in dlrlist/testdata/; a test failure when
/// there is none.
std::string golden(const std::string& name);

}  // namespace dlr
