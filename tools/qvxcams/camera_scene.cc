/*
 * Draws the camera pictures, converts them for the encoder and reads their frame numbers back. On
 * the way out MouthTrack turns speech into mouth openings, DrawCameraPicture paints a frame with
 * its bar code on top, and ToI420 makes the planes. On the way back LumaImage makes a grey picture
 * of a luma plane and ReadFrameCode reads the number from it. Drawing and reading take the cell
 * positions from the same Edge and Cell, so a change there moves both together. Nothing is kept
 * between calls.
 */
#include "tools/qvxcams/camera_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/font.h"

namespace qvxcams {

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Point;
using platform::gfx::Rect;

namespace {

Color Rgb(uint32_t rgb, double scale = 1) {
  auto channel = [&](int shift) { return std::min(1.0, ((rgb >> shift) & 0xFF) / 255.0 * scale); };
  return Color{channel(16), channel(8), channel(0), 1};
}

// Cell edge k (cells from the bottom or the left) of a picture this high.
int Edge(int picture_height, int k) { return int(std::lround(k * picture_height / kCodeCellsPerHeight)); }

// Pixels from the top left; x1 and y1 lie just outside the cell.
struct CellBox {
  int x0, y0, x1, y1;
};

// Bit i of the code (0 the number's most significant bit) in its cell.
CellBox Cell(int picture_height, int i) {
  // Row 0 is the upper one. At height 360 a cell is 12 pixels: bit 0 covers x 12 to 24 and y 324
  // to 336, bit 12 lies right below it, and y 348 to 360 stays white. Edges are rounded rather
  // than widths, so neighbours meet without a gap at any height.
  const int column = i % kCodeColumns, row = i / kCodeColumns;
  return {Edge(picture_height, 1 + column), picture_height - Edge(picture_height, 3 - row),
          Edge(picture_height, 2 + column), picture_height - Edge(picture_height, 2 - row)};
}

constexpr int kCodeBits = kCodeColumns * kCodeRows;

// Number 1370 is 0x55A; its nibbles sum to 20, so the check is 4 ^ 0xA = 0xE and the word 0x55AE.
// The number must fit 20 bits, or its top bits fall outside the 24 drawn.
uint32_t CodeWord(uint32_t number) { return number << 4 | FrameCodeCheck(number); }

// Four cubic arcs starting from the rightmost point; the control points lie k radii along the
// tangents.
void Ellipse(BitmapContext& c, double cx, double cy, double rx, double ry) {
  constexpr double k = 0.5522847498;  // a quarter circle as one cubic
  c.BeginPath();
  c.MoveTo({cx + rx, cy});
  c.CurveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  c.CurveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  c.CurveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  c.CurveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  c.ClosePath();
  c.FillPath();
}

void DrawFrameCode(BitmapContext& c, uint32_t number, int height) {
  const CodeArea area = FrameCodeArea(height);
  // Keeps cell edges hard, with no grey pixels between black and white. It is not switched back
  // on, so the code has to be drawn last.
  c.SetAntialias(false);
  c.SetFillColor(Color::White());
  c.FillRect(Rect(area.x, area.y, area.width, area.height));
  c.SetFillColor(Color::Black());
  const uint32_t word = CodeWord(number);
  for (int i = 0; i < kCodeBits; ++i) {
    if (((word >> (kCodeBits - 1 - i)) & 1) == 0) continue;
    const CellBox b = Cell(height, i);
    c.FillRect(Rect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0));
  }
}

// Black gives 16 and white 235, so the threshold of 128 in ReadFrameCode lies near the middle.
uint8_t Luma(int r, int g, int b) { return uint8_t(std::clamp((66 * r + 129 * g + 25 * b + 128) / 256 + 16, 0, 255)); }

}  // namespace

uint32_t FrameCodeCheck(uint32_t number) {
  uint32_t sum = 0;
  for (int shift = 0; shift < kFrameCodeBits; shift += 4) sum += (number >> shift) & 0xF;
  // Number 0 gets check 0xA rather than 0, and 0xFFFFF, with sum 75, gets 1 rather than 0xF, so
  // blank and solid areas are refused.
  return (sum & 0xF) ^ 0xA;
}

