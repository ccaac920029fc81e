// LeakSanitizer's built-in suppressions, linked into every fuzz target so that
// a plain run needs no LSAN_OPTIONS: leaks inside third-party libraries that
// the targets cannot free. The model importer library leaves blocks behind
// when it gives up on a damaged file.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp\n"; }
