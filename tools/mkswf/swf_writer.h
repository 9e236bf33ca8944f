// A writer of small Flash movies (AVM1, or AVM2 with code that does
// nothing or works against its player): the header with its
// frame rectangle, rate and count, and the few tags a test movie needs
// (background colour, shapes of filled boxes, placing and removing them,
// frame actions, frames). Nothing of a movie is committed; tests, benches
// and the sample write the movies they need.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace mkswf {

// Coordinates are in twips (1/20 pixel).
struct Box {
  int32_t x, y, width, height;
};

struct Rgb {
  uint8_t r, g, b;
};

class SwfWriter {
 public:
  // width and height in pixels; the rate in frames a second (8.8 fixed).
  SwfWriter(uint8_t version, int width, int height, double fps);

  void SetBackgroundColor(Rgb color);
  // One solid fill, no lines; the boxes are its closed outlines.
  void DefineShape(uint16_t id, std::span<const Box> boxes, Rgb fill);
  void PlaceObject2(uint16_t depth, uint16_t id);
  void RemoveObject2(uint16_t depth);
  // Frame actions: the action records as given; the end action is added.
  void DoAction(std::span<const uint8_t> actions);
  // Any tag, its body as given.
  void Tag(uint16_t code, std::span<const uint8_t> body);
  void ShowFrame();
  // The whole file, ended; its frame count is the frames shown.
  std::vector<uint8_t> Finish() const;

 private:
  uint8_t version_;
  int width_, height_;
  uint16_t rate_;
  uint16_t frames_ = 0;
  std::vector<uint8_t> tags_;
};

// The movie the sample and the tests play: frames numbered 0 up, each
// frame's number drawn large in white seven-segment digits on dark blue,
// and a white marker at the foot that moves 6 px right a frame. script3:
// a movie of the newer script machine (version 9, FileAttributes saying
// so, and a DoABC tag with ScriptCode of one script that does nothing),
// whose frames are the same.
std::vector<uint8_t> CountingMovie(int frames = 48, double fps = 12, int width = 320, int height = 240,
                                   bool script3 = false);
// The counting movie (of the older machine, 320 x 240) whose frame f runs
// the actions frame_actions(f) gives (none when empty).
std::vector<uint8_t> CountingMovieWithActions(int frames, double fps,
                                              const std::function<std::vector<uint8_t>(int)>& frame_actions);
// The DoABC tag's body of that movie: its flags, its name, the code.
std::vector<uint8_t> IdleScriptCode();

// A movie of one frame, of the older script machine, that animates by
// script at 12 frames a second on a 320 x 240 dark blue stage: its
// onEnterFrame, called in every frame the movie enters, moves the counting
// movie's marker of frame 0 to where that of the frames entered before
// (modulo 48) is: the first frame shows 0.
std::vector<uint8_t> EnterFrameCountingMovie();

// The counting movie's timeline of that many frames (at most 999, 12 a
// second), whose first frame's script also counts the frames the movie
// enters, from 0 and on as its timeline comes round: its onEnterFrame
// moves a second marker, in the row kScriptCountRow, to where the
// timeline's marker of the count modulo 48 is (CountingMarker(count %
// 48, kScriptCountRow + 20)).
constexpr int kScriptCountRow = 180;
std::vector<uint8_t> ScriptCountingTimelineMovie(int frames);

// Where the counting movie draws frame n's marker, in pixels.
struct MarkerBox {
  int x, y, width, height;
};
MarkerBox CountingMarker(int frame, int height = 240);

// Older-machine actions for movies that work against their player.
namespace actions {
// ExternalInterface.call(name, argument), its result dropped.
std::vector<uint8_t> ExternalCall(const std::string& name, const std::string& argument);
// ExternalInterface.call(name, numbers...), the numbers as doubles.
std::vector<uint8_t> ExternalCallNumbers(const std::string& name, const std::vector<double>& numbers);
// ExternalInterface.call(name, s, s) of a text s of 2^doublings nines,
// made by the script.
std::vector<uint8_t> ExternalCallLongText(const std::string& name, int doublings);
// throw text: an exception no script catches.
std::vector<uint8_t> Throw(const std::string& text);
// Lists of 1000 nulls, each holding the last one made, kept in the
// variable "a": without end, or count of them.
std::vector<uint8_t> GrowingList(int count = -1);
// A function of no parameters, and a call of one, its result dropped.
std::vector<uint8_t> Function(const std::string& name, const std::vector<uint8_t>& body);
std::vector<uint8_t> Call(const std::string& name);
}  // namespace actions

// Movies for the player's tests against hostile scripts: 48 frames at 12 a
// second on a 320 x 240 dark blue stage, each frame showing the counting
// movie's marker (no number), with something of their own.
enum class Hostile {
  // The newer script machine, whose one script, run as the movie loads,
  // makes lists of 1000 nulls linking each other without end.
  kListsWhileLoading,
  // From frame 6 on, every frame makes 20,000 more of the older machine's
  // lists (about 160 MB) and keeps them all.
  kListsEachFrame,
  // In frame 30, the older machine's lists without end.
  kGrowingArray,
  // In frame 1, ExternalInterface.call("eval", ...) of a script that
  // would replace the player's tick, the rounding it works out the frame
  // with and the clock it is set, so that it shows frame 2.
  kEvalTick,
  // In frame 1, the same call of a script that posts a forged status and
  // a forged state to the player.
  kForgedPosts,
  // The same frames compressed (in stored blocks), the header claiming
  // 4 GB.
  kHugeCompressedHeader,
  // In frame 1, ExternalInterface.call("SetFrame", w, h) with -1 and -1,
  // 1e308 and 1e308, 2^31-1 and 2^31-1, or a text of 2^20 nines twice.
  kSetFrameNegative,
  kSetFrameHuge,
  kSetFrameIntMax,
  kSetFrameLongText,
  // Frame f's script calls ExternalInterface.call("GotoFrame", f + 5).
  kGotoChain,
  // Frame 6's script throws a text no script catches.
  kThrowingFrame,
  // The newer script machine, whose one script throws as the movie starts.
  kThrowingAtStart,
};
// With a length, the movie is made exactly that long by a tag no player
// reads put before its end (inside the compressed body for the compressed
// one): empty when it is longer.
std::vector<uint8_t> HostileMovie(Hostile kind, size_t length = 0);
// An uncompressed movie made exactly length bytes long so: empty when it
// is longer, or is not an uncompressed movie.
std::vector<uint8_t> PaddedMovie(std::vector<uint8_t> movie, size_t length);

}  // namespace mkswf
