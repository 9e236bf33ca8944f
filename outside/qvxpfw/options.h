// How a play is told how to play, declared once in kOptions (options.cc):
// each option has a command-line form for the launcher (--headless,
// --snapshots=10,60, --output=DIR) and an environment variable of the
// player framework's own (QVXPFW_HEADLESS=1, ...), since the launcher hands
// the framework only the document path. The same table gives qvxplayer
// --help and the options section of docs/running.md; the table of keys
// gives the keys' part of both.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qvxpfw {

struct Options {
  bool headless = false;
  std::vector<uint32_t> snapshot_times_ms;
  std::string output_folder = ".";
  // The WAV file the voices are written to instead of a sound device; empty: none.
  std::string audio_file;
  // Where a headless play ends instead of at the end of the recording.
  std::optional<uint32_t> until_ms;
  // The window's size in pixels; unset: the player's own.
  std::optional<std::pair<uint32_t, uint32_t>> window_size;
  static constexpr uint32_t kMinWindowSide = 200, kMaxWindowSide = 8192;

  // The file a snapshot at that play time is written to.
  static std::string SnapshotPath(const std::string& folder, uint32_t ms);
  // False with error set when an asked-for output cannot be written as
  // asked without harm: a snapshot after the end asked for, a WAV of the
  // play to the end asked for (or to the last snapshot) longer than the
  // format holds, an output folder that is something else, or an output
  // file (WAV, snapshot) that exists and is not a regular file or is the
  // recording itself (the same file, by device and inode).
  bool CheckOutputs(const std::string& recording, std::string* error) const;

  // One row of the table.
  struct Spec {
    const char* flag;        // "--headless"
    const char* value_name;  // "TIMES"; null for a switch
    const char* variable;    // "QVXPFW_HEADLESS"; null when only the launcher acts on it
    const char* help;
    bool (*parse)(const std::string& value, Options& o);  // null for --help and --version
    // What a value may be, said when one cannot be read; null with parse.
    const char* takes = nullptr;
  };
  static std::span<const Spec> Table();

  using Lookup = std::function<const char*(const char* name)>;
  // False with error set for a value it cannot read; unset variables keep
  // the defaults.
  static bool Parse(const Lookup& lookup, Options& out, std::string* error);
  static bool FromEnvironment(Options& out, std::string* error);

  // The launcher's command line: options first (up to "--"), then paths.
  struct CommandLine {
    bool help = false;     // --help or -h
    bool version = false;  // --version
    // (variable, value) for each option given, checked by its parser.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> paths;
  };
  // False with error set for an unknown option or a bad value.
  static bool ParseCommandLine(std::span<const std::string> args, CommandLine& out, std::string* error);

  // A key of the window and what it does.
  struct KeySpec {
    const char* keys;  // "Ctrl+P, Ctrl+S"
    const char* does;  // "print, save as PDF the shared document"
  };
  static std::span<const KeySpec> Keys();

  // "Usage: ...", each option with its help, then the window's keys, wrapped
  // to kHelpColumns.
  static constexpr size_t kHelpColumns = 80;
  static std::string Help(const std::string& program);
  // The options section of docs/running.md, as a Markdown table.
  static std::string DocsTable();
  // The keys' table of docs/running.md, in Markdown.
  static std::string KeysDocsTable();
};

// Why the sound of a play to end_ms does not fit in a WAV file ("" when it
// does).
std::string WavTooLong(uint32_t end_ms);
// Milliseconds as seconds with the decimals they need ("22369.621", "300").
std::string SecondsText(uint64_t ms);

}  // namespace qvxpfw
