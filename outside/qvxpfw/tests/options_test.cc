/*
 * Exercises how the player's settings are read, checked and described. A lookup function stands in
 * for the process environment, so each case supplies its own variables and none leak between
 * tests. Command-line arguments are turned into variable and value pairs, which the variable
 * parser then reads back; one test follows that whole path. The output check works on a filled-in
 * Options and on real files in a temporary folder. The remaining tests hold the help text and the
 * running guide to the option and key tables, so a change to a table shows up here.
 */
#include "outside/qvxpfw/options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qvxpfw {
namespace {

// The returned lookup owns its map, and the pointers it hands out point into that map, so they
// last only as long as the lookup itself. A missing name gives null while a name set to "" gives
// an empty string; the parser has to tell these apart, since an unset output folder takes the
// default but an empty one is refused.
Options::Lookup Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(Options, DefaultsWithoutVariables) {
  Options o;
  std::string error;
  ASSERT_TRUE(Options::Parse(Env({}), o, &error));
  EXPECT_FALSE(o.headless);
  EXPECT_TRUE(o.snapshot_times_ms.empty());
  EXPECT_EQ(o.output_folder, ".");
  EXPECT_TRUE(o.audio_file.empty());
}

TEST(Options, ReadsEveryVariable) {
  Options o;
  std::string error;
  ASSERT_TRUE(Options::Parse(
      Env({{"QVXPFW_HEADLESS", "1"}, {"QVXPFW_SNAPSHOTS", "10, 60,1.5,0.25"}, {"QVXPFW_OUTPUT", "/tmp/x"},
           {"QVXPFW_AUDIO", "/tmp/x/meeting.wav"}}),
      o, &error))
      << error;
  EXPECT_TRUE(o.headless);
  // Seconds become milliseconds, so 1.5 gives 1500 and 0.25 gives 250. The times stay in the order
  // typed, not sorted, and the space after a comma is accepted.
  EXPECT_EQ(o.snapshot_times_ms, (std::vector<uint32_t>{10000, 60000, 1500, 250}));
  EXPECT_EQ(o.output_folder, "/tmp/x");
  EXPECT_EQ(o.audio_file, "/tmp/x/meeting.wav");
}

TEST(Options, UntilIsAPlayTimeInSeconds) {
  Options o;
  std::string error;
  ASSERT_TRUE(Options::Parse(Env({{"QVXPFW_UNTIL", "12.5"}}), o, &error)) << error;
  EXPECT_EQ(o.until_ms, 12500u);
  // The same Options is parsed again on purpose: a run without the variable must clear the 12500
  // left by the first one.
  ASSERT_TRUE(Options::Parse(Env({}), o, &error));
  EXPECT_FALSE(o.until_ms.has_value());
  EXPECT_FALSE(Options::Parse(Env({{"QVXPFW_UNTIL", "soon"}}), o, &error));
}

TEST(Options, TheWindowSizeIsTwoSidesWithinBounds) {
  Options o;
  std::string error;
  ASSERT_TRUE(Options::Parse(Env({{"QVXPFW_WINDOW", "3000x920"}}), o, &error)) << error;
  EXPECT_EQ(o.window_size, (std::pair<uint32_t, uint32_t>{3000, 920}));
  // Besides missing sides and sides out of bounds (92, 9000), the list has a sign, a third side,
  // an exponent and a number too large for 32 bits. None of them may be read in part.
  for (const char* bad : {"3000", "x920", "3000x", "3000x92", "9000x900", "-300x900", "300x900x2", "3e3x900",
                          "99999999999x900"}) {
    // A fresh object for each value, so a size found in it could only have come from the refused
    // parse.
    Options b;
    EXPECT_FALSE(Options::Parse(Env({{"QVXPFW_WINDOW", bad}}), b, &error)) << bad;
    EXPECT_FALSE(b.window_size.has_value()) << bad;
  }
}

// Outputs are renamed over what is at their paths: only a regular file
// other than the recording may be there.
TEST(Options, OutputsThatMustNotBeReplacedAreRefused) {
  // mkdtemp writes the generated name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/qvxpfw-options-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string rec = dir + "/in.qvxrec";
  std::ofstream(rec) << "QVXR";
  std::ofstream(dir + "/old.wav") << "old";
  // A hard link is the recording itself under a second name. Comparing paths would miss it, yet
  // the case below expects it to be recognised as the recording.
  ASSERT_EQ(link(rec.c_str(), (dir + "/linked.wav").c_str()), 0);
  // This leads to the recording too, but is expected to be refused as not a regular file: the link
  // itself is judged, not its target.
  ASSERT_EQ(symlink(rec.c_str(), (dir + "/symlink.wav").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.wav").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder.wav");
  std::filesystem::create_directory(dir + "/shots");
  // A folder sits where the 1000 ms snapshot would go. The case asks for 500 and 1000, so the
  // check must go past the first, free name.
  std::filesystem::create_directory(dir + "/shots/snapshot-1000ms.png");
  struct Case {
    std::string audio, output;
    std::vector<uint32_t> shots;
    std::optional<uint32_t> until;
    const char* refused;  // null: fine
  } cases[] = {
      {dir + "/new.wav", "", {}, {}, nullptr},
      {dir + "/old.wav", "", {}, {}, nullptr},
      {rec, "", {}, {}, "it is the recording being played"},
      {dir + "/linked.wav", "", {}, {}, "it is the recording being played"},
      {dir + "/symlink.wav", "", {}, {}, "not a regular file"},
      {dir + "/fifo.wav", "", {}, {}, "not a regular file"},
      {"/dev/null", "", {}, {}, "not a regular file"},
      {dir + "/folder.wav", "", {}, {}, "not a regular file"},
      {"", dir + "/new", {1000}, {}, nullptr},
      {"", rec, {1000}, {}, "is not a folder"},
      {"", dir + "/shots", {500, 1000}, {}, "snapshot-1000ms.png: it exists and is not a regular file"},
      {"", dir, {1000, 3000}, 2000, "after the end asked for"},
      {"", dir, {2000}, 2000, nullptr},
      // A RIFF file's sizes are 32-bit: 2^32 - 1 - 36 bytes of 48 kHz
      // stereo 16-bit sound are 1073741814 frames, 22369.621125 s.
      {dir + "/long.wav", "", {}, 22369621, nullptr},
      {dir + "/long.wav", "", {}, 22369622,
       "long.wav: the play to 22369.622 s would pass the 4 GiB a WAV file holds (its sound up to 22369.621 s)"},
      // Milliseconds typed where the option takes seconds.
      {dir + "/long.wav", dir, {286500000, 291000000}, {}, "the play to 291000 s would pass the 4 GiB"},
      {dir + "/long.wav", dir, {286500}, {}, nullptr},
      {"", dir, {291000000}, {}, nullptr},
  };
  // The long cases trace the WAV limit at 48 frames a millisecond: 22369621 ms needs 1073741808
  // frames and fits in 1073741814, while one millisecond more needs 1073741856 and does not.
  // Without an end asked for, the last snapshot sets the length. With no audio file the limit does
  // not apply, so the same 291000000 ms passes.
  for (const Case& c : cases) {
    Options o;
    o.audio_file = c.audio;
    // An empty output keeps the default folder, so the audio cases are judged on their audio path.
    if (!c.output.empty()) o.output_folder = c.output;
    o.snapshot_times_ms = c.shots;
    o.until_ms = c.until;
    std::string error;
    const bool ok = o.CheckOutputs(rec, &error);
    if (c.refused == nullptr) {
      EXPECT_TRUE(ok) << c.audio << c.output << ": " << error;
    } else {
      EXPECT_FALSE(ok) << c.audio << c.output;
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Options, BadValuesNameTheVariable) {
  // The refused times show the limits of the format: an empty entry, a negative time, a fourth
  // decimal, and seconds whose milliseconds overflow 32 bits. A variable set to nothing is an
  // error, not the same as one left unset.
  for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"QVXPFW_HEADLESS", "maybe"},
           {"QVXPFW_SNAPSHOTS", "10,,20"},
           {"QVXPFW_SNAPSHOTS", "-1"},
           {"QVXPFW_SNAPSHOTS", "1.2345"},
           {"QVXPFW_SNAPSHOTS", "99999999999"},
           {"QVXPFW_OUTPUT", ""},
           {"QVXPFW_AUDIO", ""}}) {
    Options o;
    std::string error;
    EXPECT_FALSE(Options::Parse(Env({{name, value}}), o, &error)) << name << "=" << value;
    EXPECT_NE(error.find(name), std::string::npos);
  }
}

TEST(Options, HelpListsEveryOptionOfTheTable) {
  const std::string help = Options::Help("qvxplayer");
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(help.rfind("Usage: qvxplayer [OPTION]... RECORDING...\n", 0), 0u);
  // The count is fixed here, so adding or removing an option means changing this number; it also
  // keeps the loop below from passing on an empty table.
  ASSERT_EQ(Options::Table().size(), 8u);
  for (const Options::Spec& s : Options::Table()) {
    EXPECT_NE(help.find(std::string("  ") + s.flag), std::string::npos) << s.flag;
    if (s.variable != nullptr) {
      EXPECT_NE(help.find(s.variable), std::string::npos) << s.variable;
    }
  }
  EXPECT_NE(help.find("--snapshots=TIMES"), std::string::npos);
}

// Every line of the help fits 80 columns, and the words of each option's
// help (and its variable) are all there, in order, from the help column
// on.
TEST(Options, TheHelpIsWrappedTo80ColumnsAndKeepsEveryWord) {
  const std::string help = Options::Help("qvxplayer");
  std::istringstream in(help);
  std::string all;  // the option lines' words, one space between each
  int continued = 0;
  for (std::string line; std::getline(in, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("  ", 0) != 0) continue;
    // An option's own line is indented by exactly two spaces, so a third space marks the
    // continuation of the help above it.
    if (line.rfind("   ", 0) == 0) {
      EXPECT_EQ(line.find_first_not_of(' '), 22u) << "a continued line starts at the help column: " << line;
      ++continued;
    }
    std::istringstream words(line);
    // Rejoining the words with single spaces undoes both the wrapping and the column padding, so a
    // help text can be looked for across line breaks.
    for (std::string w; words >> w;) all += w + " ";
  }
  for (const Options::Spec& s : Options::Table()) {
    std::string expected = std::string(s.flag) + (s.value_name ? std::string("=") + s.value_name : "") + " " + s.help;
    if (s.variable != nullptr) {
      // An option that takes no value is switched on by 1 in its variable, as in
      // QVXPFW_HEADLESS=1; the others repeat their value name, as in QVXPFW_SNAPSHOTS=TIMES.
      expected += std::string(" (or ") + s.variable + "=" + (s.value_name ? s.value_name : "1") + ")";
    }
    // Every collected word is followed by a space, so the added one makes the match end on a whole
    // word.
    EXPECT_NE(all.find(expected + " "), std::string::npos) << expected;
  }
  // Guards the test itself: with hardly any wrapped lines, the checks on the help column would
  // prove little.
  EXPECT_GE(continued, 6) << help;
}

// The help names every key the window takes, each with what it does.
TEST(Options, HelpNamesTheWindowsKeys) {
  const std::string help = Options::Help("qvxplayer");
  const size_t keys = help.find("\nKeys in the window:\n");
  ASSERT_NE(keys, std::string::npos) << help;
  const std::string part = help.substr(keys);
  std::set<std::string> words;
  for (size_t at = 0; at < part.size();) {
    // The minimum turns "no separator left" into the end of the text, so the last word is kept and
    // the loop stops. Whole words are collected because a plain search for M would be satisfied by
    // a letter inside another word.
    const size_t end = std::min(part.find_first_of(" ,\n", at), part.size());
    if (end > at) words.insert(part.substr(at, end - at));
    at = end + 1;
  }
  for (const char* key : {"Space", "Left", "Right", "arrows", "Up", "Down", "Home", "End", "M", "F11", "Escape",
                          "Ctrl+O", "Ctrl+P", "Ctrl+S", "Ctrl+W", "Ctrl+Q"}) {
    EXPECT_TRUE(words.count(key)) << key << " in:\n" << part;
  }
  for (const char* does : {"pause, resume", "jump back, forward 10 s", "volume up, down", "mute, unmute",
                           "full screen, back", "open a recording", "print, save as PDF", "close the window, quit"}) {
    EXPECT_NE(part.find(does), std::string::npos) << does;
  }
}

// A window size out of bounds is refused by both ways in, with the bounds.
TEST(Options, AWindowSizeOutOfBoundsSaysTheBounds) {
  // The sides are one pixel outside each bound, 199 and 8193; the loop after this one accepts 200
  // and 8192, so both bounds are inclusive.
  for (const char* value : {"199x800", "800x199", "8193x600", "600x8193", "0x0", "800x", "800*600"}) {
    SCOPED_TRACE(value);
    Options o;
    std::string error;
    EXPECT_FALSE(Options::Parse(Env({{"QVXPFW_WINDOW", value}}), o, &error));
    EXPECT_EQ(error, std::string("QVXPFW_WINDOW: cannot read \"") + value +
                         "\" (it takes WIDTHxHEIGHT in pixels, each side from 200 to 8192)");
    Options::CommandLine cl;
    EXPECT_FALSE(Options::ParseCommandLine(std::vector<std::string>{std::string("--window=") + value}, cl, &error));
    EXPECT_NE(error.find("each side from 200 to 8192"), std::string::npos) << error;
  }
  for (const char* value : {"200x200", "8192x8192"}) {
    Options o;
    std::string error;
    EXPECT_TRUE(Options::Parse(Env({{"QVXPFW_WINDOW", value}}), o, &error)) << value << ": " << error;
  }
}

TEST(Options, CommandLineOptionsBecomeTheVariablesAndPathsStayInOrder) {
  // The bare "--" ends the options: the argument after it is a path although it starts with
  // dashes, and the marker itself appears in neither list.
  const std::vector<std::string> args = {"--headless", "a.qvxrec", "--snapshots=1,2.5", "--output=/tmp/o",
                                         "--", "--odd-name.qvxrec", "b.qvxrec"};
  Options::CommandLine cl;
  std::string error;
  ASSERT_TRUE(Options::ParseCommandLine(args, cl, &error)) << error;
  EXPECT_FALSE(cl.help);
  using Setting = std::pair<std::string, std::string>;
  EXPECT_EQ(cl.settings, (std::vector<Setting>{{"QVXPFW_HEADLESS", "1"},
                                               {"QVXPFW_SNAPSHOTS", "1,2.5"},
                                               {"QVXPFW_OUTPUT", "/tmp/o"}}));
  EXPECT_EQ(cl.paths, (std::vector<std::string>{"a.qvxrec", "--odd-name.qvxrec", "b.qvxrec"}));
  // What the launcher sets, the framework reads back.
  std::map<std::string, std::string> env(cl.settings.begin(), cl.settings.end());
  Options o;
  ASSERT_TRUE(Options::Parse(Env(env), o, &error)) << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.snapshot_times_ms, (std::vector<uint32_t>{1000, 2500}));
  EXPECT_EQ(o.output_folder, "/tmp/o");

