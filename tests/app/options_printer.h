#pragma once

#include "app/startup_options.h"

#include <ostream>

// Lets a failed comparison of two option records show their values.
void PrintTo(const StartupOptions& o, std::ostream* out);
