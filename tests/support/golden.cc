/*
 * Finds files of the source tree from the path this source was compiled under, and reads them
 * whole as binary, so line ends stay as stored.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace dlr {

std::string sourcepath(std::string_view path) {
  // This file is tests/support/golden.cc of the source tree.
  std::string here = __FILE__;
  // Cuts golden.cc, support and tests in turn: "/src/tests/support/golden.cc" leaves "/src".
  for (int up = 0; up < 3; ++up) here.resize(here.rfind('/'));
  return here + "/" + std::string(path);
}

std::string sourcebytes(std::string_view path) {
  std::ifstream in(sourcepath(path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no file " << path << " in the source tree";
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string golden(const std::string& name) { return sourcebytes("dlrlist/testdata/" + name); }

}  // namespace dlr
