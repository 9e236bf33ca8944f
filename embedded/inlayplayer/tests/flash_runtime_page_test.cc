// The runtime page's side of the script bridge, without a web engine: the
// script text of a call, the answers from the state the page last told,
// and a Flash view over a page the test plays.
#include "embedded/inlayplayer/flash/flash_runtime_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/tests/quiet_notify_sink.h"
#include "platform/base/file_io.h"
#include "platform/base/run_failures.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "tools/mkswf/swf_writer.h"

namespace {

using V = FlashScriptValue;

// ---- the script text of a call ----------------------------------------------------------

TEST(FlashScriptCallTest, ValuesBecomeScriptLiterals) {
  const double inf = std::numeric_limits<double>::infinity();
  // The expected texts are script source as a person writes it.
  const struct {
    const char* name;
    std::vector<V> args;
    std::string want;
  } cases[] = {
      {"nothing", {}, "f()"},
      {"whole", {V::Number(5)}, "f(5)"},
      {"fraction", {V::Number(2.5)}, "f(2.5)"},
      {"negative", {V::Number(-12)}, "f(-12)"},
      {"negative zero", {V::Number(-0.0)}, "f(-0)"},
      {"large whole", {V::Number(9007199254740992.0)}, "f(9007199254740992)"},
      {"very large", {V::Number(1e21)}, "f(1e+21)"},
      {"not a number", {V::Number(std::nan(""))}, "f(NaN)"},
      {"infinite", {V::Number(inf), V::Number(-inf)}, "f(Infinity, -Infinity)"},
      {"booleans", {V::Bool(true), V::Bool(false)}, "f(true, false)"},
      {"undefined", {V{}}, "f(undefined)"},
      {"plain string", {V::String("movie.flv")}, "f(\"movie.flv\")"},
      {"quotes", {V::String("say \"hi\" 'there'")}, "f(\"say \\\"hi\\\" 'there'\")"},
      {"backslash", {V::String("C:\\films\\a.flv")}, "f(\"C:\\\\films\\\\a.flv\")"},
      {"line ends and tab", {V::String("a\nb\rc\td")}, "f(\"a\\u000ab\\u000dc\\u0009d\")"},
      {"escape and delete", {V::String("\x1b[2J\x7f")}, "f(\"\\u001b[2J\\u007f\")"},
      {"line and paragraph separators", {V::String("a\xe2\x80\xa8-\xe2\x80\xa9!")}, "f(\"a\\u2028-\\u2029!\")"},
      {"a script end tag", {V::String("</script><script>x()</script>")}, "f(\"</script><script>x()</script>\")"},
      {"other characters",
       {V::String("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xac")},
       "f(\"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xac\")"},
      {"bytes that are not UTF-8",
       {V::String("a\xff-\xc3-\xe2\x82-\xed\xa0\x80")},
       "f(\"a\\ufffd-\\ufffd-\\ufffd\\ufffd-\\ufffd\\ufffd\\ufffd\")"},
      {"mixed", {V::String("x"), V::Number(3), V::Bool(true)}, "f(\"x\", 3, true)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FlashScriptCall("f", c.args), c.want);
  }
}

TEST(FlashScriptCallTest, ValuesAsTextAsTheEngineGivesThem) {
  EXPECT_EQ(FlashScriptText(V::Number(48)), "48");
  EXPECT_EQ(FlashScriptText(V::Number(0.5)), "0.5");
  EXPECT_EQ(FlashScriptText(V::Bool(true)), "true");
  EXPECT_EQ(FlashScriptText(V::String("stop")), "stop");
  EXPECT_EQ(FlashScriptText(V{}), "");
}

// ---- answers from the told state --------------------------------------------------------

const std::string kMovie = "document.getElementById('movie').";

class ToldStateTest : public ::testing::Test {
 protected:
  void SetUp() override { element.AnswerFromToldState(10); }
  std::string Frame() { return element.Evaluate(kMovie + "CurrentFrame()"); }
  std::string Playing() { return element.Evaluate(kMovie + "IsPlaying()"); }

  platform::ui::FakeWebPage page;
  CPDFlashRuntimeElement element{page};
};

TEST_F(ToldStateTest, AStateFromBeforeACallDoesNotUndoIt) {
  EXPECT_EQ(element.Evaluate(kMovie + "TotalFrames()"), "10");
  EXPECT_EQ(Frame(), "0");
  element.CallFunction("GotoFrame", {V::Number(5)});  // the first call
  EXPECT_FALSE(element.caughtUp());
  // Told before the page had the call: the frame asked for stands.
  element.Told("state 2 0 0");
  EXPECT_EQ(Frame(), "5");
  EXPECT_FALSE(element.caughtUp());
  // Told once the page had it: what the page says.
  element.Told("state 6 0 1");
  EXPECT_EQ(Frame(), "6");
  EXPECT_TRUE(element.caughtUp());
}

TEST_F(ToldStateTest, PlayAndPauseAreAnsweredAtOnceAndCorrectedByLaterStates) {
  element.CallFunction("StartMovie", {});
  EXPECT_EQ(Playing(), "true");
  element.Told("state 0 0 0");  // from before the call
  EXPECT_EQ(Playing(), "true");
  element.Told("state 3 1 1");
  EXPECT_EQ(Frame(), "3");
  element.CallFunction("PauseMovie", {});
  EXPECT_EQ(Playing(), "false");
  element.Told("state 4 1 1");  // still playing, from before the pause
  EXPECT_EQ(Playing(), "false");
  EXPECT_EQ(Frame(), "3");
  element.Told("state 4 0 2");
  EXPECT_EQ(Playing(), "false");
  EXPECT_EQ(Frame(), "4");
  // A rewind is a call too.
  element.Evaluate(kMovie + "Rewind()");
  EXPECT_EQ(Frame(), "0");
  element.Told("state 4 0 2");
  EXPECT_EQ(Frame(), "0");
}

// The page tells its state every 4 s while the movie stands, twice a
// second while it plays, at once after a call; on a busy machine any of
// these may come seconds late. The silence allowed is one bound in every
// state, counted from the page's last word: longer than its longest beat
// and a stall of 5 s besides.
TEST_F(ToldStateTest, APageMayBeSilentAsLongInEveryState) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  element.AnswerFromToldState(10);
  const auto bound = CPDFlashRuntimeElement::kSilenceLimit;
  EXPECT_GE(bound, CPDFlashRuntimeElement::kStandingBeat + std::chrono::seconds(5));
  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"loaded, held", [] {}},
      {"asked to play", [&] { element.CallFunction("StartMovie", {}); }},
      {"told it plays", [&] { element.Told("state 1 1 1"); }},
      {"asked to pause", [&] { element.CallFunction("PauseMovie", {}); }},
      {"told it stands", [&] { element.Told("state 3 0 2"); }},
      {"asked for a frame", [&] { element.CallFunction("GotoFrame", {V::Number(5)}); }},
      {"told the frame", [&] { element.Told("state 5 0 3"); }},
      {"rewound", [&] { element.Evaluate(kMovie + "Rewind()"); }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    element.Told("state 0 0 0");
    const platform::Duration told = clock.Now();
    s.step();
    clock.Advance(bound);
    EXPECT_EQ(element.lastTold(), told);
    EXPECT_FALSE(element.silentPastBound(clock.Now()));
    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(element.silentPastBound(clock.Now()));
  }
  platform::RunLoop::Current().SetClock(nullptr);
}

TEST_F(ToldStateTest, FramesAskedOrToldStayWithinTheMovie) {
  element.CallFunction("GotoFrame", {V::Number(25)});
  EXPECT_EQ(Frame(), "9");
  element.CallFunction("GotoFrame", {V::Number(-3)});  // not a frame: nothing moves
  EXPECT_EQ(Frame(), "9");
  element.Told("state 99 0 2");
  EXPECT_EQ(Frame(), "9");
  element.Told("state -4 0 2");
  EXPECT_EQ(Frame(), "0");
  // What is not a state tells nothing.
  for (const char* bad : {"state 3 0", "state 3 0 2 7", "state x 0 2", "state 3 0 -1", "loaded 10 12", ""}) {
    SCOPED_TRACE(bad);
    element.Told(bad);
    EXPECT_EQ(Frame(), "0");
  }
}

