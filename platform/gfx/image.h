// A bitmap in the system's pixel order: rows from the top, each pixel four
// bytes R, G, B, A in memory, colour premultiplied by alpha. Cairo keeps
// B,G,R,A words instead; the layer converts at its edges (BitmapContext,
// PNG files, DrawImage), so callers only ever see this order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::gfx {

class Image {
 public:
  struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
  };
  // The largest side the layer accepts (cairo's own limit).
  static constexpr int kMaxSide = 32767;

  Image() = default;
  // Transparent black. Sides outside 0..kMaxSide give an empty image.
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  size_t stride() const { return size_t(width_) * 4; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  std::span<uint8_t> pixels() { return pixels_; }
  std::span<const uint8_t> pixels() const { return pixels_; }

  // (0, 0) is the top-left pixel. Outside the image: transparent black.
  Pixel PixelAt(int x, int y) const;
  void SetPixel(int x, int y, Pixel p);

  // Images of more pixels are refused before anything is decoded.
  static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

  // PNG in and out. Reading checks the header first (signature, sides up
  // to kMaxSide, at most kMaxPixels) and refuses what cairo cannot decode;
  // writing goes to a temporary file (0600) in the target folder that is
  // renamed over the path, and reports failure (error: the step that failed
  // and the system's reason, "cannot write PATH: No space left on device").
  static std::optional<Image> FromPngFile(const std::string& path);
  static std::optional<Image> FromPngData(std::span<const uint8_t> data);
  bool WritePngFile(const std::string& path, std::string* error = nullptr) const;
  std::optional<std::vector<uint8_t>> EncodePng() const;
  // True when data starts like a PNG of acceptable size.
  static bool SniffPng(std::span<const uint8_t> data);

  // JPEG (baseline and progressive; greyscale, colour and CMYK) and GIF
  // (its first frame on its logical screen, transparency kept) in memory.
  // Each is sniffed and its sides checked from the header (1..kMaxSide, at
  // most kMaxPixels) before anything is decoded. Encoding JPEG drops alpha
  // (the colour as drawn over black); encoding GIF keeps pixels of alpha 128
  // and above, with an exact palette when there are at most 255 colours.
  enum class Format { kUnknown, kPng, kJpeg, kGif };
  struct Info {
    Format format = Format::kUnknown;
    int width = 0, height = 0;
  };
  // The format and sides, or nullopt when data is none of them or its sides
  // are refused.
  static std::optional<Info> Sniff(std::span<const uint8_t> data);
  static std::optional<Image> FromData(std::span<const uint8_t> data);  // any of the three
  static std::optional<Image> FromJpegData(std::span<const uint8_t> data);
  static std::optional<Image> FromGifData(std::span<const uint8_t> data);
  std::optional<std::vector<uint8_t>> EncodeJpeg(int quality = 90) const;
  // A JPEG straight into the caller's rows, 3 bytes a pixel in B, G, R
  // order, `stride` bytes apart, the top row last (the order of Windows
  // bitmaps); bytes past each row's pixels are left alone. False for what
  // FromJpegData refuses, for CMYK streams (FromJpegData converts those)
  // and when the rows do not fit in `size` bytes.
  static bool DecodeJpegBgrBottomUp(std::span<const uint8_t> data, uint8_t* rows, size_t stride, size_t size);
  std::optional<std::vector<uint8_t>> EncodeGif() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace platform::gfx