  for (const char* help : {"--help", "-h"}) {
    ASSERT_TRUE(Options::ParseCommandLine(std::vector<std::string>{"x", help}, cl, &error)) << help;
    EXPECT_TRUE(cl.help) << help;
    EXPECT_FALSE(cl.version) << help;
  }
  // The result object still holds help from the call before, so each parse has to reset it;
  // otherwise help would still be set here.
  ASSERT_TRUE(Options::ParseCommandLine(std::vector<std::string>{"--version"}, cl, &error));
  EXPECT_TRUE(cl.version);
  EXPECT_FALSE(cl.help);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::string arg;
    const char* message;
  } cases[] = {
      {"--fast", "unknown option --fast"},
      {"-x", "unknown option -x"},
      {"--version=2", "option --version takes no value"},
      {"--snapshots", "option --snapshots needs a value: --snapshots=TIMES"},
      {"--headless=1", "option --headless takes no value"},
      {"--help=me", "option --help takes no value"},
      {"--snapshots=soon",
       "option --snapshots: cannot read \"soon\" (it takes play times in seconds, each with up to 3 decimals, "
       "separated by commas)"},
      {"--output=", "option --output: cannot read \"\" (it takes the path of a folder)"},
      {"--window=199x800", "option --window: cannot read \"199x800\" (it takes WIDTHxHEIGHT in pixels, each side "
                           "from 200 to 8192)"},
  };
  // A good path comes before the bad argument, so having something to play does not excuse it. The
  // whole message is compared, and for a bad value it names the option as typed rather than its
  // variable.
  for (const Case& c : cases) {
    Options::CommandLine cl;
    std::string error;
    EXPECT_FALSE(Options::ParseCommandLine(std::vector<std::string>{"a.qvxrec", c.arg}, cl, &error)) << c.arg;
    EXPECT_EQ(error, c.message);
  }
}

