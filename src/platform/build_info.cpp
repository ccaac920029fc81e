// The version values of this build, as the build system defines them.
#include "platform/build_info.h"

// The build system defines these for this file alone, so a new build date
// recompiles nothing else.
#ifndef NAR_VERSION_TEXT
#define NAR_VERSION_TEXT "0.0"
#endif
#ifndef NAR_BUILD_DATE
#define NAR_BUILD_DATE "unknown"
#endif
#ifndef NAR_BUILD_NUMBER
#define NAR_BUILD_NUMBER 0
#endif
#ifndef NAR_BUILD_COUNTER
#define NAR_BUILD_COUNTER 0
#endif

const char kBuildVersionText[] = NAR_VERSION_TEXT;
const char kBuildDate[] = NAR_BUILD_DATE;
const int kBuildNumber = NAR_BUILD_NUMBER;
const int kBuildCounter = NAR_BUILD_COUNTER;
