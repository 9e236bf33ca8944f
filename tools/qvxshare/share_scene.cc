/*
 * Builds a timed list of drawing steps and uses it twice: ShareSceneScript writes it as script
 * lines for the sending side, and Reference paints the same steps into a bitmap to show what the
 * screen should be at a given time. ToleranceZones compares variants of that painting to learn
 * where text and lossy blocks show, and Compare measures a shown picture against the reference
 * with those zones. DrawPointer adds the pointer afterwards. The painting and pointer code stop at
 * the first step later than the asked time, so a step list must be in time order.
 */
#include "tools/qvxshare/share_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/text.h"
#include "platform/gfx/retained.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxshare {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::gfx::RetainedImage;

// The time counts milliseconds from the start of the scene; ShareSceneScript adds the start within
// the recording.
ShareStep Fill(uint32_t at, int x, int y, int w, int h, uint32_t rgb) {
  ShareStep s;
  s.kind = ShareStep::Kind::kFill;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = w, s.height = h, s.rgb = rgb;
  return s;
}

// A photo-like tile: smooth colour ramps that differ from tile to tile.
ShareStep Photo(uint32_t at, int x, int y, int side, int seed) {
  ShareStep s;
  s.kind = ShareStep::Kind::kBitmap;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = side, s.height = side;
  s.pixels_width = side, s.pixels_height = side;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double u = double(i) / side, v = double(j) / side;
      // The ramps need no clamp: 127 plus or minus 120 stays within 7 to 247, and blue within 27
      // to 227.
      const uint32_t r = uint32_t(127 + 120 * std::sin(3 * u + seed));
      const uint32_t g = uint32_t(127 + 120 * std::cos(2 * v + 0.7 * seed));
      const uint32_t b = uint32_t(127 + 100 * std::sin(u + v + 1.3 * seed));
      s.pixels.push_back(r << 16 | g << 8 | b);
    }
  return s;
}

// A chart-like screen area sent as blocks: bars on a ruled ground, in
// colours of the 6 x 6 x 6 cube, which the reduced-colour mode keeps as
// they are (white it would turn into its nearest keep colour, 0xF8F8F8).
ShareStep Blocks(uint32_t at, int x, int y, int w, int h) {
  ShareStep s;
  s.kind = ShareStep::Kind::kBlocks;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = w, s.height = h;
  s.pixels_width = w, s.pixels_height = h;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Each bar takes 40 columns, 8 of ground and then 32 of colour, and rises from the bottom
      // edge. With h = 256, bar 1 has the limit 30 + 37 = 67 and so fills the lowest 66 rows. The
      // remainder is taken by h - 40, so h must not be 40, and it should be larger for the bars to
      // fit.
      const int bar = i / 40;
      const bool inBar = i % 40 >= 8 && h - j < 30 + (bar * 37) % (h - 40);
      s.pixels.push_back(inBar ? (bar % 2 ? 0x3366CCu : 0xFF9933u) : j % 20 == 0 ? 0xCCCCCCu : 0x99CCFFu);
    }
  return s;
}

// A photo sent as lossy blocks: the tiles' ramps over a larger area, with
// a soft highlight.
ShareStep LossyPhoto(uint32_t at, int x, int y, int w, int h) {
  ShareStep s;
  s.kind = ShareStep::Kind::kBlocks;
  s.at_ms = at;
  // Reference treats block steps with a dlc other than 12 as lossy, which is how this area gets
  // its own tolerance zone.
  s.dlc = 11;
  s.x = x, s.y = y;
  s.width = s.pixels_width = w;
  s.height = s.pixels_height = h;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double u = double(i) / w, v = double(j) / h;
      // The highlight is 1 at 60% of the width and 40% of the height and fades with distance: 0.2
      // away along one axis it is exp(-0.32), about 0.73.
      const double glow = std::exp(-((u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4)) * 8);
      const uint32_t r = uint32_t(110 + 70 * u + 40 * glow);
      const uint32_t g = uint32_t(130 + 50 * std::sin(2 * v) + 30 * glow);
      const uint32_t b = uint32_t(170 - 50 * v * u + 25 * glow);
      s.pixels.push_back(std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u));
    }
  return s;
}

