/*
 * Runs one child process to its end with both outputs sent to temporary files, and reads the files
 * back only after the wait.
 */
#include "support/run_program.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string ReadAll(FILE* file) {
  std::string text;
  // The child writes through a duplicated descriptor that shares this file's offset, so after the
  // run the offset is behind the output.
  std::rewind(file);
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
    text.append(chunk, got);
  }
  return text;
}

}  // namespace

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  TProgramRun run;
  // Files, not pipes: a program that fills one pipe while the other is
  // being read cannot stall the test.
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) {
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
    return run;
  }
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    // These pointers lead into the strings of words, which must not change or go away before the
    // spawn.
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(err), STDERR_FILENO);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so program must be a path to the file.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // A child killed by a signal keeps the exit code -1, but its output is still collected below.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      run.exitCode = WEXITSTATUS(status);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}
