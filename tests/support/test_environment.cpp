/*
 * Prepares the process state tests rely on: the XML names, a temporary directory, and a working
 * directory that is put back afterwards.
 */
#include "support/test_environment.h"

#include "data/xml_names.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <wx/string.h>

void RegisterTestXMLNames() {
  if (GetXMLNameCount() >= 744) {
    return;
  }
  InitGenericXMLNames();
  // Adds only the ids still missing: with 10 names registered, the first one added is T11.
  for (int id = GetXMLNameCount() + 1; id <= 744; ++id) {
    AddXMLName(wxString::Format("T%d", id), id, 1);
  }
}

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nartest-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  m_path = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

TWorkingDirectory::TWorkingDirectory(const std::filesystem::path& path) : m_previous(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

TWorkingDirectory::~TWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(m_previous, ignored);
}