// ---- the runtime's ways out, and what the page posts ------------------------------------

// A runtime written by hand with the ways out where the installed version
// has them: its older machine's external call walking the window and its
// newer machine's evaluation.
const char kRuntimeWays[] =
    "var awayflplayer = {};\n"
    "kF.call=function(t,e){var r=0;try{var o=e.split(\".\"),s=window;for(r=0;r<o.length;r++)s=s[o[r]];"
    "return s.apply(window,i)}catch(t){return}};\n"
    "K_.eval=function(e){t.ensureInit();try{return window.eval(e)}catch(t){}};\n";

TEST(GuardFlashRuntimeTest, EveryWayOutGoesToTheGuardAndTheLibrariesAreNamed) {
  const std::optional<std::string> guarded =
      GuardFlashRuntime(kRuntimeWays, "(function (l) { return {}; })", {{"builtin.abc", "file:///r/b/builtin.abc"}});
  ASSERT_TRUE(guarded.has_value());
  const std::string& g = *guarded;
  // Nothing of the page's own is reached any more.
  EXPECT_EQ(g.find("s=window"), std::string::npos) << g;
  EXPECT_EQ(g.find("window.eval"), std::string::npos) << g;
  EXPECT_NE(g.find("return qvxGuard.call(e,i)"), std::string::npos) << g;
  EXPECT_NE(g.find("try{return qvxGuard.evaluate(e)}"), std::string::npos) << g;
  // The guard is called with the libraries and kept inside a function of
  // its own, with the fetch the runtime sees; the runtime is exported.
  EXPECT_EQ(g.rfind("(function () {\nvar qvxGuard = (function (l) { return {}; })\n"
                    "({\"builtin.abc\": \"file:///r/b/builtin.abc\"});\nvar fetch = qvxGuard.fetch;\n",
                    0),
            0u)
      << g;
  EXPECT_NE(g.find("\n;window.awayflplayer = awayflplayer;\n})();\n"), std::string::npos) << g;
}

TEST(GuardFlashRuntimeTest, ARuntimeWithoutEachWayWhereItWasIsNotRun) {
  const std::string ways = kRuntimeWays;
  const std::string eval = "try{return window.eval(e)}";
  const std::string walk = "s=window;";
  const std::string cases[] = {
      "// runtime",
      ways.substr(0, ways.find("kF.call")) + ways.substr(ways.find("K_.eval")),  // no external call
      std::string(ways).replace(ways.find(walk), walk.size(), "s=self;"),        // one of another form
      std::string(ways).replace(ways.find(eval), eval.size(), "try{return self.eval(e)}"),
      ways + eval,  // two evaluations
  };
  for (const std::string& c : cases) EXPECT_FALSE(GuardFlashRuntime(c, "(function () {})", {}).has_value()) << c;
}

