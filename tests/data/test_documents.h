#pragma once

#include <cstdint>
#include <string>

#include "test_container.h"

// Documents of the test container for the reader tests: a container with
// what a load needs besides the test container's tables, an example project
// of every value and link form, saving to text and a deep comparison of two
// containers.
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

// The document Save writes for the container.
std::string SaveDocument(TNarravelle& container, bool savegame);
// Writes text to a new file and returns its path.
std::string WriteDocument(const std::string& path, const std::string& text);

// Every object that a document of the kind holds is in actual with the same
// id, name, sort index, parent and parent field, and the same values of the
// fields such a document holds; game values, root values, stored marks and
// the link records agree.
void ExpectSameContents(const TNarravelle& expected, const TNarravelle& actual, bool savegame);
// The link records are exactly one per plain link with a target, found by
// scanning every link of every object.
void ExpectLinkRecordsMatchLinks(const TNarravelle& container);

}  // namespace test_container
