/*
 * Turns settings given as text into an Options value, and prints the help and the documentation
 * tables from the same rows. Parse runs each row's parser on its variable and fills an Options
 * directly. ParseCommandLine uses the same parsers only to check values, and returns them as
 * variable and value pairs beside the paths. CheckOutputs is a separate step for a filled Options:
 * it needs the recording's path and looks at the disk without writing to it. Failures return false
 * with a text in error, which may be null.
 */
#include "outside/qvxpfw/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/audio/wav_format.h"

namespace qvxpfw {
namespace {

// The return value says whether the text was readable, and the setting goes to out: "no" returns
// true with out false. Empty text also reads as false, while other spellings, "Yes" included, are
// refused.
bool ParseBool(const std::string& v, bool& out) {
  if (v == "1" || v == "yes" || v == "true") return out = true, true;
  if (v.empty() || v == "0" || v == "no" || v == "false") return out = false, true;
  return false;
}

// Seconds with up to three decimals, to milliseconds.
bool ParseSeconds(const std::string& v, uint32_t& ms) {
  uint64_t whole = 0, frac = 0;
  size_t i = 0, digits = 0, decimals = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + static_cast<uint64_t>(v[i] - '0');
    // Checked at each digit, so a long run of digits cannot overflow whole. The largest text
    // accepted, 4000000.999, gives 4000000999 ms, which still fits in 32 bits.
    if (whole > 4000000) return false;  // about 46 days
  }
  if (i < v.size() && v[i] == '.') {
    for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
      if (++decimals > 3) return false;
      frac = frac * 10 + static_cast<uint64_t>(v[i] - '0');
    }
  }
  // Leftover characters (a sign, a space, a second point) refuse the text, as do an empty one and
  // a lone "."; "5." and ".5" pass.
  if (i != v.size() || (digits == 0 && decimals == 0)) return false;
  while (decimals++ < 3) frac *= 10;
  // For "1.5" frac was 5 after one decimal and has been padded to 500, giving 1500 ms.
  ms = static_cast<uint32_t>(whole * 1000 + frac);
  return true;
}

bool ParseTimes(const std::string& v, std::vector<uint32_t>& out) {
  out.clear();
  size_t start = 0;
  // With <= a trailing comma gets one more round: "1," has size 2, start becomes 2, and the empty
  // item is refused. Empty text fails the same way. Times keep their order and duplicates.
  while (start <= v.size()) {
    size_t comma = v.find(',', start);
    if (comma == std::string::npos) comma = v.size();
    std::string item = v.substr(start, comma - start);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    uint32_t ms = 0;
    if (!ParseSeconds(item, ms)) return false;
    out.push_back(ms);
    start = comma + 1;
  }
  return true;
}

// With an empty folder SnapshotPath would name a file in the root folder, such as
// /snapshot-1500ms.png, so it is refused.
bool ParseFolder(const std::string& v, Options& o) {
  if (v.empty()) return false;
  o.output_folder = v;
  return true;
}

// WIDTHxHEIGHT, each side within the bounds (a window too large to draw
// is refused rather than tried).
bool ParseWindowSize(const std::string& v, Options& o) {
  const size_t x = v.find('x');
  // Of 11 characters the x and the other side take at least two, which leaves a side at most 9
  // digits. Its value then fits in 32 bits and cannot wrap around into the allowed range.
  if (x == std::string::npos || x == 0 || x + 1 >= v.size() || v.size() > 11) return false;
  uint32_t side[2] = {0, 0};
  const std::string parts[2] = {v.substr(0, x), v.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    for (char c : parts[i]) {
      if (c < '0' || c > '9') return false;
      side[i] = side[i] * 10 + uint32_t(c - '0');
    }
    if (side[i] < Options::kMinWindowSide || side[i] > Options::kMaxWindowSide) return false;
  }
  o.window_size = std::pair{side[0], side[1]};
  return true;
}

