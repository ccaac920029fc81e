// The version text, build date and build numbers of this build.
#pragma once

// The version text, build date, build number and build counter of this build,
// set once by the build system. The log's version line and the crash report
// both show them.
extern const char kBuildVersionText[];
extern const char kBuildDate[];
extern const int kBuildNumber;
extern const int kBuildCounter;
