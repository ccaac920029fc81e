// nartool: a developer's tool for composed containers. It lists a container's
// directory, extracts an entry's stored bytes, and builds a container from
// files with per-file flags, for test fixtures and for packing a game. The
// password comes from --password or the NAR_PASSWORD environment variable and
// is never printed.
#include "common/tool_usage.h"
#include "data/composed_file.h"
#include "data/file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

namespace {

const char kUsage[] =
    "usage:\n"
    "  nartool list CONTAINER [-p PASSWORD]\n"
    "  nartool extract CONTAINER INDEX OUTPUT [-p PASSWORD]\n"
    "  nartool build CONTAINER [-p PASSWORD] [-k KIND] [-i INDEX] [-f FLAGS] FILE... [-f FLAGS] FILE...\n"
    "\n"
    "  -p, --password  container password; default: the NAR_PASSWORD environment variable\n"
    "  -k, --kind      q, s, c, i, o or g (default g); q writes CONTAINER with the extension nar,\n"
    "                  s, c and i qs, qc and qi (with the index in three digits when it is 0 or more),\n"
    "                  o qo, g keeps the name as given\n"
    "  -i, --index     container index, -1 (default) for the only container of its kind\n"
    "  -f, --flags     entry flags for the files that follow (default 0): 0x01 zlib, 0x02 scrambled,\n"
    "                  0x04 first 300 bytes scrambled, 0x08 PNG size scrambled, 0x10 zlib chunks\n"
    "  -h, --help      print this help\n"
    "\n"
    "list prints index, offset, stored size, original size and flags of every entry and marks\n"
    "entries that reach past the end of the file (then the exit code is 1);\n"
    "extract copies an entry's bytes as stored; build prints each entry's path code.\n";

// A whole decimal or 0x-hexadecimal number within [low, high].
bool ParseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty()) {
    return false;
  }
  // strtol reports overflow only through errno and leaves it alone on success, so an older error
  // would otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  // Base 0 takes the base from the prefix: 31 and 0x1f both give 31, and a leading zero means
  // octal, so 010 gives 8.
  long number = std::strtol(text.c_str(), &end, 0);
  // The end pointer settles two cases at once: "12x" stops at the x, and a text without digits
  // stops at its own start. On refusal value keeps what it had.
  if (errno != 0 || *end != '\0' || number < low || number > high) {
    return false;
  }
  value = number;
  return true;
}

wxFileName PathArgument(const std::string& text) { return wxFileName(wxString(text.c_str(), *wxConvFileName)); }

// The first positional argument is the container. When building, the files also stay in
// positional, so files holds one entry less than positional.
struct TOptions {
  std::vector<std::string> positional;
  wxString password;
  int kind = kContainerSavegame;
  int index = -1;
  // Files to build from, each with the flags given before it.
  std::vector<std::pair<std::string, uint32_t>> files;
};

// Reads argv[1] without a test, so the caller must have made sure of a command. Options may stand
// before, between or after the other arguments.
TCommandLine ParseOptions(int argc, char** argv, TOptions& options) {
  // Read before the arguments, so that a password option replaces it.
  if (const char* fromEnvironment = std::getenv("NAR_PASSWORD")) {
    options.password = wxString::FromUTF8(fromEnvironment);
  }
  bool building = std::string(argv[1]) == "build";
  uint32_t flags = 0;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (IsHelpOption(arg)) {
      return TCommandLine::kHelp;
    }
    // These options take the next argument whatever it looks like: "-p -h" sets the password to
    // "-h" and does not ask for help.
    bool takesValue = arg == "-p" || arg == "--password" || arg == "-k" || arg == "--kind" || arg == "-i" ||
                      arg == "--index" || arg == "-f" || arg == "--flags";
    if (!takesValue) {
      if (LooksLikeOption(arg)) {
        std::fprintf(stderr, "nartool: unknown option %s\n", arg.c_str());
        return TCommandLine::kRefused;
      }
      // Building, every argument after the container is a file with the
      // flags given before it.
      if (building && !options.positional.empty()) {
        // The flags are copied as they stand now. "build out -f 2 a -f 0 b" gives a the flags 2
        // and b the flags 0, and out, a and b all become positional.
        options.files.emplace_back(arg, flags);
      }
      options.positional.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "nartool: %s needs a value\n", arg.c_str());
      return TCommandLine::kRefused;
    }
    std::string value = argv[++i];
    long number = 0;
    if (arg == "-p" || arg == "--password") {
      options.password = wxString::FromUTF8(value.c_str());
    } else if (arg == "-k" || arg == "--kind") {
      // Only a single letter is looked up; a longer or empty value becomes -1 and is refused with
      // the unknown kinds. Video containers are refused as well, though they have a kind of their
      // own.
      options.kind = value.size() == 1 ? GetContainerKind(value[0]) : -1;
      if (options.kind < 0 || options.kind == kContainerVideo) {
        std::fprintf(stderr, "nartool: unknown container kind %s\n", value.c_str());
        return TCommandLine::kRefused;
      }
    } else if (arg == "-i" || arg == "--index") {
      if (!ParseNumber(value, -1, 999, number)) {
        std::fprintf(stderr, "nartool: container index must be -1 to 999\n");
        return TCommandLine::kRefused;
      }
      options.index = int(number);
    } else {
      if (!ParseNumber(value, 0, kEntryFlagMask, number)) {
        std::fprintf(stderr, "nartool: flags must be 0 to 0x1f\n");
        return TCommandLine::kRefused;
      }
      // A new value replaces the former flags and is not combined with them, so two flags for one
      // file need one number: 0x01 and 0x02 together are 0x03.
      flags = uint32_t(number);
    }
  }
  return TCommandLine::kRun;
}

