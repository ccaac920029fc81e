#pragma once

#include <string>
#include <vector>

// What a program run by a test printed and how it ended.
struct TProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs the program with the arguments (no shell in between) and collects
// its standard output and standard error apart.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);
