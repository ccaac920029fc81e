// The inspection tool run as its users run it: its command line, and games
// that lack what most games have.
#include "data/narravelle_object.h"
#include "project_files.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/container_documents.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(NarInspect, AnswersHelpAndRefusesUnknownOptions) {
  struct TCase {
    std::vector<std::string> args;
    int exitCode;
    bool usageOnStdout;
  };
  // Help is answered with exit code 0 even when it follows a game's name. Exactly one game is
  // accepted, so no name and two names are both refused with 2.
  const TCase cases[] = {
      {{"-h"}, 0, true},
      {{"--help"}, 0, true},
      {{"game.ned", "--help"}, 0, true},
      {{"--bogus", "game.ned"}, 2, false},
      {{}, 2, false},
      {{"one.ned", "two.ned"}, 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    const TProgramRun run = RunProgram(NARINSPECT_PATH, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Usage that was asked for belongs on standard output, and usage after a mistake on standard
    // error. The other stream must stay empty.
    const std::string& usage = c.usageOnStdout ? run.out : run.err;
    EXPECT_NE(usage.find("usage: narinspect GAME"), std::string::npos) << usage;
    EXPECT_EQ((c.usageOnStdout ? run.err : run.out), "");
  }
  const TProgramRun run = RunProgram(NARINSPECT_PATH, {"--bogus", "game.ned"});
  // Searching backwards from position 0 can match only at the start, so the message has to come
  // before the usage text.
  EXPECT_EQ(run.err.rfind("narinspect: unknown option --bogus\n", 0), 0u) << run.err;
}

TEST(NarInspect, GameWithoutLanguagesIsListedWithoutOne) {
  TTempDir dir;
  TNarravelleGame game;
  BuildExampleProject(game);
  TObjectList languages;
  game.GetObjects(kTableLanguages, languages, false);
  ASSERT_FALSE(languages.empty());
  // The records are gathered in a list of their own first, so that nothing is deleted while the
  // game's list is being walked.
  std::vector<TNarravelleObject> doomed;
  for (const auto& language : languages) {
    doomed.emplace_back(*language);
  }
  for (const TNarravelleObject& language : doomed) {
    ASSERT_TRUE(game.DeleteObject(language));
  }
  ASSERT_EQ(game.GetObjectCount(kTableLanguages), 0);
  WriteDocument(dir.File("speechless.ned"), SaveDocument(game, false));

  const TProgramRun run = RunProgram(NARINSPECT_PATH, {dir.File("speechless.ned")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The missing language is a warning and no failure: the exit code is 0 and the listings still
  // follow.
  EXPECT_EQ(run.err, "warning: The game has no language.\n");
  EXPECT_NE(run.out.find("Records per table:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Scene: \"Hall\""), std::string::npos) << run.out;
}
