// docs/fn-documents.md is the documentation made from the tag tables.

#include "TreeDocument.h"
#include "tessel/FfdTags.h"

TEST(FnDocumentsDocTest, TheDocumentInTheTreeMatchesTheTables) {
  ExpectTreeDocument("fn-documents.md", tessel::ffd::FnDocumentsMarkdown());
}
