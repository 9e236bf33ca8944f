#include "tools/qvxshare/share_scene.h"

#include <cmath>
#include <map>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/retained.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxshare {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::gfx::RetainedImage;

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
      const int bar = i / 40;
      const bool inBar = i % 40 >= 8 && h - j < 30 + (bar * 37) % (h - 40);
      s.pixels.push_back(inBar ? (bar % 2 ? 0x3366CCu : 0xFF9933u) : j % 20 == 0 ? 0xCCCCCCu : 0x99CCFFu);
    }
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
      const bool mortar = j % 4 == 3 || (j < 4 ? i == 7 : i == 3);
      s.pixels.push_back(mortar ? 0xD8D0C0u : 0xA04030u);
    }
  return s;
}

ShareStep Line(uint32_t at, int x, int y, int dx, int dy, uint32_t rgb) {
  ShareStep s;
  s.kind = ShareStep::Kind::kLine;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = dx, s.height = dy, s.rgb = rgb;
  return s;
}

ShareStep Copy(uint32_t at, int x, int y, int w, int h, int sx, int sy) {
  ShareStep s;
  s.kind = ShareStep::Kind::kCopy;
  s.at_ms = at;
  s.x = x, s.y = y, s.width = w, s.height = h, s.source_x = sx, s.source_y = sy;
  return s;
}

ShareStep Pointer(uint32_t at, int x, int y) {
  ShareStep s;
  s.kind = ShareStep::Kind::kPointer;
  s.at_ms = at;
  s.x = x, s.y = y;
  return s;
}

// Bottom-up 32-bit DIB rows (B, G, R, 0) of top-down pixels.
std::vector<uint8_t> Dib32(const ShareStep& s) {
  std::vector<uint8_t> out(size_t(s.pixels_width) * size_t(s.pixels_height) * 4);
  for (int j = 0; j < s.pixels_height; ++j)
    for (int i = 0; i < s.pixels_width; ++i) {
      const uint32_t c = s.pixels[size_t(j) * size_t(s.pixels_width) + size_t(i)];
      uint8_t* p = out.data() + (size_t(s.pixels_height - 1 - j) * size_t(s.pixels_width) + size_t(i)) * 4;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 0;
    }
  return out;
}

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

std::string Call(const ShareStep& s) {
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
    case ShareStep::Kind::kBitmap:
      return "call=MemoryBlt:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
             ":bitmapWidth=" + std::to_string(s.pixels_width) + ":bitmapHeight=" + std::to_string(s.pixels_height) +
             ":bits=32:pixels=" + qvxrec::HexText(Dib32(s)) + clip;
    case ShareStep::Kind::kCopy:
      return "call=ScreenBlt" + box + ":sourceX=" + std::to_string(s.source_x) +
             ":sourceY=" + std::to_string(s.source_y) + clip;
    case ShareStep::Kind::kPointer:
      return "call=PointerMove:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y);
    case ShareStep::Kind::kLine:
      std::snprintf(colour, sizeof colour, "0x%06X", unsigned(s.rgb));
      return "call=Line:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
             ":endX=" + std::to_string(s.x + s.width) + ":endY=" + std::to_string(s.y + s.height) +
             ":color=" + colour + ":penWidth=1" + clip;
    case ShareStep::Kind::kBlocks:
      return "call=NewMemoryBlt:x=" + std::to_string(s.x) + ":y=" + std::to_string(s.y) +
             ":bitmapWidth=" + std::to_string(s.pixels_width) + ":bitmapHeight=" + std::to_string(s.pixels_height) +
             ":gridWidth=64:gridHeight=64:dlc=12:bits=32:pixels=" + qvxrec::HexText(Dib32(s)) + clip;
  }
  return {};
}

}  // namespace

