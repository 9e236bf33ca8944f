// The script of a sample presentation: one command a line, '#' starts a
// comment line. Pages are listed in order; each page's lines follow its
// "page" line.
//
//   page title|shapes|pictures|bullets
//   page pdf FILE NUMBER                 a page of a PDF file, imported
//   text X Y SIZE FACE WEIGHT RRGGBB | words
//   shape KIND X Y W H [adjust=A,B,..] [fill=..] [line=..] [arrows=S:E]
//         [shadow=RRGGBB:DX:DY]
//       adjust: the preset's adjust values as a document keeps them:
//               fractions of the frame, degrees for the arcs' angles
//       fill=solid:RRGGBB | gradient:RRGGBB:RRGGBB | pattern:N:RRGGBB:RRGGBB
//            | picture:FILE
//       line=RRGGBB:WIDTH[:DASH]
//   picture FILE X Y W H
//   media movie|sound|flash FILE X Y W H a movie, sound clip or Flash movie
//                                        object of the embedded-media
//                                        player, the file carried whole in
//                                        the document
//   media stream FILE X Y W H            a streamed-movie object: the
//                                        presenter's copy streams FILE from
//                                        its own disk, so the document
//                                        carries only the name
//   bullets X Y W H SIZE FACE RRGGBB [build=click]
//   item LEVEL | words
//   embed FACE WEIGHT                    the page's characters in that face
//                                        go into the document as an
//                                        embedded subset of the installed face
//   transition CODE [speed=N]            the slide transition shown when the
//                                        page comes up: CODE the effect code
//                                        (decimal or 0x hex, kind in the high
//                                        byte, variant in the low), 0x0201 one
//                                        of the listed codes picked at random
//                                        when it plays; N 0 slow .. 2 fast
//   anim KIND SHAPE MS [ARG] [on=click|with|after] [trigger=SHAPE]
//       an effect of the page's animation, in the order of the lines; SHAPE
//       is the number of a shape line of the page (1 the first), MS the
//       effect's length. on= says what starts it (click by default);
//       trigger= puts it in the sequence a click on that shape plays
//       instead of the page's main sequence.
//       KIND fade-in                     the shape comes in, fading
//            spin DEGREES                turns by DEGREES (-3276 to 3276)
//            path X:Y[,X:Y..]            its frame's corner moves through
//                                        the points, from where it stands
//            colour RRGGBB               its fill changes to the colour
//
// FACE is a face name with '_' for each space. Coordinates and sizes are
// twips; files are named relative to the inputs
// folder the builder is given, and may not leave it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvxdeck {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

struct Box {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

struct TextLine {
  Box at;  // w and h unused
  int size = 0;
  std::string face;
  int weight = 400;
  Colour colour;
  std::string words;  // UTF-8
};

struct Fill {
  enum Kind { kNone, kSolid, kGradient, kPattern, kPicture } kind = kNone;
  Colour first, second;
  int pattern = 0;
  std::string file;
};

struct Line {
  bool present = false;
  Colour colour;
  int width = 0;
  int dash = 0;  // 0 solid
  int startArrow = 0, endArrow = 0;
};

struct Shadow {
  bool present = false;
  Colour colour;
  int dx = 0, dy = 0;
};

struct ShapeLine {
  std::string kind;  // a name of the preset table
  uint8_t code = 0;
  Box at;
  std::vector<double> adjust;
  Fill fill;
  Line line;
  Shadow shadow;
};

struct PictureLine {
  std::string file;
  Box at;
};

struct MediaLine {
  enum Kind { kMovie, kSound, kStream, kFlash } kind = kMovie;
  std::string file;
  Box at;
};

struct BulletItem {
  int level = 1;
  std::string words;
};

struct Bullets {
  bool present = false;
  Box at;
  int size = 0;
  std::string face;
  Colour colour;
  bool build = false;
  std::vector<BulletItem> items;
};

struct Embed {
  std::string face;  // as in a text line, '_' for a space
  int weight = 400;
  bool operator==(const Embed&) const = default;
};

struct AnimLine {
  enum Kind { kFadeIn, kSpin, kPath, kColour } kind = kFadeIn;
  int shape = 0;  // 1-based number of the page's shape line
  int ms = 0;
  enum Start { kOnClick = 1, kWithPrevious = 2, kAfterPrevious = 3 } start = kOnClick;
  int trigger = 0;  // shape whose click plays it; 0 the main sequence
  int degrees = 0;
  std::vector<std::pair<int32_t, int32_t>> points;
  Colour colour;
};

struct TransitionLine {
  bool present = false;
  int code = 0;
  int speed = 0;
};

struct Page {
  enum Kind { kTitle, kShapes, kPictures, kBullets, kPdf } kind = kTitle;
  std::vector<TextLine> texts;
  std::vector<Embed> embeds;
  std::vector<ShapeLine> shapes;
  std::vector<PictureLine> pictures;
  std::vector<MediaLine> media;
  Bullets bullets;
  std::string pdfFile;
  int pdfPage = 1;
  std::vector<AnimLine> anims;
  TransitionLine transition;
};

struct Script {
  std::vector<Page> pages;
};

// The preset code of a shape kind name; nullopt for a name not in the
// table.
std::optional<uint8_t> PresetCode(const std::string& name);

// Parses the whole text; on failure error says the line and why, and
// nothing is returned.
std::optional<Script> ParseScript(const std::string& text, std::string* error);

}  // namespace qvxdeck