// Returns 2 for wrong arguments and 1 when the container does not open or an entry is cut short.
// Of the options only the password matters here.
int List(const TOptions& options) {
  if (options.positional.size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  TComposedFile container;
  if (!container.Open(PathArgument(options.positional[0]), options.password, -1)) {
    return 1;
  }
  std::printf("%5s %12s %10s %10s %5s\n", "index", "offset", "stored", "original", "flags");
  int truncated = 0;
  for (int i = 0; i < container.GetEntryCount(); ++i) {
    const TComposedFileEntry* entry = container.GetEntry(i);
    std::printf("%5d %12llu %10u %10u  0x%02x", i, static_cast<unsigned long long>(entry->offset), entry->storedSize,
                entry->originalSize, entry->flags);
    // The note goes on the entry's own line, before the line break. The listing goes on after a
    // cut entry, so that one run shows them all.
    if (const uint64_t missing = container.GetMissingBytes(i); missing > 0) {
      std::printf("  truncated: %llu bytes missing", static_cast<unsigned long long>(missing));
      ++truncated;
    }
    std::printf("\n");
  }
  if (truncated > 0) {
    std::fprintf(stderr, "nartool: %d entries reach past the end of the file\n", truncated);
    return 1;
  }
  return 0;
}

// The index is tested twice: against the format's limit before the container is opened, and
// against the real number of entries afterwards.
int Extract(const TOptions& options) {
  long index = 0;
  if (options.positional.size() != 3 || !ParseNumber(options.positional[1], 0, kMaxContainerEntries - 1, index)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  TComposedFile container;
  if (!container.Open(PathArgument(options.positional[0]), options.password, -1)) {
    return 1;
  }
  if (index >= container.GetEntryCount()) {
    std::fprintf(stderr, "nartool: the container has no entry %ld\n", index);
    return 1;
  }
  TFile entry;
  if (!container.OpenEntry(entry, wxFileName(), int(index))) {
    return 1;  // the cause is logged
  }
  return entry.ExtractTo(PathArgument(options.positional[2])) ? 0 : 1;
}

// The only command that uses the kind, the index and the flags. At least one file is required, so
// an empty container is refused as wrong usage.
int Build(const TOptions& options) {
  if (options.positional.size() < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  TComposedFile container;
  container.Init(options.index, options.kind, true);
  for (const auto& [file, flags] : options.files) {
    wxFileName pathCode;
    if (!container.AddFile(PathArgument(file), pathCode, flags, false)) {
      return 1;
    }
    // The entry just added is the last one, so its index is the count less one.
    std::printf("%5d %s\n", container.GetEntryCount() - 1, static_cast<const char*>(pathCode.GetFullName().utf8_str()));
  }
  // Reached only when every file was added; a file that fails ends the command before Write.
  return container.Write(PathArgument(options.positional[0]), options.password) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer initializer;
  if (!initializer.IsOk()) {
    std::fprintf(stderr, "nartool: wxWidgets could not be initialised\n");
    return 1;
  }
  wxLog::DisableTimestamp();
  // Both the next lines and ParseOptions read argv[1], so this test has to come first.
  if (argc < 2) {
    return ShowUsage(TCommandLine::kRefused, kUsage);
  }
  std::string command = argv[1];
  if (IsHelpOption(command)) {
    return ShowUsage(TCommandLine::kHelp, kUsage);
  }
  TOptions options;
  // The options are parsed before the command's name is judged, so a bad option is reported even
  // for an unknown command.
  if (const TCommandLine outcome = ParseOptions(argc, argv, options); outcome != TCommandLine::kRun) {
    return ShowUsage(outcome, kUsage);
  }
  if (command == "list") {
    return List(options);
  }
  if (command == "extract") {
    return Extract(options);
  }
  if (command == "build") {
    return Build(options);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