// A line typed into the editor; no ':' or '"' in it.
ShareStep Typed(uint32_t at, int x, int y, std::string text) {
  ShareStep s;
  s.kind = ShareStep::Kind::kText;
  s.at_ms = at;
  // The height doubles as the font size in Reference, where the baseline is set 12 rows below y to
  // suit it. The width is not set, as neither Call nor Reference reads it for text.
  s.x = x, s.y = y, s.height = 16, s.rgb = 0x202020;
  s.text = std::move(text);
  return s;
}

ShareStep Pattern(uint32_t at, int x, int y, int w, int h) {
  ShareStep s;
  s.kind = ShareStep::Kind::kPattern;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = w, s.height = h;
  s.pixels_width = 8, s.pixels_height = 8;
  // Bricks: two courses of four rows, the upper one offset by half a brick.
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      // Rows 3 and 7 are the level joints. The upright joint is in column 7 for the upper course
      // and column 3 for the lower, so the 8 x 8 tile joins up with its neighbours when repeated.
      const bool mortar = j % 4 == 3 || (j < 4 ? i == 7 : i == 3);
      s.pixels.push_back(mortar ? 0xD8D0C0u : 0xA04030u);
    }
  return s;
}

// Width and height hold the distance to the end point, not a size, and both end points are
// painted: dx = 480 covers 481 pixels. Keep dx or dy at 0, because Reference paints the line as a
// filled box, which matches a level or upright line but not a slanting one.
ShareStep Line(uint32_t at, int x, int y, int dx, int dy, uint32_t rgb) {
  ShareStep s;
  s.kind = ShareStep::Kind::kLine;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = dx, s.height = dy, s.rgb = rgb;
  return s;
}

// The box is the destination; sx and sy are the top left corner the pixels come from.
ShareStep Copy(uint32_t at, int x, int y, int w, int h, int sx, int sy) {
  ShareStep s;
  s.kind = ShareStep::Kind::kCopy;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = w, s.height = h, s.source_x = sx, s.source_y = sy;
  return s;
}

// The position is that of the hot spot, not of the shape's top left corner; DrawPointer takes the
// hot spot off.
ShareStep Pointer(uint32_t at, int x, int y) {
  ShareStep s;
  s.kind = ShareStep::Kind::kPointer;
  s.at_ms = at;
  s.x = x, s.y = y;
  return s;
}

// An arrow, black edged and white inside, its hot spot at its tip.
ShareStep Arrow(uint32_t at) {
  ShareStep s;
  s.kind = ShareStep::Kind::kPointerShape;
  s.at_ms = at;
  s.pixels_width = s.pixels_height = 32;
  s.pixels.assign(32 * 32, ShareStep::kTransparent);
  // The outline is a triangle that widens by one pixel a row and is cut by i + j <= 26: row 13 is
  // the widest with 14 pixels, and row 19, the last, has 8.
  auto inside = [](int i, int j) { return i >= 0 && j >= 0 && j < 20 && i <= j && i + j <= 26; };
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) {
      if (!inside(i, j)) continue;
      // An inside pixel is edge when one of its four direct neighbours is outside, which gives a
      // black border one pixel wide without a second shape.
      const bool edge = !inside(i - 1, j) || !inside(i + 1, j) || !inside(i, j - 1) || !inside(i, j + 1);
      s.pixels[size_t(j * 32 + i)] = edge ? ShareStep::kBlack : ShareStep::kWhite;
    }
  return s;
}

// A text beam that inverts what it covers, its hot spot at its middle.
ShareStep Beam(uint32_t at) {
  ShareStep s;
  s.kind = ShareStep::Kind::kPointerShape;
  s.at_ms = at;
  s.x = 4, s.y = 9;
  s.pixels_width = s.pixels_height = 32;
  s.pixels.assign(32 * 32, ShareStep::kTransparent);
  for (int j = 0; j < 19; ++j)
    for (int i = 0; i < 9; ++i) {
      // The top and bottom rows leave column 4 open, so each serif is two strokes of four pixels
      // beside the stem, which runs from row 1 to row 17.
      const bool serif = (j == 0 || j == 18) && i != 4;
      if (serif || (i == 4 && j > 0 && j < 18)) s.pixels[size_t(j * 32 + i)] = ShareStep::kInverted;
    }
  return s;
}