// A row holds the flag, value name, variable, help, parser and the accepted values for error
// texts. No value name makes it a switch. Without a parser it works on the command line only,
// where ParseCommandLine takes it as a request for help unless it is --version. Row order is also
// the order of the help and of the checks in Parse.
constexpr Options::Spec kOptions[] = {
    {"--headless", nullptr, "QVXPFW_HEADLESS",
     "no window on screen: play as fast as the run loop allows (the clock jumps from timer to timer) "
     "and quit at the end",
     [](const std::string& v, Options& o) { return ParseBool(v, o.headless); }, "1, yes, true, 0, no or false"},
    {"--snapshots", "TIMES", "QVXPFW_SNAPSHOTS",
     "comma-separated play times in seconds (up to 3 decimals) at which the window is written as a PNG "
     "named by its time in milliseconds (snapshot-1500ms.png)",
     [](const std::string& v, Options& o) { return ParseTimes(v, o.snapshot_times_ms); },
     "play times in seconds, each with up to 3 decimals, separated by commas"},
    {"--output", "DIR", "QVXPFW_OUTPUT",
     "folder for the PNG files (created with mode 0700 when missing; default: the current folder)", ParseFolder,
     "the path of a folder"},
    {"--audio", "FILE", "QVXPFW_AUDIO",
     "write the meeting's sound to this WAV file (on the play timeline) instead of playing it on a sound device",
     [](const std::string& v, Options& o) { return !v.empty() && (o.audio_file = v, true); }, "the path of a file"},
    {"--until", "SECONDS", "QVXPFW_UNTIL",
     "end the play at this play time in seconds (up to 3 decimals) instead of at the end of the recording; "
     "in a window it pauses there",
     [](const std::string& v, Options& o) {
       // until_ms is assigned only after the text was read. An end of 0 is a set value, distinct
       // from no end at all.
       uint32_t ms = 0;
       return ParseSeconds(v, ms) && (o.until_ms = ms, true);
     },
     "a play time in seconds with up to 3 decimals"},
    {"--window", "WIDTHxHEIGHT", "QVXPFW_WINDOW",
     "the window's size in pixels, each side from 200 to 8192 (default 1280x800)", ParseWindowSize,
     "WIDTHxHEIGHT in pixels, each side from 200 to 8192"},
    {"--help", nullptr, nullptr, "print this help and exit (also -h)", nullptr},
    {"--version", nullptr, nullptr, "print the version and exit", nullptr},
};

// What each key does in the window, in the order the guide lists them.
constexpr Options::KeySpec kKeys[] = {
    {"Space", "pause, resume (at the end: play again from the start, as Home)"},
    {"Left, Right arrows",
     "jump back, forward 10 s (after the play ran to its end: and play; at an end reached paused it stays "
     "paused)"},
    {"Home, End",
     "jump to the start (after the play ran to its end: and play; at an end reached paused it stays paused), "
     "to the end"},
    {"Up, Down arrows", "volume up, down"},
    {"M", "mute, unmute"},
    {"F11, Escape", "full screen, back"},
    {"Ctrl+O", "open a recording"},
    {"Ctrl+P, Ctrl+S", "print, save as PDF the shared document"},
    {"Ctrl+W, Ctrl+Q", "close the window, quit"},
};

std::string Usage(const Options::Spec& s) {
  return std::string(s.flag) + (s.value_name != nullptr ? std::string("=") + s.value_name : "");
}

// Why value cannot be read, and what it may be.
std::string CannotRead(const std::string& what, const std::string& value, const Options::Spec& s) {
  // what is a variable name or "option --until", so a bad value reads: QVXPFW_UNTIL: cannot read
  // "abc" (it takes a play time in seconds with up to 3 decimals).
  std::string why = what + ": cannot read \"" + value + "\"";
  if (s.takes != nullptr) why += std::string(" (it takes ") + s.takes + ")";
  return why;
}

}  // namespace

std::span<const Options::Spec> Options::Table() { return kOptions; }

std::string Options::SnapshotPath(const std::string& folder, uint32_t ms) {
  return folder + "/snapshot-" + std::to_string(ms) + "ms.png";
}

// An empty result means the play fits, and an end exactly at the limit still does. The limit is
// computed for a default StreamFormat and holds for that format only.
std::string WavTooLong(uint32_t end_ms) {
  const uint64_t most = platform::audio::Pcm16WavMaxMs(platform::audio::StreamFormat{});
  if (end_ms <= most) return "";
  return "the play to " + SecondsText(end_ms) + " s would pass the 4 GiB a WAV file holds (its sound up to " +
         SecondsText(most) + " s)";
}