CodeArea FrameCodeArea(int picture_height) {
  // Two rows of cells plus a quiet cell above and below: at height 360 the area is 168 by 48
  // pixels from y 312.
  const int top = picture_height - Edge(picture_height, 4);
  return {0, top, Edge(picture_height, kCodeColumns + 2), picture_height - top};
}

// SendTurn finds a look here by the turn's name, and SampleCameraUser must know the same name, or
// the turn fails.
std::vector<CameraLook> SampleCameras() {
  return {{"Ann", 0xE0A060}, {"Bob", 0x60B0E0}, {"Cleo", 0xC070C0}};
}

Image DrawCameraPicture(const CameraLook& look, const CameraFrame& frame, int width, int height) {
  BitmapContext c(width, height, BitmapContext::Origin::kTopLeft);
  const double w = width, h = height;
  if (frame.flash) {
    c.SetFillColor(Color::White());
    c.FillRect(Rect(0, 0, w, h));
  } else {
    // A dark room with a lighter band that drifts across it, so every
    // frame differs from the one before even when the speaker is quiet.
    c.SetFillColor(Rgb(look.rgb, 0.25));
    c.FillRect(Rect(0, 0, w, h));
    const double band = w / 6;
    // Starts hidden past the left edge and leaves on the right. At width 640 it moves 3.2 pixels a
    // frame and starts over after about 233 frames.
    const double band_x = std::fmod(frame.number * w / 200.0, w + band) - band;
    c.SetFillColor(Rgb(look.rgb, 0.4));
    c.FillRect(Rect(band_x, 0, band, h));
    // The head sways a little.
    const double phase = 2 * std::numbers::pi * (frame.number % 100) / 100.0;
    // One sway takes 100 frames. The height swings twice as fast as the side movement, so the head
    // follows a flat figure of eight.
    const double cx = w / 2 + w * 0.03 * std::sin(phase);
    const double cy = h * 0.52 + h * 0.01 * std::sin(2 * phase);
    const double rx = h * 0.26, ry = h * 0.34;
    c.SetFillColor(Rgb(look.rgb));
    Ellipse(c, cx, cy, rx, ry);
    c.SetFillColor(Color{0.1, 0.1, 0.1, 1});
    Ellipse(c, cx - rx * 0.38, cy - ry * 0.25, rx * 0.1, ry * 0.08);
    Ellipse(c, cx + rx * 0.38, cy - ry * 0.25, rx * 0.1, ry * 0.08);
    // The mouth: a line when closed, up to a wide oval.
    const double open = std::clamp(double(frame.mouth), 0.0, 1.0);
    c.SetFillColor(Color{0.25, 0.02, 0.05, 1});
    // The lower bound of one pixel keeps a closed mouth visible as a thin line.
    Ellipse(c, cx, cy + ry * 0.45, rx * 0.42, std::max(1.0, ry * 0.28 * open));
    c.SetFillColor(Color::White());
    platform::gfx::Font font{"DejaVu Sans", h / 12, true, false, nullptr};
    c.DrawText(look.name, Point{h / 30, h / 30 + font.size}, font, Color::White());
  }
  // Drawn over the flash as well as the room, so either kind of frame can be identified.
  DrawFrameCode(c, std::min(frame.number, kMaxFrameNumber), height);
  return c.ToImage();
}

std::optional<uint32_t> ReadFrameCode(const Image& picture) {
  const int height = picture.height();
  // Below 30 pixels a cell is smaller than a pixel, and a narrower picture cannot hold all 14 cell
  // widths.
  if (height < 30 || picture.width() < Edge(height, kCodeColumns + 2)) return std::nullopt;
  uint32_t word = 0;
  for (int i = 0; i < kCodeBits; ++i) {
    const CellBox b = Cell(height, i);
    // A quarter of the cell is left out on each side, where coding smears the edges. A 12-pixel
    // cell is judged by its inner 6 by 6; a cell under 4 pixels is used whole.
    const int mx = (b.x1 - b.x0) / 4, my = (b.y1 - b.y0) / 4;
    long sum = 0, count = 0;
    for (int y = b.y0 + my; y < b.y1 - my; ++y)
      for (int x = b.x0 + mx; x < b.x1 - mx; ++x) {
        const auto p = picture.PixelAt(x, y);
        sum += Luma(p.r, p.g, p.b);
        ++count;
      }
    if (count == 0) return std::nullopt;
    word = word << 1 | (sum / count < 128 ? 1u : 0u);
  }
  const uint32_t number = word >> 4;
  if ((word & 0xF) != FrameCodeCheck(number)) return std::nullopt;
  return number;
}

