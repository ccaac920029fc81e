#pragma once

#include "data/utilities.h"

#include <filesystem>
#include <string>

// Registers the XML names T1 to T744 as the game's start-up does; does nothing
// when they are registered already.
void RegisterTestXMLNames();

// A fresh directory for one test's files, removed with everything in it when
// the object goes.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Makes a directory the working directory while it lives (the player reads a
// game from its own directory); throws when the directory cannot be entered.
class TWorkingDirectory {
 public:
  explicit TWorkingDirectory(const std::filesystem::path& path);
  ~TWorkingDirectory();
  TWorkingDirectory(const TWorkingDirectory&) = delete;
  TWorkingDirectory& operator=(const TWorkingDirectory&) = delete;

 private:
  std::filesystem::path m_previous;
};