std::string SecondsText(uint64_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (const uint64_t rest = ms % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: 1050 ms leaves rest 50, "1050" becomes "050", then
    // "05", and the result is "1.05". As rest is not 0, a nonzero digit stops the trimming.
    std::string decimals = std::to_string(1000 + rest).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    text += "." + decimals;
  }
  return text;
}

bool Options::CheckOutputs(const std::string& recording, std::string* error) const {
  auto fail = [&](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  // A snapshot exactly at the end asked for is allowed.
  for (const uint32_t ms : snapshot_times_ms) {
    if (until_ms && ms > *until_ms) {
      return fail("the snapshot at " + std::to_string(ms) + " ms is after the end asked for (" +
                  std::to_string(*until_ms) + " ms)");
    }
  }
  // The sound of the play to the end asked for (or at least to the last
  // snapshot) must fit in the WAV: it is refused before the play, not cut.
  if (!audio_file.empty()) {
    // Without an end, snapshots at 1500 and 4000 ms make this 4000. With neither it stays 0 and no
    // length is refused here.
    uint32_t end = until_ms.value_or(0);
    if (!until_ms) {
      for (const uint32_t ms : snapshot_times_ms) end = std::max(end, ms);
    }
    if (std::string why = WavTooLong(end); !why.empty()) return fail("cannot write " + audio_file + ": " + why);
  }
  // stat follows links, so a recording opened through a link is known by the file behind it. If it
  // cannot be read, the comparison below is skipped.
  struct stat played {};
  const bool have_recording = stat(recording.c_str(), &played) == 0;
  // The output files are written beside themselves and renamed over what
  // is there: only a regular file that is not the recording may be replaced.
  auto check_file = [&](const std::string& path) {
    // lstat does not follow links, so a link counts as not regular and is refused. A path with
    // nothing there yet passes.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return true;
    if (!S_ISREG(st.st_mode)) return fail("cannot write " + path + ": it exists and is not a regular file");
    // Device and inode identify the file itself, which catches the recording under another
    // spelling of its path or a hard link.
    if (have_recording && st.st_dev == played.st_dev && st.st_ino == played.st_ino) {
      return fail("cannot write " + path + ": it is the recording being played");
    }
    return true;
  };
  if (!audio_file.empty() && !check_file(audio_file)) return false;
  // The output folder matters only for snapshots, so it is not looked at without them.
  if (snapshot_times_ms.empty()) return true;
  struct stat folder {};
  // A missing folder passes, and a link to a folder is accepted because stat follows it.
  if (stat(output_folder.c_str(), &folder) == 0 && !S_ISDIR(folder.st_mode)) {
    return fail("cannot write into " + output_folder + ": it is not a folder");
  }
  for (const uint32_t ms : snapshot_times_ms) {
    if (!check_file(SnapshotPath(output_folder, ms))) return false;
  }
  return true;
}

bool Options::Parse(const Lookup& lookup, Options& out, std::string* error) {
  // Filled apart from out, so a value that cannot be read leaves the caller's options untouched.
  Options o;
  for (const Spec& spec : kOptions) {
    if (spec.variable == nullptr || spec.parse == nullptr) continue;
    const char* value = lookup(spec.variable);
    // An unset variable keeps the default. One set to empty text still goes to its parser, which
    // reads it as false for headless and refuses it for the other options.
    if (value == nullptr) continue;
    if (!spec.parse(value, o)) {
      if (error != nullptr) *error = CannotRead(spec.variable, value, spec);
      return false;
    }
  }
  out = std::move(o);
  return true;
}

bool Options::FromEnvironment(Options& out, std::string* error) {
  return Parse([](const char* name) { return std::getenv(name); }, out, error);
}

bool Options::ParseCommandLine(std::span<const std::string> args, CommandLine& out, std::string* error) {
  auto fail = [&](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  CommandLine cl;
  bool options_end = false;
  for (const std::string& arg : args) {
    // A lone "-" and an empty argument count as paths, as does everything after "--", so a
    // recording whose name starts with a dash can be given.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      cl.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // Only the first = splits, so --audio=a=b.wav names the file a=b.wav.
    const size_t eq = arg.find('=');
    const std::string name = arg == "-h" ? std::string("--help") : arg.substr(0, eq);
    const Spec* spec = nullptr;
    for (const Spec& s : kOptions) {
      if (name == s.flag) spec = &s;
    }
    if (spec == nullptr) return fail("unknown option " + name);
    const bool has_value = eq != std::string::npos;
    // A value must be attached with =: "--audio out.wav" is refused as lacking one, and so is
    // --headless=1, since a switch takes none.
    if ((spec->value_name != nullptr) != has_value) {
      return fail(spec->value_name != nullptr ? "option " + name + " needs a value: " + Usage(*spec)
                                              : "option " + name + " takes no value");
    }
    // Parsing goes on after --help or --version, so a bad argument later in the line still fails
    // the call.
    if (spec->parse == nullptr) {
      (name == "--version" ? cl.version : cl.help) = true;
      continue;
    }
    // A switch is stored as "1", which ParseBool reads as true.
    const std::string value = has_value ? arg.substr(eq + 1) : "1";
    // Serves only to test the value and is then dropped. The text itself is kept under the
    // variable's name, in argument order, with repeated options kept as separate entries.
    Options check;
    if (!spec->parse(value, check)) return fail(CannotRead("option " + name, value, *spec));
    cl.settings.emplace_back(spec->variable, value);
  }
  out = std::move(cl);
  return true;
}

namespace {

// One entry of the help: its name, then its words from kColumn on, wrapped
// to the help's width.
void AddHelpEntry(std::string& s, const std::string& name, const std::string& help, const std::string& last_word) {
  constexpr size_t kColumn = 22;
  std::string line = "  " + name;
  // A name that reaches the column gets two spaces instead of padding: "  --window=WIDTHxHEIGHT"
  // is 23 characters, so its help starts a little further right.
  line += line.size() < kColumn ? std::string(kColumn - line.size(), ' ') : "  ";
  std::vector<std::string> words;
  for (size_t at = 0; at < help.size();) {
    const size_t end = std::min(help.find(' ', at), help.size());
    if (end > at) words.push_back(help.substr(at, end - at));
    at = end + 1;
  }
  // Added whole, though it may contain a space, so that wrapping cannot split it.
  if (!last_word.empty()) words.push_back(last_word);
  bool first = true;  // of the words on this line
  for (const std::string& word : words) {
    // The 1 is the space before the word. A word too long for any line still goes on one by
    // itself, because the first word of a line is never wrapped.
    if (!first && line.size() + 1 + word.size() > Options::kHelpColumns) {
      s += line + "\n";
      line = std::string(kColumn, ' ');
      first = true;
    }
    line += (first ? "" : " ") + word;
    first = false;
  }
  s += line + "\n";
}

}  // namespace

std::span<const Options::KeySpec> Options::Keys() { return kKeys; }

std::string Options::Help(const std::string& program) {
  std::string s = "Usage: " + program + " [OPTION]... RECORDING...\n" + "Plays recorded meetings.\n\n";
  for (const Spec& spec : kOptions) {
    // The variable stays whole on one line.
    const std::string variable =
        spec.variable == nullptr
            ? ""
            : std::string("(or ") + spec.variable + "=" + (spec.value_name != nullptr ? spec.value_name : "1") + ")";
    AddHelpEntry(s, Usage(spec), spec.help, variable);
  }
  s += "\nKeys in the window:\n";
  for (const KeySpec& key : kKeys) AddHelpEntry(s, key.keys, key.does, "");
  return s;
}

// Builds a Markdown table. A switch's variable is shown with the value that turns it on, as in
// QVXPFW_HEADLESS=1, and a row without a variable leaves that cell empty. Help texts go in
// unescaped, so a vertical bar in one would start a new cell.
std::string Options::DocsTable() {
  std::string s = "| option | variable | meaning |\n|---|---|---|\n";
  for (const Spec& spec : kOptions) {
    s += "| `" + Usage(spec) + "` | ";
    if (spec.variable != nullptr) {
      s += std::string("`") + spec.variable + "=" + (spec.value_name != nullptr ? spec.value_name : "1") + "`";
    }
    s += std::string(" | ") + spec.help + " |\n";
  }
  return s;
}

// Key names and descriptions are likewise inserted as they stand, in the order of kKeys.
std::string Options::KeysDocsTable() {
  std::string s = "| key | does |\n|---|---|\n";
  for (const KeySpec& key : kKeys) s += std::string("| ") + key.keys + " | " + key.does + " |\n";
  return s;
}

}  // namespace qvxpfw