// docs/running.md carries the table's own text between its markers.
TEST(Options, TheRunningGuideListsTheTable) {
  std::ifstream in(QVXPFW_RUNNING_DOC);
  std::stringstream s;
  s << in.rdbuf();
  const std::string doc = s.str();
  const std::string begin = "<!-- options: written from the option table -->\n";
  const std::string end = "<!-- end of options -->";
  const size_t b = doc.find(begin);
  const size_t e = doc.find(end);
  // A guide that cannot be opened reads as empty and stops here, before the missing positions are
  // used in the arithmetic below.
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(e, std::string::npos);
  // The match is exact to the byte. The start marker includes its line break, so the compared text
  // begins on the next line, and a line break before the end marker counts as part of the table.
  EXPECT_EQ(doc.substr(b + begin.size(), e - b - begin.size()), Options::DocsTable());
}

// ... and the keys' table its own.
TEST(Options, TheRunningGuideListsTheKeys) {
  std::ifstream in(QVXPFW_RUNNING_DOC);
  std::stringstream s;
  s << in.rdbuf();
  const std::string doc = s.str();
  const std::string begin = "<!-- keys: written from the key table -->\n";
  const size_t b = doc.find(begin);
  const size_t e = doc.find("<!-- end of keys -->");
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(e, std::string::npos);
  // Same exact comparison as for the options, so a changed key table needs the guide's text
  // between these markers updated with it.
  EXPECT_EQ(doc.substr(b + begin.size(), e - b - begin.size()), Options::KeysDocsTable());
}

}  // namespace
}  // namespace qvxpfw