std::vector<ShareStep> SampleShareScene() {
  std::vector<ShareStep> s;
  // The desktop, the window with its title bar and its white client area.
  s.push_back(Fill(0, 0, 0, kDesktopWidth, kDesktopHeight, 0x2E5A88));
  s.push_back(Fill(0, 80, 60, 1120, 680, 0xC8C8C8));
  s.push_back(Fill(0, 80, 60, 1120, 32, 0x1F3F6F));
  s.push_back(Fill(0, 88, 100, 1104, 632, 0xFFFFFF));
  s.push_back(Pointer(500, 300, 300));
  // The drawing: filled rectangles, one over another.
  s.push_back(Fill(4000, 120, 140, 300, 180, 0xF0C020));
  s.push_back(Fill(6000, 200, 200, 260, 160, 0x3080D0));
  s.push_back(Pointer(6500, 330, 280));
  s.push_back(Fill(8000, 160, 380, 420, 24, 0x20A040));
  // Ruled lines under the drawing, and a frame of lines round the wall.
  for (int k = 0; k < 4; ++k) s.push_back(Line(9000 + 250 * uint32_t(k), 120, 420 + 8 * k, 480, 0, 0x404040));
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
  // The client area scrolls up by 120 rows; the band it leaves is cleared.
  s.push_back(Copy(30000, 88, 100, 1104, 512, 88, 220));
  s.push_back(Fill(30000, 88, 612, 1104, 120, 0xFFFFFF));
  s.push_back(Pointer(31000, 700, 420));
  // A second scroll, by 40 rows.
  s.push_back(Copy(40000, 88, 100, 1104, 592, 88, 140));
  s.push_back(Fill(40000, 88, 692, 1104, 40, 0xFFFFFF));
  s.push_back(Pointer(45000, 1000, 650));
  // A chart comes as DLC screen blocks, then one bar of it changes.
  s.push_back(Blocks(50000, 640, 420, 480, 256));
  s.push_back(Pointer(52000, 900, 500));
  s.push_back(Fill(55000, 648, 600, 32, 76, 0x20A040));
  return s;
}

uint32_t ShareSceneLength() { return 60000; }

std::string ShareSceneScript(const std::vector<ShareStep>& steps, int channel, uint32_t start_ms) {
  const std::string ch = std::to_string(channel);
  std::string out = "channel " + ch + " qvxas\n";
  out += "at " + std::to_string(start_ms) + " " + ch + " share asce=4 pdu=UpdateLocalInfoPDU:localInfo.desktopWidth=" +
         std::to_string(kDesktopWidth) + ":localInfo.desktopHeight=" + std::to_string(kDesktopHeight) + "\n";
  std::map<uint32_t, std::string> calls;  // one record per step time
  for (const ShareStep& s : steps) {
    std::string& line = calls[s.at_ms];
    line += (line.empty() ? "" : " ") + Call(s);
  }
  for (const auto& [at, line] : calls)
    out += "at " + std::to_string(start_ms + at + 1) + " " + ch + " share_send asce=4 " + line + "\n";
  return out;
}

Image ReferenceScreen(const std::vector<ShareStep>& steps, uint32_t at_ms) {
  BitmapContext c(kDesktopWidth, kDesktopHeight, BitmapContext::Origin::kTopLeft);
  c.SetAntialias(false);
  for (const ShareStep& s : steps) {
    if (s.at_ms > at_ms) break;
    const Rect box{{double(s.x), double(s.y)}, {double(s.width), double(s.height)}};
    switch (s.kind) {
      case ShareStep::Kind::kFill:
        c.SetFillColor(Rgb(s.rgb));
        c.FillRect(box);
        break;
      case ShareStep::Kind::kPattern:
        c.Save();
        c.SetFillPattern(RetainedImage(PixelsImage(s)));
        c.FillRect(box);
        c.Restore();
        break;
      case ShareStep::Kind::kBitmap:
      case ShareStep::Kind::kBlocks:
        c.DrawImage(box, PixelsImage(s));
        break;
      case ShareStep::Kind::kCopy: {
        const RetainedImage before = c.Snapshot();
        c.Save();
        c.ClipToRect(box);
        c.DrawImage(Rect{{double(s.x - s.source_x), double(s.y - s.source_y)},
                         {double(kDesktopWidth), double(kDesktopHeight)}},
                    before);
        c.Restore();
        break;
      }
      case ShareStep::Kind::kLine:
        c.SetFillColor(Rgb(s.rgb));
        c.FillRect(Rect{{double(s.x), double(s.y)}, {double(s.width + 1), double(s.height + 1)}});
        break;
      case ShareStep::Kind::kPointer:
        break;  // the pointer is drawn over the screen, not into it
    }
  }
  return c.ToImage();
}

}  // namespace qvxshare