std::vector<uint8_t> ToI420(const Image& picture) {
  const int w = picture.width(), h = picture.height();
  // Full-size luma and two quarter-size chroma planes: 640 by 360 takes 230400 + 2 * 57600 =
  // 345600 bytes.
  std::vector<uint8_t> out(size_t(w) * h * 3 / 2);
  uint8_t* y_plane = out.data();
  uint8_t* u_plane = y_plane + size_t(w) * h;
  uint8_t* v_plane = u_plane + size_t(w / 2) * (h / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = picture.PixelAt(x, y);
      y_plane[size_t(y) * w + x] = Luma(p.r, p.g, p.b);
    }
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      int r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const auto p = picture.PixelAt(2 * x + k % 2, 2 * y + k / 2);
        r += p.r, g += p.g, b += p.b;
      }
      r /= 4, g /= 4, b /= 4;
      // The weights sum to zero in both chroma formulas, so any grey gives exactly 128.
      u_plane[size_t(y) * (w / 2) + x] = uint8_t(std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
      v_plane[size_t(y) * (w / 2) + x] = uint8_t(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
    }
  return out;
}

Image LumaImage(std::span<const uint8_t> i420, int width, int height) {
  Image out(width, height);
  // Only the luma plane is needed, with rows packed at width bytes. A shorter buffer returns the
  // image with no pixel set.
  if (i420.size() < size_t(width) * height) return out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Back from the limited range, so mid-grey stays the threshold.
      const int v = std::clamp((int(i420[size_t(y) * width + x]) - 16) * 255 / 219, 0, 255);
      // ReadFrameCode applies Luma again, which undoes the stretch: 128 becomes 130 here and reads
      // as 128 there.
      out.SetPixel(x, y, {uint8_t(v), uint8_t(v), uint8_t(v), 255});
    }
  return out;
}

std::vector<float> MouthTrack(std::span<const TimedVoice> speech, uint32_t frame_count) {
  // Each frame's mean square over its whole window, silence included, so a
  // frame an utterance only starts in opens the mouth less.
  std::vector<double> mean_square(frame_count, 0);
  for (const TimedVoice& voice : speech) {
    // The rate is a divisor below, so an utterance without a valid one counts as silence.
    if (voice.rate <= 0) continue;
    const uint64_t rate = uint64_t(voice.rate);
    // Samples per frame, kept as a fraction: 16000 / 15 is 1066.67.
    const double window = double(voice.rate) / kCameraFps;
    for (size_t i = 0; i < voice.samples.size(); ++i) {
      // The sample's time, exactly, in frames.
      const uint64_t frame = (voice.ms * rate + i * 1000) * kCameraFps / (1000 * rate);
      // Frames only rise with i, so the rest of this utterance lies past the end too.
      if (frame >= frame_count) break;
      const double s = voice.samples[i];
      // Dividing by the full window makes partial frames count less: a voice at RMS 4000 over half
      // a frame gives 2828, an opening of about 0.68.
      mean_square[frame] += s * s / window;
    }
  }
  std::vector<float> out(frame_count, 0);
  for (uint32_t f = 0; f < frame_count; ++f) {
    const double rms = std::sqrt(mean_square[f]);
    // RMS 2150 lies halfway between the two limits and gives 0.5.
    out[f] = float(std::clamp((rms - kQuietRms) / (kLoudRms - kQuietRms), 0.0, 1.0));
  }
  return out;
}

}  // namespace qvxcams
