// The version-update tests' fixture: old project documents loaded as the tests and as the player do, and fuzz seeds.
#include "support/project_update.h"

#include "data/narravelle.h"
#include "schema/narravelle_game.h"
#include "support/container_documents.h"

#include <cstdlib>
#include <fstream>

#include <wx/filename.h>

void WriteFuzzSeed(const std::string& name, const std::string& document) {
  const char* directory = std::getenv("NAR_FUZZ_SEED_DIR");
  if (directory == nullptr) {
    return;
  }
  // The load byte leads the file. For the name "a", byte 0 goes into a_full and byte 1 into
  // a_player, each followed by the same document.
  for (const char load : {'\0', '\1'}) {
    std::ofstream(std::string(directory) + "/" + name + (load == 0 ? "_full" : "_player"), std::ios::binary)
        << load << document;
  }
}

bool TProjectUpdateTest::LoadFull(TNarravelleGame& game, const std::string& document) {
  // The file is written through m_dir but opened by its bare name, which works because
  // m_inDirectory has made that directory the current one.
  WriteDocument(m_dir.File("old.ned"), document);
  return game.LoadProject(wxFileName("old.ned"), "", kLoadFull, false, nullptr, nullptr);
}

bool TProjectUpdateTest::LoadAsThePlayer(TNarravelleGame& game, const std::string& document) {
  WriteDocument(m_dir.File("old.ned"), document);
  // The rest is loaded only after the quick pass has succeeded, into the same game and from the
  // same file.
  return game.Load(wxFileName("old.ned"), "", false, kLoadQuick, nullptr, nullptr, nullptr) &&
         game.LoadProject(wxFileName("old.ned"), "", kLoadRest, false, nullptr, nullptr);
}