TEST(FlashMessagesTest, ALoadedStatusIsReadWholeAndInRange) {
  const struct {
    const char* text;
    bool ok;
    int frames;
    double rate;
  } cases[] = {
      {"loaded 48 12", true, 48, 12},
      {"loaded 0 12", true, 0, 12},
      {"loaded 65535 255.99609375", true, 65535, 255.99609375},
      {"loaded 3 0.00390625", true, 3, 0.00390625},
      {"loaded 10 23.976", true, 10, 23.976},
      {"loaded 65536 12", false, 0, 0},
      {"loaded 4294967344 12", false, 0, 0},  // 48 once cut to 32 bits
      {"loaded -1 12", false, 0, 0},
      {"loaded 48 0", false, 0, 0},
      {"loaded 48 -12", false, 0, 0},
      {"loaded 48 257", false, 0, 0},
      {"loaded 48 NaN", false, 0, 0},
      {"loaded 48", false, 0, 0},
      {"loaded 48 12 ", false, 0, 0},
      {"loaded 48 12 forged", false, 0, 0},
      {"loaded  48 12", false, 0, 0},
      {"loaded 48\n12", false, 0, 0},
      {"Loaded 48 12", false, 0, 0},
      {"loaded +48 12", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<FlashLoaded> loaded = ParseFlashLoaded(c.text);
    ASSERT_EQ(loaded.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(loaded->frames, c.frames);
    EXPECT_DOUBLE_EQ(loaded->rate, c.rate);
  }
  // Past the bound on a message's length, even a good one says nothing.
  EXPECT_FALSE(ParseFlashLoaded("loaded 48 12." + std::string(kFlashMessageLimit, '0')).has_value());
}

TEST(FlashMessagesTest, ATickIsReadWholeAndInRange) {
  const struct {
    const char* text;
    bool ok;
    FlashTick tick;
  } cases[] = {
      {"5 1 1 83", true, {5, true, true, 83}},
      {"0 0 0 -1", true, {0, false, false, -1}},
      {"65534 1 1 3600000", true, {65534, true, true, 3600000}},
      {"7 0 1 1", true, {7, false, true, 1}},
      {"65535 1 1 83", false, {}},
      {"-1 1 1 83", false, {}},
      {"5 2 1 83", false, {}},
      {"5 1 -1 83", false, {}},
      {"5 1 1 0", false, {}},
      {"5 1 1 -2", false, {}},
      {"5 1 1 3600001", false, {}},
      {"5 1 1 4294967297", false, {}},
      {"5 1 1", false, {}},
      {"5 1 1 83 9", false, {}},
      {"5 1 1 83 ", false, {}},
      {"5 1 1 8.5", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<FlashTick> tick = ParseFlashTick(c.text);
    ASSERT_EQ(tick.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(tick->frame, c.tick.frame);
    EXPECT_EQ(tick->drawn, c.tick.drawn);
    EXPECT_EQ(tick->playing, c.tick.playing);
    EXPECT_EQ(tick->next_ms, c.tick.next_ms);
  }
}

TEST(FlashMessagesTest, TheTickFloorIsHalfAFrame) {
  EXPECT_EQ(FlashTickFloorMs(12), 41);  // 83.3 ms frames
  EXPECT_EQ(FlashTickFloorMs(1), 500);
  EXPECT_EQ(FlashTickFloorMs(250), 2);
  EXPECT_EQ(FlashTickFloorMs(256), 1);  // 3.9 ms frames
  EXPECT_EQ(FlashTickFloorMs(0), 1);
  // A rate of next to nothing, as a forged post may give it: half an hour
  // at most, the longest wait a tick may ask for being an hour.
  EXPECT_EQ(FlashTickFloorMs(1e-9), 1800000);
  EXPECT_EQ(FlashTickFloorMs(std::numeric_limits<double>::denorm_min()), 1800000);
  EXPECT_EQ(FlashTickFloorMs(500.0 / 1800000), 1800000);
  EXPECT_EQ(FlashTickFloorMs(std::nan("")), 1);
  EXPECT_EQ(FlashTickFloorMs(-1), 1);
}

// ---- a compressed movie's claimed length ------------------------------------------------

class FlashMovieRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_refusal_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string Write(const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/m" + std::to_string(n++) + ".swf";
    EXPECT_TRUE(platform::WriteFileAtomically(path, bytes, 0600));
    return path;
  }
  std::string folder;
  int n = 0;
};

// Headers by hand: signature, version, the inflated length (little-endian,
// header included), then the body (for LZMA its compressed length first).
TEST_F(FlashMovieRefusalTest, ALengthTheBodyCannotHoldIsRefused) {
  auto movie = [](char s, uint32_t length, size_t body, std::vector<uint8_t> more = {}) {
    std::vector<uint8_t> m(8 + more.size() + body, 0x78);
    const uint8_t head[8] = {
        uint8_t(s), 'W', 'S', 10, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    std::copy(std::begin(head), std::end(head), m.begin());
    std::copy(more.begin(), more.end(), m.begin() + 8);
    return m;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;  // "" when it may be played
  } cases[] = {
      {"4 GB, compressed", movie('C', 0xffffffffu, 40), "its header claims 4294967295 bytes, more than the 256 MB"},
      {"past the limit", movie('C', (256u << 20) + 1, 1 << 20), "more than the 256 MB"},
      {"at the limit", movie('C', 256u << 20, 1 << 20), ""},
      // 40 bytes of deflate hold at most 40 * 1032 and a little more.
      {"more than deflate gives", movie('C', 8 + 1032 * 105, 40), "more than its 40 compressed bytes can hold"},
      {"what deflate can give", movie('C', 8 + 1032 * 104, 40), ""},
      {"a usual movie", movie('C', 4096, 40), ""},
      {"header only", movie('C', 0xffffffffu, 0), "its header claims 4294967295 bytes"},
      {"uncompressed, whatever it claims", movie('F', 0xffffffffu, 40), ""},
      {"LZMA past the limit", movie('Z', 0xffffffffu, 40, {5, 0, 0, 0}), "more than the 256 MB"},
      {"LZMA whose body is short", movie('Z', 4096, 10, {200, 0, 0, 0}),
       "its compressed body claims 200 bytes, more than the file's 5 after its header"},
      {"LZMA as it may be", movie('Z', 4096, 40, {35, 0, 0, 0}), ""},
      // LZMA gives at most about 8300 bytes a byte: 35 bytes of it, after
      // its 5 bytes of properties, hold less than (35 + 64) * 16384 and 8.
      {"more than LZMA gives", movie('Z', 8 + 16384 * 100, 40, {35, 0, 0, 0}),
       "more than its 35 compressed bytes can hold"},
      {"what LZMA can give", movie('Z', 8 + 16384 * 99, 40, {35, 0, 0, 0}), ""},
      // 200 MB claimed over 10 bytes, and its zlib twin.
      {"LZMA, 200 MB over 10 bytes", movie('Z', 200u << 20, 6, {1, 0, 0, 0}),
       "its header claims 209715200 bytes, more than its 1 compressed bytes can hold"},
      {"zlib, 200 MB over 10 bytes", movie('C', 200u << 20, 10),
       "its header claims 209715200 bytes, more than its 10 compressed bytes can hold"},
      {"LZMA, header and length only", movie('Z', 200u << 20, 0, {1, 0, 0}), "its header claims 209715200 bytes"},
      {"not a movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, ""},
      {"too short to tell", {'C', 'W', 'S', 10, 0xff}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = FlashMovieRefusal(Write(c.bytes));
    if (std::string(c.why).empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  EXPECT_EQ(FlashMovieRefusal(folder + "/none.swf"), "");
}

// ---- whether a movie follows its timeline ----------------------------------------------

// An uncompressed movie by hand: "FWS", version 6, its whole length, a
// stage rectangle of no bits (one byte) or 320 x 240 px in 14-bit fields
// (eight), 12 frames a second (8.8 fixed, fraction first), one frame, then
// the tags as given.
std::vector<uint8_t> HandMovie(const std::vector<uint8_t>& tags, bool wide_stage = false) {
  std::vector<uint8_t> m = {'F', 'W', 'S', 6, 0, 0, 0, 0};
  if (wide_stage) {
    m.insert(m.end(), {0x70, 0x00, 0x0C, 0x80, 0x00, 0x00, 0x96, 0x00});
  } else {
    m.push_back(0x00);
  }
  m.insert(m.end(), {0x00, 0x0C, 0x01, 0x00});
  m.insert(m.end(), tags.begin(), tags.end());
  const uint32_t n = static_cast<uint32_t>(m.size());
  m[4] = n & 0xff, m[5] = n >> 8 & 0xff, m[6] = n >> 16 & 0xff, m[7] = n >> 24;
  return m;
}

// Tag headers: code << 6 | length, little-endian; 0x3f and a 32-bit
// length for the long form.
constexpr uint8_t kShowFrame[] = {0x40, 0x00};
constexpr uint8_t kEnd[] = {0x00, 0x00};

std::vector<uint8_t> Tags(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> t;
  for (const auto& p : parts) t.insert(t.end(), p.begin(), p.end());
  return t;
}
const std::vector<uint8_t> kShow(std::begin(kShowFrame), std::end(kShowFrame));
const std::vector<uint8_t> kStop(std::begin(kEnd), std::end(kEnd));

TEST(SwfTimelineTest, AMovieFollowsItsTimelineOnlyWithoutScriptsOrSpritesOfItsOwn) {
  const std::vector<uint8_t> background = {0x43, 0x02, 0x00, 0x00, 0x80};  // SetBackgroundColor, 3 bytes
  const std::vector<uint8_t> do_action = {0x01, 0x03, 0x00};               // DoAction: ActionEnd
  // PlaceObject2: character 1 at depth 1.
  const std::vector<uint8_t> place = {0x85, 0x06, 0x02, 0x01, 0x00, 0x01, 0x00};
  // PlaceObject2 with clip actions: reserved, all events (v6), end.
  const std::vector<uint8_t> place_actions = {0x8F, 0x06, 0x82, 0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> place3_actions = {0x8E, 0x11, 0x80, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // DefineSprite: id 2, its frame count, its own tags.
  const std::vector<uint8_t> sprite_one = {0xC8, 0x09, 0x02, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> sprite_two = {0xCA, 0x09, 0x02, 0x00, 0x02, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> sprite_script = {0xCB, 0x09, 0x02, 0x00, 0x01, 0x00, 0x01,
                                              0x03, 0x00, 0x40, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> as2 = {0x44, 0x11, 0x00, 0x00, 0x00, 0x00};          // FileAttributes, no flags
  const std::vector<uint8_t> as3 = {0x44, 0x11, 0x08, 0x00, 0x00, 0x00};          // FileAttributes: ActionScript 3
  const std::vector<uint8_t> abc = {0x81, 0x14, 0x00};                            // DoABC (82), one byte
  const std::vector<uint8_t> video = {0x0A, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // DefineVideoStream (60), 10 bytes
  const std::vector<uint8_t> long_show = {0x7F, 0x00, 0x00, 0x00, 0x00, 0x00};    // ShowFrame, long form
  const std::vector<uint8_t> cut = {0x0A, 0x03, 0x00};                            // DoAction claiming 10 bytes, 1 there
  const std::vector<uint8_t> button = {0x82, 0x08, 0x03, 0x00};                   // DefineButton2 (34), 2 bytes
  struct Row {
    const char* what;
    std::vector<uint8_t> movie;
    bool follows;
  } rows[] = {
      {"frames only", HandMovie(Tags({kShow, kShow, kStop})), true},
      {"the stage in 14-bit fields", HandMovie(Tags({background, place, kShow, kStop}), true), true},
      {"a shape placed, a colour set", HandMovie(Tags({background, place, kShow, kStop})), true},
      {"a tag in its long form", HandMovie(Tags({long_show, kStop})), true},
      {"a sprite of one frame", HandMovie(Tags({sprite_one, place, kShow, kStop})), true},
      {"older scripts declared, none there", HandMovie(Tags({as2, kShow, kStop})), true},
      {"a frame's actions", HandMovie(Tags({place, do_action, kShow, kStop})), false},
      {"clip actions", HandMovie(Tags({place_actions, kShow, kStop})), false},
      {"clip actions, PlaceObject3", HandMovie(Tags({place3_actions, kShow, kStop})), false},
      {"a sprite with frames of its own", HandMovie(Tags({sprite_two, kShow, kStop})), false},
      {"a sprite's own script", HandMovie(Tags({sprite_script, kShow, kStop})), false},
      {"ActionScript 3 declared", HandMovie(Tags({as3, kShow, kStop})), false},
      {"ActionScript 3 code", HandMovie(Tags({abc, kShow, kStop})), false},
      {"a button", HandMovie(Tags({button, kShow, kStop})), false},
      {"a video", HandMovie(Tags({video, kShow, kStop})), false},
      {"no End tag", HandMovie(Tags({kShow, kShow})), false},
      {"a tag longer than the movie", HandMovie(Tags({kShow, cut})), false},
      {"a header alone", {'F', 'W', 'S', 6, 8, 0, 0, 0}, false},
      {"not a movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Row& row : rows) EXPECT_EQ(SwfFollowsItsTimeline(row.movie), row.follows) << row.what;

  // The length in the header bounds the tags: an End past it is not read.
  std::vector<uint8_t> shorter = HandMovie(Tags({kShow, kStop}));
  shorter[4] -= 2;
  EXPECT_FALSE(SwfFollowsItsTimeline(shorter));
}

// The movies our writer makes for the sample and the tests: the counting
// movie follows its timeline; those with scripts of either machine do not.
TEST(SwfTimelineTest, TheCountingMovieFollowsItsTimelineAndTheScriptedOnesDoNot) {
  EXPECT_TRUE(SwfFollowsItsTimeline(mkswf::CountingMovie()));
  EXPECT_TRUE(SwfFollowsItsTimeline(mkswf::CountingMovie(480, 30, 640, 480)));
  EXPECT_FALSE(SwfFollowsItsTimeline(mkswf::CountingMovie(48, 12, 320, 240, true)));
  EXPECT_FALSE(SwfFollowsItsTimeline(mkswf::EnterFrameCountingMovie()));
  EXPECT_FALSE(SwfFollowsItsTimeline(mkswf::ScriptCountingTimelineMovie(48)));
  EXPECT_FALSE(SwfFollowsItsTimeline(mkswf::CountingMovieWithActions(
      4, 12, [](int f) { return f == 2 ? mkswf::actions::Throw("x") : std::vector<uint8_t>{}; })));
}

TEST(SwfTimelineTest, AZlibMovieIsReadInflatedAndAnLzmaOneNot) {
  const std::vector<uint8_t> plain = HandMovie(Tags({kShow, kShow, kStop}));
  const std::vector<uint8_t> scripted = HandMovie(Tags({{0x01, 0x03, 0x00}, kShow, kStop}));
  const auto compressed = [](const std::vector<uint8_t>& movie) {
    std::vector<uint8_t> out(movie.begin(), movie.begin() + 8);
    out[0] = 'C';
    uLongf room = compressBound(uLong(movie.size()));
    std::vector<uint8_t> body(room);
    EXPECT_EQ(compress2(body.data(), &room, movie.data() + 8, uLong(movie.size() - 8), 9), Z_OK);
    out.insert(out.end(), body.begin(), body.begin() + room);
    return out;
  };
  EXPECT_TRUE(SwfFollowsItsTimeline(compressed(plain)));
  EXPECT_FALSE(SwfFollowsItsTimeline(compressed(scripted)));
  std::vector<uint8_t> cut = compressed(plain);
  cut.resize(cut.size() - 6);
  EXPECT_FALSE(SwfFollowsItsTimeline(cut));
  std::vector<uint8_t> lzma = compressed(plain);
  lzma[0] = 'Z';
  EXPECT_FALSE(SwfFollowsItsTimeline(lzma));
}

TEST(FlashMoviePathTest, AFileAddressGivesItsPath) {
  EXPECT_EQ(FlashMoviePath("file:///tmp/a%20b.swf"), "/tmp/a b.swf");
  EXPECT_EQ(FlashMoviePath("file:///m.swf"), "/m.swf");
  EXPECT_EQ(FlashMoviePath("file://host/m.swf"), "");
  EXPECT_EQ(FlashMoviePath("http://h/m.swf"), "");
  EXPECT_EQ(FlashMoviePath("file://"), "");
}

// ---- a Flash view over a page the test plays --------------------------------------------

// A page whose engine does, while the view waits for it, what the test
// says; it can also fail its request rules.
class PlayedPage : public platform::ui::FakeWebPage {
 public:
  void SetCallbacks(Callbacks callbacks) override {
    callbacks_ = callbacks;
    FakeWebPage::SetCallbacks(std::move(callbacks));
  }
  void RestrictRequests(const std::vector<std::string>& allowed) override {
    ++restricts;
    allowed_ = allowed;
    if (!rules_error.empty() && callbacks_.rules_failed) callbacks_.rules_failed(rules_error);
  }
  // A real engine waits until done() says so or the bound passes: whether
  // done() said so is kept.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds) override {
    ++waits;
    if (auto play = std::move(on_wait)) play();
    waited_out = done();
    return waited_out;
  }
  void FailRules(const std::string& why) {
    if (callbacks_.rules_failed) callbacks_.rules_failed(why);
  }
  // The engine's process for the page ends unasked.
  void EndProcess(bool over_memory) {
    if (callbacks_.process_ended) callbacks_.process_ended(over_memory);
  }
  // The tick is answered with tick_answer (and counted). With a movie of
  // movie_frames, the frame asked for (or run on to) is where the movie
  // stands, and its length and frame are answered; other scripts with
  // nothing.
  void EvaluateScriptValue(const std::string& script, std::function<void(platform::ui::ScriptValue)> done) override {
    platform::ui::ScriptValue v;
    scripts.push_back(script);
    if (script.find("qvxFlashTick()") != std::string::npos) {
      ++ticks;
      v.kind = platform::ui::ScriptValue::Kind::kString;
      v.text = tick_answer;
    } else if (movie_frames > 0) {
      if (const size_t at = script.find("GotoFrame("); at != std::string::npos) {
        movie_frame = std::atoi(script.c_str() + at + std::strlen("GotoFrame("));
      } else if (const size_t run = script.find("qvxFlashRunTo("); run != std::string::npos) {
        // Driven, the movie runs on from its start to the frame begun.
        const double to = std::atof(script.c_str() + run + std::strlen("qvxFlashRunTo("));
        movie_frame = static_cast<int>(to) % movie_frames;
        v.kind = platform::ui::ScriptValue::Kind::kString;
        v.text = "ok";
      } else if (script.find("TotalFrames()") != std::string::npos) {
        v.kind = platform::ui::ScriptValue::Kind::kNumber;
        v.number = movie_frames;
      } else if (script.find("CurrentFrame()") != std::string::npos) {
        v.kind = platform::ui::ScriptValue::Kind::kNumber;
        v.number = movie_frame;
      }
    }
    if (done) done(std::move(v));
  }
  std::string tick_answer;
  std::vector<std::string> scripts;
  int ticks = 0;
  int movie_frames = 0, movie_frame = 0;
  const std::vector<std::string>& allowed() const { return allowed_; }
  std::function<void()> on_wait;
  int waits = 0;
  bool waited_out = false;
  std::string rules_error;
  int restricts = 0;

 private:
  Callbacks callbacks_;
  std::vector<std::string> allowed_;
};

PlayedPage* g_page = nullptr;

bool Put(const std::string& path, const std::string& text) {
  return platform::WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0600);
}

class PlayedEngine : public CPDWebEngine {
 public:
  explicit PlayedEngine(CPDWebView& view) {
    auto page = std::make_unique<PlayedPage>();
    g_page = page.get();
    web_ = static_cast<platform::ui::WebView*>(view.AddSubview(
        std::make_unique<platform::ui::WebView>(platform::gfx::Rect(0, 0, 320, 240), std::move(page))));
  }
  void LoadRequest(const std::string&) override {}
  void StopLoading() override {}
  void Close() override {}
  platform::ui::WebView* WebView() const override { return web_; }

 private:
  platform::ui::WebView* web_;
};

class FlashPlayedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_played_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // A runtime that is none, and a bridge whose one function posts what
    // it is given, as the page's would.
    ASSERT_TRUE(Put(folder + "/awayfl-player.umd.js", kRuntimeWays));
    ASSERT_TRUE(Put(folder + "/flash_guard.js", "(function (libraries) { return { fetch: null }; })"));
    ASSERT_TRUE(Put(folder + "/flash_bridge.js",
                    "window.bridge = { say(t) { window.webkit.messageHandlers.qvxflash.postMessage(t); } };"));
    SetFlashRuntimeFolderForTesting(folder);
    SetWebEngineFactoryForTesting([](CPDWebView& view) { return std::make_unique<PlayedEngine>(view); });
    view = std::make_unique<CPDFlashView>(platform::gfx::Rect(0, 0, 320, 240));
  }
  void TearDown() override {
    view.reset();
    g_page = nullptr;
    SetWebEngineFactoryForTesting(nullptr);
    SetFlashRuntimeFolderForTesting("");
    std::filesystem::remove_all(folder);
    platform::RunLoop::ResetForTesting();
  }

  // The page's next wait for its load tells that status and finishes.
  static void LoadsAs(const char* status) {
    g_page->on_wait = [status] {
      g_page->CallScript("bridge", "say", status);
      g_page->FinishLoad();
    };
  }

  std::string folder;
  std::unique_ptr<CPDFlashView> view;
};

// Whether text holds any byte a terminal acts on.
bool HasControls(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {  // the line's own end aside
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

TEST_F(FlashPlayedPageTest, TheMoviesOwnWordsReachStderrWithoutControlCharacters) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] {
    g_page->CallScript("bridge", "say", "failed: \x1b]0;owned\x07\x1b[2J\rgone\x01 " + std::string(2000, 'x'));
    g_page->FinishLoad();
  };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a\x1b[31m.swf");
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(view->isLoading());
  ASSERT_NE(err.find("failed:"), std::string::npos) << err;
  EXPECT_FALSE(HasControls(err)) << err;
  EXPECT_NE(err.find("gone"), std::string::npos) << err;
  EXPECT_LT(err.size(), 1000u);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// What the page posts is a status only when it reads whole and in range:
// the forged and the malformed are passed over, and the load waits on for
// the movie's own.
TEST_F(FlashPlayedPageTest, OnlyAStatusReadWholeAndInRangeFinishesTheLoad) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] {
    for (const char* bad : {"loaded 4294967344 12", "loaded 48", "loaded 48 12 forged", "hello", "state 40 1 999"})
      g_page->CallScript("bridge", "say", bad);
    g_page->CallScript("bridge", "say", "loaded 48 12" + std::string(kFlashMessageLimit, ' '));
    g_page->FinishLoad();
  };
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  EXPECT_FALSE(g_page->waited_out);  // none of them was the status
  EXPECT_EQ(view->movieStatus(), "");
  g_page->CallScript("bridge", "say", "loaded 48 12");
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(view->movieStatus(), "loaded 48 12");
}

// A refusal the page tells is read whole: "refused script", or "refused
// call NAME" with a name of letters, digits and "_$." (at most 64); the
// first is said, with the movie, and no other after it; the malformed
// say nothing.
TEST_F(FlashPlayedPageTest, ARefusedCallIsSaidOnceWithTheMovie) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] {
    for (const char* bad :
         {"refused call ", "refused call a b", "refused call \x1b[2J", "refused scripts", "refused call eval\n"})
      g_page->CallScript("bridge", "say", bad);
    g_page->CallScript("bridge", "say", "refused call " + std::string(65, 'a'));
    g_page->CallScript("bridge", "say", "refused call window.eval");
    g_page->CallScript("bridge", "say", "refused script");
    g_page->CallScript("bridge", "say", "loaded 48 12");
    g_page->FinishLoad();
  };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  platform::RunLoop::Current().RunUntilIdle();
  g_page->CallScript("bridge", "say", "refused call eval");
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(view->movieStatus(), "loaded 48 12");
  EXPECT_EQ(err,
            "Flash movie file:///m/a.swf: its script asked its page to call window.eval, which a movie may not; "
            "it is refused\n");
}

// One of the page's functions given values out of its range is said as
// such, once; values refused of a name the page has no function of say
// nothing.
TEST_F(FlashPlayedPageTest, ValuesOutsideTheBoxAreSaidOnceWithTheMovie) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] {
    for (const char* bad : {"refused values eval", "refused values ", "refused values SetFrame ", "refused value"})
      g_page->CallScript("bridge", "say", bad);
    g_page->CallScript("bridge", "say", "refused values SetFrame");
    g_page->CallScript("bridge", "say", "refused values GotoFrame");
    g_page->CallScript("bridge", "say", "loaded 48 12");
    g_page->FinishLoad();
  };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Flash movie file:///m/a.swf: its script asked its page to call SetFrame with values outside its box, "
            "which a movie may not; it is refused\n");
}

// An error of the movie's script that no script caught, once the movie
// plays, is the movie's: said once, with the movie, and the page plays on.
TEST_F(FlashPlayedPageTest, AnUncaughtScriptErrorIsSaidOnceAsTheMoviesOwn) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] {
    g_page->CallScript("bridge", "say", "script error");  // before the load: nothing
    g_page->CallScript("bridge", "say", "loaded 48 12");
    g_page->FinishLoad();
  };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  platform::RunLoop::Current().RunUntilIdle();
  for (int i = 0; i < 3; ++i) g_page->CallScript("bridge", "say", "script error");
  g_page->CallScript("bridge", "say", "script errors");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(view->showsRuntimePage());
  EXPECT_EQ(view->movieStatus(), "loaded 48 12");
  EXPECT_EQ(err,
            "Flash movie file:///m/a.swf: an error of its own script was not caught; the movie goes on as it can\n");
}

// A compressed movie whose header claims more than its body can hold is
// not handed to the page: the placeholder shows at once, and stderr names
// the movie once, however often it is loaded.
TEST_F(FlashPlayedPageTest, ACompressedMovieClaimingMoreThanItHoldsIsRefusedOnce) {
  ASSERT_NE(g_page, nullptr);
  std::vector<uint8_t> claims = {'C', 'W', 'S', 10, 0xff, 0xff, 0xff, 0xff, 0x78, 0x9c};
  claims.insert(claims.end(), 30, 0);
  const std::string path = folder + "/claims 4 GB.swf";
  ASSERT_TRUE(platform::WriteFileAtomically(path, claims, 0600));
  bool waited = false;
  g_page->on_wait = [&] { waited = true; };
  testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    view->loadHTMLString("<html></html>", "file://" + std::string(folder) + "/claims%204%20GB.swf");
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(view->showsRuntimePage());
    EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(view->element()), nullptr);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(waited);
  EXPECT_EQ(g_page->restricts, 0);
  EXPECT_NE(err.find("Flash movie file://" + folder + "/claims%204%20GB.swf: its header claims 4294967295 bytes"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The page may read the movie and, when all four are installed, the
// runtime's libraries: nothing else.
TEST_F(FlashPlayedPageTest, ThePageMayReadTheMovieAndTheRuntimesLibraries) {
  ASSERT_NE(g_page, nullptr);
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  EXPECT_EQ(g_page->allowed(), std::vector<std::string>{"file:///m/a.swf"});

  std::filesystem::create_directories(folder + "/builtins");
  for (const char* name : {"builtin.abc", "playerglobal.abcs", "playerglobal.json", "avmplus.abc"})
    ASSERT_TRUE(Put(folder + "/builtins/" + name, "x"));
  SetFlashRuntimeFolderForTesting(folder);
  // Another movie: this page never loads, and a movie whose page did not
  // load is not asked of the runtime again.
  view->loadHTMLString("<html></html>", "file:///m/c.swf");
  const std::string b = "file://" + folder + "/builtins/";
  EXPECT_EQ(g_page->allowed(), (std::vector<std::string>{"file:///m/c.swf", b + "avmplus.abc", b + "builtin.abc",
                                                         b + "playerglobal.abcs", b + "playerglobal.json"}));

  // One of them missing: none of them.
  std::filesystem::remove(folder + "/builtins/avmplus.abc");
  SetFlashRuntimeFolderForTesting(folder);
  view->loadHTMLString("<html></html>", "file:///m/b.swf");
  EXPECT_EQ(g_page->allowed(), std::vector<std::string>{"file:///m/b.swf"});
}

// A tick that asks again in 1 ms on every tick is not followed sooner
// than half a frame after one the clock fired: at 12 frames a second, a
// second of play ticks at most 25 times, not a thousand.
TEST_F(FlashPlayedPageTest, ATickThatAsksTooSoonIsHeldToHalfAFrame) {
  ASSERT_NE(g_page, nullptr);
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  g_page->on_wait = [] {
    g_page->CallScript("bridge", "say", "loaded 48 12");
    g_page->FinishLoad();
  };
  g_page->tick_answer = "3 1 1 1";
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_TRUE(view->showsRuntimePage());
  const int before = g_page->ticks;
  EXPECT_GE(before, 1);
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_GE(g_page->ticks - before, 20);
  EXPECT_LE(g_page->ticks - before, 25);
  // A tick that says what no tick says is not followed at all.
  g_page->tick_answer = "3 1 1 0";
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
  const int stopped = g_page->ticks;
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(g_page->ticks, stopped);
  platform::RunLoop::Current().SetClock(nullptr);
}

// Driven, a movie that follows its timeline alone is ticked when it is
// looked at, not at each frame, and its page's scripts are not compiled;
// one with a frame's script is ticked at each frame, compiled.
TEST_F(FlashPlayedPageTest, AMovieThatFollowsItsTimelineIsTickedOnlyWhenLookedAt) {
  ASSERT_NE(g_page, nullptr);
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  LoadsAs("loaded 48 12");
  g_page->tick_answer = "3 1 1 83";
  const std::vector<uint8_t> still = HandMovie(Tags({kShow, kStop}));
  ASSERT_TRUE(Put(folder + "/still.swf", std::string(still.begin(), still.end())));
  const auto asked = [](const std::string& call) {
    return std::any_of(g_page->scripts.begin(), g_page->scripts.end(),
                       [&](const std::string& s) { return s.find(call) != std::string::npos; });
  };
  view->loadHTMLString("<html></html>", "file://" + folder + "/still.swf");
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_TRUE(view->showsRuntimePage());
  EXPECT_TRUE(asked("qvxFlashDrive(true)"));
  EXPECT_FALSE(g_page->compiles_scripts());
  const int loaded = g_page->ticks;
  platform::RunLoop::Current().RunFor(std::chrono::seconds(2));
  EXPECT_EQ(g_page->ticks, loaded);
  view->WillDisplay();
  EXPECT_EQ(g_page->ticks, loaded + 1);
  // Once it stands, a look asks nothing.
  g_page->tick_answer = "3 0 0 -1";
  view->WillDisplay();
  view->WillDisplay();
  EXPECT_EQ(g_page->ticks, loaded + 2);

  const std::vector<uint8_t> scripted = HandMovie(Tags({{0x01, 0x03, 0x00}, kShow, kStop}));
  ASSERT_TRUE(Put(folder + "/scripted.swf", std::string(scripted.begin(), scripted.end())));
  g_page->tick_answer = "3 1 1 83";
  g_page->scripts.clear();
  LoadsAs("loaded 48 12");
  view->loadHTMLString("<html></html>", "file://" + folder + "/scripted.swf");
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_TRUE(view->showsRuntimePage());
  EXPECT_TRUE(asked("qvxFlashDrive()"));
  EXPECT_TRUE(g_page->compiles_scripts());
  const int again = g_page->ticks;
  platform::RunLoop::Current().RunFor(std::chrono::seconds(2));
  EXPECT_GE(g_page->ticks - again, 20);
  platform::RunLoop::Current().SetClock(nullptr);
}

// A forged post of a rate of next to nothing loads as any: its frames are
// half an hour apart at least, and nothing it gives overflows.
TEST_F(FlashPlayedPageTest, ARateOfNextToNothingHoldsTicksHalfAnHourApart) {
  ASSERT_NE(g_page, nullptr);
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  g_page->on_wait = [] {
    g_page->CallScript("bridge", "say", "loaded 1 1e-9");
    g_page->FinishLoad();
  };
  g_page->tick_answer = "0 1 1 1";
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_TRUE(view->showsRuntimePage());
  EXPECT_EQ(view->movieFrameRate(), 1e-9);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(2));
  const int first = g_page->ticks;
  platform::RunLoop::Current().RunFor(std::chrono::minutes(29));
  EXPECT_EQ(g_page->ticks, first);
  platform::RunLoop::Current().RunFor(std::chrono::minutes(1));
  EXPECT_EQ(g_page->ticks, first + 1);
  platform::RunLoop::Current().SetClock(nullptr);
}

TEST_F(FlashPlayedPageTest, RulesThatCannotBeSetUpShowThePlaceholderAtOnce) {
  ASSERT_NE(g_page, nullptr);
  g_page->rules_error = "the rules\x1b[8m do not compile";
  bool waited = false;
  g_page->on_wait = [&] { waited = true; };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  EXPECT_FALSE(waited);  // nothing waits for a page that will not load
  EXPECT_TRUE(view->isLoading());
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(view->isLoading());
  EXPECT_FALSE(view->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(view->element()), nullptr);
  EXPECT_NE(err.find("requests cannot be restricted (the rules [8m do not compile)"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // The next load sets the rules up again.
  g_page->rules_error.clear();
  g_page->on_wait = [] {
    g_page->CallScript("bridge", "say", "loaded 10 12");
    g_page->FinishLoad();
  };
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(g_page->restricts, 2);
  EXPECT_TRUE(view->showsRuntimePage());
  EXPECT_EQ(view->movieStatus(), "loaded 10 12");
}

// Rules whose compile fails while the headless view waits for the page
// end the wait at once, not at its bound.
TEST_F(FlashPlayedPageTest, RulesThatFailWhileThePageIsAwaitedEndTheWait) {
  ASSERT_NE(g_page, nullptr);
  g_page->on_wait = [] { g_page->FailRules("the rules do not compile"); };
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/a.swf");
  EXPECT_TRUE(g_page->waited_out);
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(view->isLoading());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(view->element()), nullptr);
  EXPECT_NE(err.find("requests cannot be restricted (the rules do not compile)"), std::string::npos) << err;
  EXPECT_EQ(err.find("does not load"), std::string::npos) << err;
}

// A headless page that never loads is ended once its bound passes: the
// movie asked for again before the load is told finished shows the notice
// at once, without a second wait; said once, with the movie's name.
TEST_F(FlashPlayedPageTest, APageThatNeverLoadsIsWaitedForOnce) {
  ASSERT_NE(g_page, nullptr);
  testing::internal::CaptureStderr();
  view->loadHTMLString("<html></html>", "file:///m/never.swf");
  EXPECT_FALSE(g_page->waited_out);
  view->loadHTMLString("<html></html>", "file:///m/never.swf");
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_page->waits, 1);
  EXPECT_FALSE(view->isLoading());
  EXPECT_FALSE(view->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(view->element()), nullptr);
  EXPECT_NE(err.find("Flash movie file:///m/never.swf: its page does not load"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The page's process ends unasked, while the headless view waits for its
// load or after: said with the movie's name and why, the wait ends at
// once, and the box shows the notice instead of the page's last picture.
TEST_F(FlashPlayedPageTest, APageWhoseProcessEndsShowsTheNoticeAndIsSaid) {
  ASSERT_NE(g_page, nullptr);
  const struct {
    const char* what;
    bool in_load;
    bool over_memory;
    const char* said;
  } cases[] = {
      {"over its memory while it loads", true, true, "Flash movie file:///m/big1.swf: its page took more than the "},
      {"over its memory as it plays", false, true, "Flash movie file:///m/big2.swf: its page took more than the "},
      {"crashed as it plays", false, false, "Flash movie file:///m/big3.swf: its page's process ended unexpectedly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string movie = std::string("file:///m/big") + (c.in_load ? "1" : c.over_memory ? "2" : "3") + ".swf";
    g_page->on_wait = [&] {
      if (c.in_load) {
        g_page->EndProcess(c.over_memory);
        return;
      }
      g_page->CallScript("bridge", "say", "loaded 10 12");
      g_page->FinishLoad();
    };
    platform::TakeRunFailures();
    testing::internal::CaptureStderr();
    // The page's own function sets the box the notice takes.
    view->loadHTMLString("<html><script>function SetFrame(w, h) {}</script></html>", movie);
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_TRUE(g_page->waited_out);
    if (!c.in_load) {
      ASSERT_TRUE(view->showsRuntimePage());
      EXPECT_FALSE(view->engine()->WebView()->IsHidden());
      g_page->EndProcess(c.over_memory);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(view->showsRuntimePage());
    auto* notice = dynamic_cast<CPDFlashPlaceholder*>(view->element());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Box().width(), 320);
    EXPECT_EQ(notice->notice(),
              c.over_memory ? CPDFlashPlaceholder::kOverMemoryNotice : CPDFlashPlaceholder::kEndedNotice);
    EXPECT_TRUE(view->engine()->WebView()->IsHidden());
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    // Headless, the movie is not shown as recorded: the run ends with
    // status 1, the movie named.
    const std::vector<std::string> failures = platform::TakeRunFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Flash movie " + movie + ": " +
                               (c.over_memory ? "ended for its memory bound" : "its page's process ended") +
                               "; it is not shown as recorded");
    EXPECT_EQ(err.find("does not load"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// While the page loads it may go to the movie's own address, which it is
// loaded as, and nowhere else; once it has loaded, not even there.
TEST_F(FlashPlayedPageTest, OnceLoadedThePageMayNotGoEvenToTheMoviesAddress) {
  ASSERT_NE(g_page, nullptr);
  const std::string movie = "file:///m/a.swf";
  bool own = false, other = true;
  g_page->on_wait = [&] {
    own = g_page->Navigate(movie);
    other = g_page->Navigate("file:///m/b.swf");
    g_page->CallScript("bridge", "say", "loaded 10 12");
    g_page->FinishLoad();
  };
  view->loadHTMLString("<html></html>", movie);
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_FALSE(view->isLoading());
  ASSERT_TRUE(view->showsRuntimePage());
  EXPECT_TRUE(own);
  EXPECT_FALSE(other);
  for (const std::string& url : {movie, movie + "?x", movie + "#x", std::string("about:blank")}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(g_page->Navigate(url));
    EXPECT_FALSE(g_page->Navigate(url, false));
  }
  EXPECT_TRUE(view->showsRuntimePage());
}

// A jump onto a movie played from its start hands it a position run on by
// the meeting's time in milliseconds (the run-on part in its unit word, as
// the document channel gives it): the movie goes to the frame whose time
// has come there, the time times the rate, floored (the next frame is not
// due until its own time), round the loop past the movie's last frame;
// played or paused, driven headless or as in a window, on the manual
// clock.
TEST_F(FlashPlayedPageTest, AJumpLandsTheMovieOnTheFrameWhoseTimeHasCome) {
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(50));
  platform::RunLoop::Current().SetClock(&clock);
  const struct {
    const char* loaded;  // what the movie's load tells: its frames and rate
    int32_t ms;
    int frame;
  } cases[] = {
      {"loaded 48 12", 0, 0},
      {"loaded 48 12", 83, 0},
      {"loaded 48 12", 84, 1},
      {"loaded 48 12", 1050, 12},
      {"loaded 48 12", 1083, 12},
      {"loaded 48 12", 1084, 13},
      {"loaded 96 24", 1041, 24},
      {"loaded 96 24", 1042, 25},
      {"loaded 100 25", 1039, 25},
      {"loaded 100 25", 1040, 26},
      {"loaded 90 30", 1033, 30},
      {"loaded 90 30", 1034, 31},
      {"loaded 120 15", 2066, 30},
      {"loaded 120 15", 2067, 31},
      // Past the end of a movie of 4 s: 48.6, 60.996 and 61.008 frames in.
      {"loaded 48 12", 4050, 0},
      {"loaded 48 12", 5083, 12},
      {"loaded 48 12", 5084, 13},
      // Ten frames of 15 fps: 20.985 and 21 frames in.
      {"loaded 10 15", 1399, 0},
      {"loaded 10 15", 1400, 1},
  };
  for (const bool in_a_window : {false, true}) {
    SetFlashPagesAsInAWindowForTesting(in_a_window);
    for (const bool paused : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loaded) + ", " + std::to_string(c.ms) + " ms" + (paused ? ", paused" : ", played") +
                     (in_a_window ? ", as in a window" : ", driven"));
        platform::ui::View host(platform::gfx::Rect(0, 0, 1000, 800));
        inlay_testing::QuietNotifySink sink;
        auto player = std::make_unique<CFlashCtrlView>();
        player->SetIPlayerNotifySink(&sink);
        Rect frame{};
        frame.right = 400;
        frame.bottom = 300;
        player->initWithFrame(&host, frame);
        ASSERT_NE(g_page, nullptr);
        int frames = 0;
        ASSERT_EQ(std::sscanf(c.loaded, "loaded %d", &frames), 1);
        g_page->movie_frames = frames;
        g_page->movie_frame = -1;
        const std::string loaded = c.loaded;
        g_page->on_wait = [loaded] {
          g_page->CallScript("bridge", "say", loaded);
          g_page->FinishLoad();
        };
        player->AttachMovieFromFileURL("file:///m/a.swf");
        platform::RunLoop::Current().RunUntilIdle();
        if (in_a_window) g_page->on_wait();  // nothing waits on a window's page: it tells when it loads
        platform::RunLoop::Current().RunUntilIdle();
        CPDFlashContainerControl& control = *player->GetPDFlashContainerControl();
        ASSERT_GT(control.GetFrameRate(), 0);
        ASSERT_EQ(control.GetLength(), frames);
        CVideoPos at(c.ms);
        at.m_nUnit = c.ms;
        if (paused) {
          at.m_nExtra = -1;  // a position that does not move on
          player->Pause(at);
        } else {
          player->Play(at);
        }
        EXPECT_EQ(g_page->movie_frame, c.frame);
        EXPECT_EQ(control.GetCurrentPosition(), c.frame);
        player.reset();
        platform::RunLoop::Current().RunUntilIdle();
      }
    }
  }
  SetFlashPagesAsInAWindowForTesting(false);
  platform::RunLoop::Current().SetClock(nullptr);
}

// The document hands a movie's record twice: once as its node replays it,
// once more as its tick plays it, and in a window a busy machine's while
// later (the node meanwhile told the play dated by how late it was taken
// in, or where a jump put it). The record told again is the same play or
// pause, not a new one from its position: the movie stays on the meeting's
// clock, on the manual clock here. A 12 fps movie of 48 frames, its page
// as in a window's (a driven page is run to the frame due as it is drawn).
TEST_F(FlashPlayedPageTest, ARecordToldAgainLaterKeepsTheMovieOnTheFrameDue) {
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(50));
  platform::RunLoop::Current().SetClock(&clock);
  auto at = [](int32_t value, int32_t run_ms) {
    CVideoPos p(value);
    p.m_nUnit = run_ms;
    return p;
  };
  const struct {
    const char* what;
    int32_t dated_ms;  // the play told again dated by so much
    int again_us;      // when the record comes again
    int pause_ms;      // the pause, that long after the first play
    int32_t held_ms;   // the pause told again held where play had it, if so
    int frame;         // floor((dated + pause) x 12 / 1000), or of held
  } cases[] = {
      {"taken in 20 ms late, told again at once", 20, 0, 1500, 0, 18},
      {"taken in 20 ms late, told again 0.3 ms later", 20, 300, 1500, 0, 18},
      {"taken in 20 ms late, told again 500 ms later", 20, 500000, 1500, 0, 18},
      {"a jump 2.73 s in, told again 8 ms later", 2730, 8000, 500, 0, 38},
      {"a jump 2.73 s in, told again 700 ms later", 2730, 700000, 770, 0, 42},
      {"the pause taken in 250 ms late, told again held 1.52 s in", 20, 0, 1750, 1520, 18},
  };
  SetFlashPagesAsInAWindowForTesting(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ui::View host(platform::gfx::Rect(0, 0, 1000, 800));
    inlay_testing::QuietNotifySink sink;
    auto player = std::make_unique<CFlashCtrlView>();
    player->SetIPlayerNotifySink(&sink);
    Rect frame{};
    frame.right = 400;
    frame.bottom = 300;
    player->initWithFrame(&host, frame);
    ASSERT_NE(g_page, nullptr);
    g_page->movie_frames = 48;
    g_page->movie_frame = -1;
    g_page->on_wait = [] {
      g_page->CallScript("bridge", "say", "loaded 48 12");
      g_page->FinishLoad();
    };
    player->AttachMovieFromFileURL("file:///m/a.swf");
    platform::RunLoop::Current().RunUntilIdle();
    g_page->on_wait();  // a window's page tells when it loads
    platform::RunLoop::Current().RunUntilIdle();
    CPDFlashContainerControl& control = *player->GetPDFlashContainerControl();
    ASSERT_GT(control.GetFrameRate(), 0);
    // The record (a play from the first frame), then the same play dated.
    player->Play(at(0, 0));
    player->Play(at(c.dated_ms, c.dated_ms));
    clock.Advance(std::chrono::microseconds(c.again_us));
    platform::RunLoop::Current().RunUntilIdle();
    player->Play(at(0, 0));
    clock.Advance(std::chrono::milliseconds(c.pause_ms) - std::chrono::microseconds(c.again_us));
    platform::RunLoop::Current().RunUntilIdle();
    // The presenter's pause, which names the frame its own page stood on
    // (none: 0), told twice too.
    player->Pause(at(0, 0));
    if (c.held_ms > 0) {
      CVideoPos held = at(c.held_ms, c.held_ms);
      held.m_nExtra = -1;  // a position that does not move on
      player->Pause(held);
    }
    EXPECT_EQ(g_page->movie_frame, c.frame);
    clock.Advance(std::chrono::milliseconds(300));
    platform::RunLoop::Current().RunUntilIdle();
    player->Pause(at(0, 0));
    EXPECT_EQ(g_page->movie_frame, c.frame);
    EXPECT_EQ(control.GetCurrentPosition(), c.frame);
    EXPECT_EQ(player->GetCurrentPosition().m_nValue, c.frame);
    player.reset();
    platform::RunLoop::Current().RunUntilIdle();
  }
  SetFlashPagesAsInAWindowForTesting(false);
  platform::RunLoop::Current().SetClock(nullptr);
}

// Paused where the meeting holds it (its play run on to the pause, on a
// frame's boundary: 1.5 s is frame 18 of a 12 fps movie), the movie stands
// on that frame though the pause reaches it a little before or after its
// own clock says so.
TEST_F(FlashPlayedPageTest, APauseWhereTheMeetingHoldsTheMovieHoldsThatFrame) {
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(50));
  platform::RunLoop::Current().SetClock(&clock);
  SetFlashPagesAsInAWindowForTesting(true);
  for (const int reaches_us : {1499000, 1500000, 1500400}) {
    SCOPED_TRACE(std::to_string(reaches_us) + " us after the play");
    platform::ui::View host(platform::gfx::Rect(0, 0, 1000, 800));
    inlay_testing::QuietNotifySink sink;
    auto player = std::make_unique<CFlashCtrlView>();
    player->SetIPlayerNotifySink(&sink);
    Rect frame{};
    frame.right = 400;
    frame.bottom = 300;
    player->initWithFrame(&host, frame);
    ASSERT_NE(g_page, nullptr);
    g_page->movie_frames = 48;
    g_page->movie_frame = -1;
    g_page->on_wait = [] {
      g_page->CallScript("bridge", "say", "loaded 48 12");
      g_page->FinishLoad();
    };
    player->AttachMovieFromFileURL("file:///m/a.swf");
    platform::RunLoop::Current().RunUntilIdle();
    g_page->on_wait();
    platform::RunLoop::Current().RunUntilIdle();
    player->Play(CVideoPos(0));
    clock.Advance(std::chrono::microseconds(reaches_us));
    platform::RunLoop::Current().RunUntilIdle();
    CVideoPos held(1500);
    held.m_nUnit = 1500;
    held.m_nExtra = -1;
    player->Pause(held);
    EXPECT_EQ(g_page->movie_frame, 18);
    EXPECT_EQ(player->GetCurrentPosition().m_nValue, 18);
    player.reset();
    platform::RunLoop::Current().RunUntilIdle();
  }
  SetFlashPagesAsInAWindowForTesting(false);
  platform::RunLoop::Current().SetClock(nullptr);
}

// ---- a window's page that goes silent ----------------------------------------------------

// A page run as in a window, on the loop's manual clock: the page speaks
// when the test says, as a busy machine lets it.
class SilentPageTest : public FlashPlayedPageTest {
 protected:
  void SetUp() override {
    FlashPlayedPageTest::SetUp();
    SetFlashPagesAsInAWindowForTesting(true);
    platform::RunLoop::Current().SetClock(&clock);
  }
  void TearDown() override {
    SetFlashPagesAsInAWindowForTesting(false);
    FlashPlayedPageTest::TearDown();  // restores the system clock
  }
  void Load() {
    ASSERT_NE(g_page, nullptr);
    view->loadHTMLString("<html><script>function SetFrame(w, h) {}</script></html>", "file:///m/a.swf");
    g_page->CallScript("bridge", "say", "loaded 48 12");
    g_page->FinishLoad();
    platform::RunLoop::Current().RunUntilIdle();
    ASSERT_EQ(g_page->waits, 0);  // nothing waits on a window's page
    ASSERT_TRUE(view->showsRuntimePage());
    ASSERT_NE(dynamic_cast<CPDFlashRuntimeElement*>(view->element()), nullptr);
  }
  void Tell(const std::string& state) { g_page->CallScript("bridge", "say", state); }
  void Run(std::chrono::milliseconds span) { platform::RunLoop::Current().RunFor(span); }
  // The page tells its state every beat for span.
  void Beat(std::chrono::milliseconds beat, std::chrono::milliseconds span, const std::string& state) {
    for (auto t = beat; t <= span; t += beat) {
      Run(beat);
      Tell(state);
    }
  }
  platform::ManualClock clock;
};

using std::chrono::milliseconds;

TEST_F(SilentPageTest, AStandingPageOnItsBeatOutlastsABurstOfJumps) {
  testing::internal::CaptureStderr();
  Load();
  Beat(milliseconds(4000), milliseconds(12000), "state 0 0 0");
  // Just before its next word, 28 jumps 30 ms apart; the busy page tells
  // of them at its next beat.
  Run(milliseconds(3900));
  for (int i = 0; i < 28; ++i) {
    view->callWebScriptMethod("GotoFrame", {V::Number(i + 1)});
    Run(milliseconds(30));
  }
  Run(milliseconds(4000));
  Tell("state 28 0 28");
  Beat(milliseconds(4000), milliseconds(20000), "state 28 0 28");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(view->showsRuntimePage());
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(kMovie + "CurrentFrame()"), "28");
  EXPECT_EQ(err, "");
}

// Playing, the page tells twice a second; held 5 s (a process stopped
// and let go again) it goes on as it was, and so it does when the player
// itself was held and finds the page's word only after its own look.
TEST_F(SilentPageTest, APageThatSpeaksAgainAfterAStallKeepsItsMovie) {
  const struct {
    const char* what;
    std::function<void()> stall;
  } cases[] = {
      {"the page held 5 s", [this] { Run(milliseconds(5000)); }},
      {"the page held up to its bound",
       [this] { Run(milliseconds(CPDFlashRuntimeElement::kSilenceLimit) - milliseconds(500)); }},
      {"the player held 20 s",
       [this] {
         clock.Advance(std::chrono::seconds(20));
         Run(milliseconds(1));  // its look comes before the page's word is read
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    Load();
    view->callWebScriptMethod("StartMovie", {});
    Beat(milliseconds(500), milliseconds(5000), "state 5 1 1");
    c.stall();
    Tell("state 70 1 1");
    Beat(milliseconds(500), milliseconds(15000), "state 80 1 1");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(view->showsRuntimePage());
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(kMovie + "IsPlaying()"), "true");
    EXPECT_EQ(err, "");
  }
}

// Silent past the bound, the page is ended once: stderr names the movie,
// and the box says the movie stopped answering, not that Flash cannot be
// played here.
TEST_F(SilentPageTest, APageSilentPastItsBoundIsEndedAndTheBoxSaysItStoppedAnswering) {
  testing::internal::CaptureStderr();
  Load();
  view->callWebScriptMethod("StartMovie", {});
  Beat(milliseconds(500), milliseconds(3000), "state 3 1 1");
  Run(milliseconds(CPDFlashRuntimeElement::kSilenceLimit));
  EXPECT_TRUE(view->showsRuntimePage());
  Run(milliseconds(1000));
  Run(milliseconds(5000));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(view->showsRuntimePage());
  auto* notice = dynamic_cast<CPDFlashPlaceholder*>(view->element());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->notice(), CPDFlashPlaceholder::kStoppedNotice);
  EXPECT_EQ(err, "Flash movie file:///m/a.swf: the page does not answer (a script that does not end?); it is ended\n");
  platform::gfx::RecordingContext rec;
  view->Draw(rec, view->bounds());
  const auto texts = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "The Flash movie stopped answering");
  EXPECT_NE(texts[0].text, CPDFlashPlaceholder::kNotice);
}

}  // namespace