// The AND (and == true) or XOR mask of a pointer: bottom-up 1-bit rows,
// padded to 4 bytes, the leftmost pixel in the high bit.
std::vector<uint8_t> PointerMask(const ShareStep& s, bool and_mask) {
  // Rows round up to whole 32-bit words, so a pointer 32 wide has 4 bytes a row and one 33 wide
  // would have 8.
  const int stride = (s.pixels_width + 31) / 32 * 4;
  std::vector<uint8_t> out(size_t(stride) * size_t(s.pixels_height));
  for (int j = 0; j < s.pixels_height; ++j)
    for (int i = 0; i < s.pixels_width; ++i) {
      const uint32_t p = s.pixels[size_t(j) * size_t(s.pixels_width) + size_t(i)];
      // The two masks together encode the four pixel values as AND/XOR pairs: black 0/0, white
      // 0/1, transparent 1/0, inverted 1/1. A change to one mask's test must keep the pairs
      // distinct.
      const bool bit = and_mask ? (p == ShareStep::kTransparent || p == ShareStep::kInverted)
                                : (p == ShareStep::kWhite || p == ShareStep::kInverted);
      // Pixel 10 of a row lands in byte 1 under the bit 0x80 >> 2, which is 0x20.
      if (bit) out[size_t(s.pixels_height - 1 - j) * size_t(stride) + size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
    }
  return out;
}

// Bottom-up 32-bit DIB rows (B, G, R, 0) of top-down pixels.
std::vector<uint8_t> Dib32(const ShareStep& s) {
  // Rows of 4-byte pixels already end on a 4-byte boundary, so no padding is needed. A pixel
  // 0x3366CC is stored as CC 66 33 00.
  std::vector<uint8_t> out(size_t(s.pixels_width) * size_t(s.pixels_height) * 4);
  for (int j = 0; j < s.pixels_height; ++j)
    for (int i = 0; i < s.pixels_width; ++i) {
      const uint32_t c = s.pixels[size_t(j) * size_t(s.pixels_width) + size_t(i)];
      uint8_t* p = out.data() + (size_t(s.pixels_height - 1 - j) * size_t(s.pixels_width) + size_t(i)) * 4;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 0;
    }
  return out;
}

// Turns a step's 0xRRGGBB pixels into an opaque image, rows kept top-down; Dib32 flips the same
// pixels for the script.
Image PixelsImage(const ShareStep& s) {
  Image image(s.pixels_width, s.pixels_height);
  for (int j = 0; j < s.pixels_height; ++j)
    for (int i = 0; i < s.pixels_width; ++i) {
      const uint32_t c = s.pixels[size_t(j) * size_t(s.pixels_width) + size_t(i)];
      image.SetPixel(i, j, {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
    }
  return image;
}

Color Rgb(uint32_t c) { return Color{((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, 1}; }

// Gives one step as a call argument of a share_send line, its fields parted by ':'. Steps with
// pixels carry them as hex text, so the script needs no picture files beside it.
std::string Call(const ShareStep& s) {
  // The clip is the whole desktop, so it cuts nothing that lies on the screen. The pointer calls
  // go without one.
  const std::string clip = ":clip=0,0," + std::to_string(kDesktopWidth) + "," + std::to_string(kDesktopHeight);
  const std::string box = ":x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
                          ":width=" + std::to_string(s.width) + ":height=" + std::to_string(s.height);
  char colour[16];
  switch (s.kind) {
    case ShareStep::Kind::kFill:
      std::snprintf(colour, sizeof colour, "0x%06X", unsigned(s.rgb));
      return "call=OpaqueRectangle" + box + ":color=" + colour + clip;
    case ShareStep::Kind::kPattern:
      return "call=PatternBlt" + box + ":rop3=0xF0:brushStyle=4:brushBits=32:brushPixels=" + qvxrec::HexText(Dib32(s)) + clip;
    // The size sent is that of the pixels, while Reference draws into the step's width and height.
    // The two must be equal, as Photo sets them, or the reference would show a scaled picture. The
    // same holds for kBlocks below.
    case ShareStep::Kind::kBitmap:
      return "call=MemoryBlt:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
             ":bitmapWidth=" + std::to_string(s.pixels_width) + ":bitmapHeight=" + std::to_string(s.pixels_height) +
             ":bits=32:pixels=" + qvxrec::HexText(Dib32(s)) + clip;
    case ShareStep::Kind::kCopy:
      return "call=ScreenBlt" + box + ":sourceX=" + std::to_string(s.source_x) +
             ":sourceY=" + std::to_string(s.source_y) + clip;
    case ShareStep::Kind::kPointer:
      return "call=PointerMove:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y);
    case ShareStep::Kind::kPointerShape:
      return "call=MonoPointer:hotX=" + std::to_string(s.x) + ":hotY=" + std::to_string(s.y) +
             ":width=" + std::to_string(s.pixels_width) + ":height=" + std::to_string(s.pixels_height) +
             ":and=" + qvxrec::HexText(PointerMask(s, true)) + ":xor=" + qvxrec::HexText(PointerMask(s, false));
    // The script wants an end point, so the stored distance is added to the start: x = 120 with
    // width 480 ends at 600.
    case ShareStep::Kind::kLine:
      std::snprintf(colour, sizeof colour, "0x%06X", unsigned(s.rgb));
      return "call=Line:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
             ":endX=" + std::to_string(s.x + s.width) + ":endY=" + std::to_string(s.y + s.height) +
             ":color=" + colour + ":penWidth=1" + clip;
    case ShareStep::Kind::kBlocks:
      return "call=NewMemoryBlt:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
             ":bitmapWidth=" + std::to_string(s.pixels_width) + ":bitmapHeight=" + std::to_string(s.pixels_height) +
             ":gridWidth=64:gridHeight=64:dlc=" + std::to_string(s.dlc) + ":bits=32:pixels=" +
             qvxrec::HexText(Dib32(s)) + clip;
    case ShareStep::Kind::kText:
      // Quoted: the face and the text have blanks.
      std::snprintf(colour, sizeof colour, "0x%06X", unsigned(s.rgb));
      return "call=\"Text:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
             ":height=" + std::to_string(s.height) + ":face=" + kEditorFace + ":color=" + colour + clip +
             ":text=" + s.text + "\"";
  }
  // Reached just for a kind without a case above; ShareSceneScript would then write a line with
  // nothing for that step.
  return {};
}

}  // namespace

// Steps must be added in time order, and those with the same time in painting order, since later
// ones cover earlier ones. The coordinates depend on each other: a step after a scroll has to
// allow for what has moved.
std::vector<ShareStep> SampleShareScene() {
  std::vector<ShareStep> s;
  // The desktop, the window with its title bar and its white client area.
  s.push_back(Fill(0, 0, 0, kDesktopWidth, kDesktopHeight, 0x2E5A88));
  // The window spans 80 to 1200 across and 60 to 740 down. The client area leaves a border of 8
  // pixels at the sides and the bottom, and the scrolls below rely on its place and size.
  s.push_back(Fill(0, 80, 60, 1120, 680, 0xC8C8C8));
  s.push_back(Fill(0, 80, 60, 1120, 32, 0x1F3F6F));
  s.push_back(Fill(0, 88, 100, 1104, 632, 0xFFFFFF));
  s.push_back(Arrow(0));
  s.push_back(Pointer(500, 300, 300));
  // The drawing: filled rectangles, one over another.
  s.push_back(Fill(4000, 120, 140, 300, 180, 0xF0C020));
  s.push_back(Fill(6000, 200, 200, 260, 160, 0x3080D0));
  s.push_back(Pointer(6500, 330, 280));
  s.push_back(Fill(8000, 160, 380, 420, 24, 0x20A040));
  // Ruled lines under the drawing, and a frame of lines round the wall.
  for (int k = 0; k < 4; ++k) s.push_back(Line(9000 + 250 * uint32_t(k), 120, 420 + 8 * k, 480, 0, 0x404040));
  // The frame runs 10 pixels outside the wall on all four sides: the wall covers x 640 to 1040 and
  // y 140 to 340, the lines lie at 630, 1050, 130 and 350.
  s.push_back(Line(10000, 630, 130, 420, 0, 0xC02020));
  s.push_back(Line(10000, 630, 350, 420, 0, 0xC02020));
  s.push_back(Line(10000, 630, 130, 0, 220, 0xC02020));
  s.push_back(Line(10000, 1050, 130, 0, 220, 0xC02020));
  // A pattern brush fills a wall.
  s.push_back(Pattern(12000, 640, 140, 400, 200));
  s.push_back(Pointer(12500, 840, 240));
  // Photo-like tiles, cached bitmaps one by one.
  for (int k = 0; k < 6; ++k) s.push_back(Photo(16000 + 1000 * uint32_t(k), 120 + 72 * k, 460, 40, k));
  s.push_back(Pointer(22500, 400, 500));
  // A click into the editor (the sample's voices say "now the editor"
  // then): its text pane opens under the pointer.
  s.push_back(Pointer(kEditorClickMs, 700, 400));
  s.push_back(Fill(kEditorClickMs, 640, 380, 420, 60, 0xFFF8D0));
  // A length of 419 paints 420 pixels, just the width of the pane.
  s.push_back(Line(kEditorClickMs, 640, 380, 419, 0, 0x808080));
  // Two lines are typed into it.
  s.push_back(Typed(kEditorClickMs + 1000, 648, 386, "Spring plan, draft two"));
  s.push_back(Typed(kEditorClickMs + 2500, 648, 410, "Move the chart up; keep the photos."));
  // The client area scrolls up by 120 rows; the band it leaves is cleared.
  s.push_back(Copy(30000, 88, 100, 1104, 512, 88, 220));
  s.push_back(Fill(30000, 88, 612, 1104, 120, 0xFFFFFF));
  s.push_back(Pointer(31000, 700, 420));
  // A second scroll, by 40 rows.
  s.push_back(Copy(40000, 88, 100, 1104, 592, 88, 140));
  s.push_back(Fill(40000, 88, 692, 1104, 40, 0xFFFFFF));
  // A photo comes as lossy blocks into the band the scrolls cleared.
  s.push_back(LossyPhoto(44000, 120, 480, 320, 192));
  s.push_back(Pointer(45000, 1000, 650));
  // A chart comes as DLC screen blocks, then one bar of it changes.
  s.push_back(Blocks(50000, 640, 420, 480, 256));
  s.push_back(Pointer(52000, 900, 500));
  // The arrow gives way to the beam at the same moment as the move, so both go out in one record.
  s.push_back(Beam(52000));
  // This is the chart's first bar made taller: the chart starts at x = 640 and its bar 8 columns
  // in, at 648, 32 wide. The fill ends at 600 + 76 = 676, the chart's bottom edge.
  s.push_back(Fill(55000, 648, 600, 32, 76, 0x20A040));
  return s;
}

// The last step is at 55000, which leaves 5 seconds of still picture. Raise this when steps are
// added past it.
uint32_t ShareSceneLength() { return 60000; }

// Writes the channel line, then a record that announces the desktop size, then the drawing records
// in time order.
std::string ShareSceneScript(const std::vector<ShareStep>& steps, int channel, uint32_t start_ms) {
  const std::string ch = std::to_string(channel);
  std::string out = "channel " + ch + " qvxas\n";
  out += "at " + std::to_string(start_ms) + " " + ch + " share asce=4 pdu=UpdateLocalInfoPDU:localInfo.desktopWidth=" +
         std::to_string(kDesktopWidth) + ":localInfo.desktopHeight=" + std::to_string(kDesktopHeight) + "\n";
  // The map sorts the records by time and gathers the steps that share one, in the order they have
  // in the list.
  std::map<uint32_t, std::string> calls;  // one record per step time
  for (const ShareStep& s : steps) {
    std::string& line = calls[s.at_ms];
    line += (line.empty() ? "" : " ") + Call(s);
  }
  for (const auto& [at, line] : calls)
    out += "at " + std::to_string(start_ms + at + 1) + " " + ch + " share_send asce=4 " + line + "\n";
  return out;
}

namespace {

// The reference; `variant` leaves the text out (1) or inverts the lossy
// blocks (2), to find where they show.
Image Reference(const std::vector<ShareStep>& steps, uint32_t at_ms, int variant) {
  BitmapContext c(kDesktopWidth, kDesktopHeight, BitmapContext::Origin::kTopLeft);
  // Edges must fall on whole pixels without blended colours, because most of the screen is later
  // compared exactly.
  c.SetAntialias(false);
  for (const ShareStep& s : steps) {
    // Ends at the first later step, so an earlier step placed after it in the list would be lost.
    if (s.at_ms > at_ms) break;
    const Rect box{{double(s.x), double(s.y)}, {double(s.width), double(s.height)}};
    switch (s.kind) {
      case ShareStep::Kind::kFill:
        c.SetFillColor(Rgb(s.rgb));
        c.FillRect(box);
        break;
      case ShareStep::Kind::kPattern:
        // Save and Restore keep the pattern from staying in force for the fills that follow.
        c.Save();
        c.SetFillPattern(RetainedImage(PixelsImage(s)));
        c.FillRect(box);
        c.Restore();
        break;
      case ShareStep::Kind::kBitmap:
      case ShareStep::Kind::kBlocks: {
        Image pixels = PixelsImage(s);
        // Flipping all bits changes each channel of each pixel, so a lossy pixel that is still
        // visible differs from the normal picture whatever its colour. Later steps paint over the
        // inverted pixels as usual, and scrolls carry them along.
        if (variant == 2 && s.kind == ShareStep::Kind::kBlocks && s.dlc != 12)
          for (int j = 0; j < pixels.height(); ++j)
            for (int i = 0; i < pixels.width(); ++i) {
              auto p = pixels.PixelAt(i, j);
              p.r = uint8_t(~p.r), p.g = uint8_t(~p.g), p.b = uint8_t(~p.b);
              pixels.SetPixel(i, j, p);
            }
        c.DrawImage(box, pixels);
        break;
      }
      case ShareStep::Kind::kText: {
        if (variant == 1) break;
        // Set as the share sets text: 1-bit glyphs of the face at their
        // hinted advances, the baseline 12 pixels below the top.
        namespace raster = platform::gfx::raster;
        // The glyphs are drawn into a raster copy of the whole screen, which then replaces the
        // canvas content, so that they blend with what the earlier steps painted.
        raster::Bitmap32 bits = raster::Bitmap32::FromImage(c.ToImage());
        raster::TextRun run;
        run.font = raster::RasterFonts::Shared().FontNumber(kEditorFace);
        run.size = s.height;
        raster::RasterFonts::Shared().Draw(bits, s.x, s.y + 12, s.text, run, s.rgb);
        c.DrawImage(Rect{{0, 0}, {double(kDesktopWidth), double(kDesktopHeight)}}, bits.ToImage());
        break;
      }
      case ShareStep::Kind::kCopy: {
        // The copy reads from a snapshot because source and destination overlap in a scroll.
        const RetainedImage before = c.Snapshot();
        c.Save();
        c.ClipToRect(box);
        // The whole old screen is drawn shifted, and the clip lets just the destination box
        // through. In the first scroll the shift is 100 - 220 = -120, which brings row 220 to row
        // 100.
        c.DrawImage(Rect{{double(s.x - s.source_x), double(s.y - s.source_y)},
                         {double(kDesktopWidth), double(kDesktopHeight)}},
                    before);
        c.Restore();
        break;
      }
      case ShareStep::Kind::kLine:
        c.SetFillColor(Rgb(s.rgb));
        // The added 1 takes in the end point and gives a level line, whose height is 0, its one
        // row.
        c.FillRect(Rect{{double(s.x), double(s.y)}, {double(s.width + 1), double(s.height + 1)}});
        break;
      case ShareStep::Kind::kPointer:
      case ShareStep::Kind::kPointerShape:
        break;  // the pointer is drawn over the screen, not into it
    }
  }
  return c.ToImage();
}

// Alpha is left out: just the visible colour counts.
bool SameColour(const Image::Pixel& a, const Image::Pixel& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

Image ReferenceScreen(const std::vector<ShareStep>& steps, uint32_t at_ms) { return Reference(steps, at_ms, 0); }

// Finds the zones by difference instead of from the steps' boxes, so they follow text and photos
// through scrolls and leave out what later steps have covered.
std::vector<uint8_t> ToleranceZones(const std::vector<ShareStep>& steps, uint32_t at_ms) {
  const Image screen = Reference(steps, at_ms, 0);
  const Image untyped = Reference(steps, at_ms, 1);
  const Image inverted = Reference(steps, at_ms, 2);
  std::vector<uint8_t> zones(size_t(kDesktopWidth) * kDesktopHeight, kExact);
  for (int y = 0; y < kDesktopHeight; ++y)
    for (int x = 0; x < kDesktopWidth; ++x) {
      const size_t at = size_t(y) * kDesktopWidth + size_t(x);
      // Taking the maximum keeps a kGlyphEdge that a neighbour has already written here, which
      // needs kGlyphEdge to be larger than kNear.
      if (!SameColour(screen.PixelAt(x, y), inverted.PixelAt(x, y))) zones[at] = std::max<uint8_t>(zones[at], kNear);
      if (SameColour(screen.PixelAt(x, y), untyped.PixelAt(x, y))) continue;
      // A text pixel marks itself and its eight neighbours, cut at the screen's border, so a glyph
      // shifted by one pixel stays in the zone. It overwrites kNear, so text on a lossy photo
      // counts as text.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < kDesktopWidth && ny < kDesktopHeight)
            zones[size_t(ny) * kDesktopWidth + size_t(nx)] = kGlyphEdge;
        }
    }
  return zones;
}

// Puts the reference at (left, top) of the shown picture, which must cover it there. The zones are
// indexed by the reference's width, so they must come from a screen of the same size.
Closeness Compare(const Image& shown, int left, int top, const Image& reference, const std::vector<uint8_t>& zones) {
  Closeness out;
  double sum[3] = {}, glyph_sum[3] = {};
  for (int y = 0; y < reference.height(); ++y)
    for (int x = 0; x < reference.width(); ++x) {
      const auto a = shown.PixelAt(left + x, top + y), b = reference.PixelAt(x, y);
      const int d[3] = {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)};
      const size_t at = size_t(y) * size_t(reference.width()) + size_t(x);
      // A pixel without a zone entry is held to the exact rule, so an empty vector asks for an
      // exact match everywhere.
      const uint8_t zone = at < zones.size() ? zones[at] : uint8_t(kExact);
      if (zone == kExact) {
        // Counts pixels, not channels: a pixel off in all three adds 1.
        out.inexact += d[0] || d[1] || d[2] ? 1 : 0;
        continue;
      }
      if (zone == kGlyphEdge) {
        for (int k = 0; k < 3; ++k) glyph_sum[k] += d[k];
        ++out.glyph_pixels;
        continue;
      }
      // The worst channel decides: differences of 3, 0 and 9 are judged as 9. A far pixel still
      // goes into the mean below.
      if (std::max({d[0], d[1], d[2]}) > kNearest) ++out.far;
      for (int k = 0; k < 3; ++k) sum[k] += d[k];
      ++out.near_pixels;
    }
  for (int k = 0; k < 3; ++k) {
    // Without pixels in a zone its mean is 0, which also avoids a division by zero; read it
    // together with the pixel count.
    out.mean[k] = out.near_pixels ? sum[k] / out.near_pixels : 0;
    out.glyph_mean[k] = out.glyph_pixels ? glyph_sum[k] / out.glyph_pixels : 0;
  }
  return out;
}

// Shape and position come from separate steps, so the latest of each is looked up on its own. In
// the sample the arrow is set at 0 but the first position comes at 500, so no pointer is drawn
// before that.
void DrawPointer(const std::vector<ShareStep>& steps, uint32_t at_ms, Image& image) {
  const ShareStep* shape = nullptr;
  const ShareStep* where = nullptr;
  for (const ShareStep& s : steps) {
    if (s.at_ms > at_ms) break;
    if (s.kind == ShareStep::Kind::kPointerShape) shape = &s;
    if (s.kind == ShareStep::Kind::kPointer) where = &s;
  }
  if (shape == nullptr || where == nullptr) return;
  // The shape's x and y are its hot spot: the beam's 4, 9 at position 900, 500 puts the top left
  // corner at 896, 491.
  const int left = where->x - shape->x, top = where->y - shape->y;
  for (int j = 0; j < shape->pixels_height; ++j)
    for (int i = 0; i < shape->pixels_width; ++i) {
      const int x = left + i, y = top + j;
      // A pointer near the border is cut off there, not moved inward.
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      const uint32_t p = shape->pixels[size_t(j) * size_t(shape->pixels_width) + size_t(i)];
      auto c = image.PixelAt(x, y);
      if (p == ShareStep::kBlack) c.r = c.g = c.b = 0;
      if (p == ShareStep::kWhite) c.r = c.g = c.b = 255;
      // Inversion depends on the screen below, so the picture must be finished before the pointer
      // goes on, and a second call on the same image would turn the beam back.
      if (p == ShareStep::kInverted) c.r = uint8_t(255 - c.r), c.g = uint8_t(255 - c.g), c.b = uint8_t(255 - c.b);
      if (p != ShareStep::kTransparent) image.SetPixel(x, y, c);
    }
}

}  // namespace qvxshare
