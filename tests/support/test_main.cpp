// Process-wide test main: wxWidgets base, the XML names ids 1 to 744, and the
// table-preparation switch on, as the player's start-up leaves them.
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxInitializer initializer;
  if (!initializer.IsOk()) {
    fprintf(stderr, "wxWidgets could not be initialised\n");
    return 1;
  }
  RegisterTestXMLNames();
  SetPrepareTables(true);
  return RUN_ALL_TESTS();
}
