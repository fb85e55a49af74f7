#pragma once
// A document in the tree that is made from code: the test fails when the
// file differs from what the code makes now, and leaves the fresh text in the
// build folder to copy over it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

inline void ExpectTreeDocument(const std::string& Name, const std::string& Made) {
  std::ifstream In(std::string(VARKON_SOURCE_DIR "/docs/") + Name, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  if (Text.str() == Made) return;
  const std::string Fresh = std::string(VARKON_BINARY_DIR "/") + Name;
  std::ofstream(Fresh, std::ios::binary) << Made;
  ADD_FAILURE() << "docs/" << Name << " differs from what the code makes; the current text is in "
                << Fresh;
}
