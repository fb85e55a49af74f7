// docs/kkt-commands.md is the documentation made from the command table.

#include "tessel/CommandDoc.h"

#include "TreeDocument.h"

TEST(CommandDocTest, TheDocumentInTheTreeMatchesTheTable) {
  ExpectTreeDocument("kkt-commands.md", tessel::CommandTableMarkdown());
}
