// Test support for the reports' golden files in dlrlist/testdata/.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace dlr {

/// The path of a file in dlrlist/testdata/.
inline std::string testdata(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/testdata/" + name;
}

/// The bytes of a golden file; a test failure when there is none.
inline std::string golden(const std::string& name) {
  std::ifstream in(testdata(name), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden file " << name;
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace dlr
