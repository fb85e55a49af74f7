// docs/fn-documents.md is the documentation made from the tag tables.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tessel/FfdTags.h"

TEST(FnDocumentsDocTest, TheDocumentInTheTreeMatchesTheTables) {
  const std::string Made = tessel::ffd::FnDocumentsMarkdown();
  std::ifstream In(VARKON_SOURCE_DIR "/docs/fn-documents.md", std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  if (Text.str() != Made) {
    const std::string Fresh = VARKON_BINARY_DIR "/fn-documents.md";
    std::ofstream(Fresh, std::ios::binary) << Made;
    FAIL() << "docs/fn-documents.md differs from the tag tables; the current text is in " << Fresh;
  }
}
