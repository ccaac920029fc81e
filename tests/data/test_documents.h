#pragma once

#include "test_container.h"

#include <cstdint>
#include <string>

// Documents of the test container for the reader tests: a container with
// what a load needs besides the test container's tables, and an example
// project of every value and link form. Saving and comparing containers is in
// support/container_documents.h.
namespace test_container {

// The Loadings table, which a start load reads alone.
constexpr int32_t kLoadingsTable = 21;
constexpr int32_t kLoadingsElement = 380;
constexpr int32_t kLoadingRecord = 381;
constexpr int32_t kLoadingFieldPicture = 382;     // path
constexpr int32_t kLoadingFieldOldCaption = 383;  // string, files before version 50 (projects and savegames)
constexpr int32_t kLoadingFieldRooms = 384;       // link list of rooms, projects and savegames
// A run-time table under the element id that older savegames call "TextsSave".
constexpr int32_t kTextsTable = 24;
constexpr int32_t kTextsElement = 532;
constexpr int32_t kTextRecord = 531;
constexpr int32_t kTextFieldItem = 392;   // the active-object field: link to an item
constexpr int32_t kTextFieldShown = 393;  // int
constexpr int32_t kReaderTableCount = 6;

class TReaderContainer : public TTestContainer {
 public:
  TReaderContainer();

  bool SetupTableDescriptions(int32_t fileVersion) override;
};

// Rooms, items owned through link lists and a single link, items owning
// items, plain links and link lists between rooms, an any-link, game values
// and a game link, loadings and notes; every value type, texts that need
// escaping and a list longer than any fixed item buffer.
void FillExampleProject(TTestContainer& container);

}  // namespace test_container
