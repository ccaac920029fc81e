#pragma once

#include "data/narravelle.h"

#include <cstdint>

// The game project: the data container with the 36 tables of an adventure
// game and their schemas. The XML names, the table descriptions and the field
// index are process-wide and shared by every instance; they describe one file
// version at a time. The first instance registers the names and builds the
// descriptions for the current version; later ones reuse them.
class TNarravelleGame : public TNarravelle {
 public:
  static constexpr int32_t kCurrentVersion = 154;

  TNarravelleGame();

  // Registers the XML names of ids 1 to 744 unless the registry holds them.
  static void InitXMLNames();

  // Builds every table description for reading a file of fileVersion into
  // the current version. Always true.
  bool SetupTableDescriptions(int32_t fileVersion) override;

  // Makes the container an empty project: a fresh game object with the start
  // values of a new game. Always true.
  bool InitNewProject();
};
