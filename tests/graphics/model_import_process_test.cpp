/*
 * Compares models imported through a child process with the same model imported in the calling
 * process, and checks that a failing child costs no more than its own import. Scenes are compared
 * as the strings SceneStream makes of them. The failure cases put a hook into the child and set
 * limits, then match the one warning the parent logs. Hook and limits are global state that
 * outlasts an import, so they have to be reset before a normal import can follow.
 */
#include "graphics/model_import_process.h"

#include "common/gltf_writer.h"
#include "graphics/model_scene.h"
#include "graphics/model_scene_stream.h"
#include "model_scene_builder.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty string, so callers have to check for that.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A glTF file whose joint accessor has an unknown type: the system's
// importer reads through a null pointer and crashes.
const std::string kCrashingModel = std::string(NAR_TEST_DATA_DIR) + "/model_importer_crash.gltf";

class ModelImportProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TGltfModel cube;
    cube.boxes.emplace_back();
    // Skeleton and animation put bones and an animation into the scene, so the comparison covers
    // those parts of the stream too.
    cube.skeleton = true;
    cube.animation = true;
    m_cubeText = WriteGltf(cube);
    m_cube = m_dir.File("cube.gltf");
    // The temporary stream closes at the end of this statement, so the file is complete before an
    // import reads it.
    std::ofstream(m_cube, std::ios::binary) << m_cubeText;
  }
  void TearDown() override {
    // Reset here because a failed ASSERT leaves the test body early and would skip a reset at its
    // end.
    SetModelImportChildHookForTests(nullptr);
    SetModelImportLimitsForTests(nullptr);
  }

  TTempDir m_dir;
  std::string m_cube;
  std::string m_cubeText;
};

}  // namespace

TEST_F(ModelImportProcessTest, SceneComesBackAsTheImporterMadeIt) {
  const TScenePtr here(ImportModelFileInProcess(m_cube));
  ASSERT_NE(here, nullptr);
  const std::string expected = SceneStream(*here);
  // These two checks keep the comparison meaningful: without bones and an animation, equal streams
  // would say nothing about them.
  ASSERT_EQ(here->mNumAnimations, 1u);
  ASSERT_GT(here->mMeshes[0]->mNumBones, 0u);

  TLogCapture log;
  const TScenePtr fromFile(ImportModelFile(m_cube));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(SceneStream(*fromFile), expected);
  const TScenePtr fromMemory(ImportModelMemory(m_cubeText.data(), m_cubeText.size(), "gltf"));
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(SceneStream(*fromMemory), expected);
  EXPECT_TRUE(log.Warnings().empty()) << testing::PrintToString(log.Warnings());
}

TEST_F(ModelImportProcessTest, ModelThatCrashesTheImporterFailsOnlyItsImport) {
  const std::string crashing = ReadFile(kCrashingModel);
  ASSERT_FALSE(crashing.empty());
  TLogCapture log;
  EXPECT_EQ(ImportModelFile(kCrashingModel), nullptr);
  EXPECT_EQ(ImportModelMemory(crashing.data(), crashing.size(), "gltf"), nullptr);
  const std::string crashed = " crashed (signal 11, " + std::string(strsignal(SIGSEGV)) + ").";
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"The import of model \"" + kCrashingModel + "\"" + crashed,
                                                      "The import of model \"(memory).gltf\"" + crashed}));
  // The process goes on importing.
  EXPECT_NE(TScenePtr(ImportModelFile(m_cube)), nullptr);
}

TEST_F(ModelImportProcessTest, EveryWayTheChildFailsGivesNoSceneAndSaysWhy) {
  struct TCase {
    const char* what;
    void (*hook)(int pipe);
    TModelImportLimits limits;
    // The warning after "The import of model "<name>" " ("The imported
    // scene ..." for a damaged stream).
    const char* warning;
  };
  // The limits are the time in milliseconds, then the memory in bytes. The hang case allows 0 ms,
  // so the test need not wait for its pause() to be stopped.
  const TCase cases[] = {
      {"a fault", [](int) { std::raise(SIGSEGV); }, {}, "crashed (signal 11, Segmentation fault)."},
      {"an abort", [](int) { std::abort(); }, {}, "crashed (signal 6, Aborted)."},
      {"an exit of its own", [](int) { _exit(7); }, {}, "failed (exit code 7)."},
      {"a hang past the time limit", [](int) { pause(); }, {0, 0}, "took longer than 0 ms and was stopped."},
      {"a damaged stream",
       [](int pipe) {
         (void)!write(pipe, "NMS1", 4);
         // The exit code is 0, so the failure can be found just from the stream, which ends after
         // four bytes.
         _exit(0);
       },
       {},
       "damaged: it ends early."},
      // Without the limit the mapping succeeds (nothing is touched) and the
      // cube comes back.
      {"more memory than allowed",
       [](int) {
         // The mapping asks for 1 GiB where the limit below allows 256 MiB. The abort turns the
         // refusal into a signal the parent can report.
         if (mmap(nullptr, size_t(1) << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED) {
           std::abort();
         }
       },
       {20000, uint64_t(256) << 20},
       "crashed (signal 6, Aborted)."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetModelImportChildHookForTests(c.hook);
    SetModelImportLimitsForTests(&c.limits);
    TLogCapture log;
    EXPECT_EQ(TScenePtr(ImportModelFile(m_cube)), nullptr);
    const std::vector<std::string> warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    const std::string prefix = "The import of model \"" + m_cube + "\" ";
    // With position 0, rfind matches at the start alone, so this is a prefix test.
    if (std::string(c.warning).rfind("damaged", 0) == 0) {
      EXPECT_EQ(warnings[0], "The imported scene of model \"" + m_cube + "\" is " + c.warning);
    } else {
      EXPECT_EQ(warnings[0], prefix + c.warning);
    }
  }
  // An importer that finds no scene is no failure of the process.
  SetModelImportChildHookForTests(nullptr);
  SetModelImportLimitsForTests(nullptr);
  std::ofstream(m_cube, std::ios::binary) << "not a model";
  TLogCapture log;
  EXPECT_EQ(TScenePtr(ImportModelFile(m_cube)), nullptr);
  EXPECT_TRUE(log.Warnings().empty()) << testing::PrintToString(log.Warnings());
}
