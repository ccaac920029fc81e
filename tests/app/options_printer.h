#pragma once

#include <ostream>

#include "app/startup_options.h"

// Lets a failed comparison of two option records show their values.
void PrintTo(const StartupOptions& o, std::ostream* out);
