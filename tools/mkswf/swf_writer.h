// A writer of small uncompressed Flash movies (AVM1, or AVM2 with code that
// does nothing): the header with its
// frame rectangle, rate and count, and the few tags a test movie needs
// (background colour, shapes of filled boxes, placing and removing them,
// frame actions, frames). Nothing of a movie is committed; tests, benches
// and the sample write the movies they need.
#pragma once

#include <cstdint>
#include <span>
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
// The DoABC tag's body of that movie: its flags, its name, the code.
std::vector<uint8_t> IdleScriptCode();

// Where the counting movie draws frame n's marker, in pixels.
struct MarkerBox {
  int x, y, width, height;
};
MarkerBox CountingMarker(int frame, int height = 240);

}  // namespace mkswf
