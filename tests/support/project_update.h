// The version-update tests' fixture: old project documents loaded as the tests and as the player do, and fuzz seeds.
#pragma once

#include "support/test_environment.h"

#include <string>

#include <gtest/gtest.h>

class TNarravelleGame;

// Writes a fixture document into the directory that NAR_FUZZ_SEED_DIR
// names, as two seeds of the project-update fuzz target: one per load byte
// (see fuzz/README.md). Nothing without the variable.
void WriteFuzzSeed(const std::string& name, const std::string& document);

// A test that loads hand-made old project documents, written as "old.ned" in
// a temporary directory that is the working directory while it runs.
class TProjectUpdateTest : public testing::Test {
 protected:
  // Loads the document in one go, as the tests and tools do.
  bool LoadFull(TNarravelleGame& game, const std::string& document);
  // Loads the document as the player does: the start load, then the rest.
  bool LoadAsThePlayer(TNarravelleGame& game, const std::string& document);

  TTempDir m_dir;
  TWorkingDirectory m_inDirectory{m_dir.Path()};
};
