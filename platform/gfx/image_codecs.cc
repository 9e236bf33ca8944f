// JPEG through libjpeg-turbo over the managers of jpeg_memory.h and GIF
// through giflib, in memory; the PNG reader is in image.cc.
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <gif_lib.h>
#include <jpeglib.h>

#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gfx/image.h"
#include "platform/gfx/image_source.h"
#include "platform/gfx/jpeg_memory.h"

namespace platform::gfx {

namespace {

// Each side is bounded before the product is taken, so the 64-bit multiplication cannot overflow.
// 8192 x 8192 is exactly 2^26 pixels and passes; 32767 x 2049 passes both side checks and fails
// the product.
bool SidesOk(uint64_t w, uint64_t h) {
  return w > 0 && h > 0 && w <= uint64_t(Image::kMaxSide) && h <= uint64_t(Image::kMaxSide) &&
         w * h <= Image::kMaxPixels;
}

// Neither helper checks bounds: the caller has already made sure that at + 1 lies inside the data.
uint32_t Be16(std::span<const uint8_t> d, size_t at) { return uint32_t(d[at]) << 8 | d[at + 1]; }
uint32_t Le16(std::span<const uint8_t> d, size_t at) { return uint32_t(d[at + 1]) << 8 | d[at]; }

// Walks the marker segments up to the first frame header.
std::optional<Image::Info> SniffJpeg(std::span<const uint8_t> d) {
  if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8 || d[2] != 0xFF) return std::nullopt;
  size_t pos = 2;
  while (pos + 4 <= d.size()) {
    // pos stands on the 0xFF that opens a marker. A segment length that leads anywhere else ends
    // the walk as not a JPEG.
    if (d[pos] != 0xFF) return std::nullopt;
    const uint8_t marker = d[pos + 1];
    // A marker may be padded with extra 0xFF bytes. Moving one byte, not two, lets the second 0xFF
    // open the real marker.
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
    // The length counts its own two bytes but not the marker, hence the minimum of 2 and the step
    // of 2 + length. An APP0 segment at pos 2 with length 16 puts the next marker at 20.
    const size_t length = Be16(d, pos + 2);
    if (length < 2 || pos + 2 + length > d.size()) return std::nullopt;
    // C0 to CF are frame headers apart from C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // conditioning), which share the range but hold no sides.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) {
      // Eight bytes cover the length, precision, height, width and component count, so the reads
      // up to pos + 8 stay inside the segment already checked against the data. Height comes
      // before width.
      if (length < 8) return std::nullopt;
      const uint32_t h = Be16(d, pos + 5), w = Be16(d, pos + 7);
      if (!SidesOk(w, h)) return std::nullopt;
      return Image::Info{Image::Format::kJpeg, int(w), int(h)};
    }
    pos += 2 + length;
  }
  return std::nullopt;
}

std::optional<Image::Info> SniffGif(std::span<const uint8_t> d) {
  // The six signature bytes and the seven of the logical screen descriptor make 13. The sides are
  // those of the screen, not of the first image, which may be smaller.
  if (d.size() < 13 || (std::memcmp(d.data(), "GIF87a", 6) != 0 &&
                        std::memcmp(d.data(), "GIF89a", 6) != 0))
    return std::nullopt;
  const uint32_t w = Le16(d, 6), h = Le16(d, 8);
  if (!SidesOk(w, h)) return std::nullopt;
  return Image::Info{Image::Format::kGif, int(w), int(h)};
}

// The size check matters where size_t is narrower than 64 bits: a cut-off size would give a block
// smaller than the caller believes. On failure realloc leaves the old block alive, so its owner
// must still free it.
void* JpegGrow(void* block, uint64_t size) { return size > SIZE_MAX ? nullptr : std::realloc(block, size_t(size)); }
constexpr JpegAllocator kJpegMalloc = {JpegGrow, std::free};

// giflib takes a returned count other than length as a write error, so the full length is reported
// once the bytes are appended.
int GifWrite(GifFileType* gif, const GifByteType* in, int length) {
  auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
  v->insert(v->end(), in, in + length);
  return length;
}

}  // namespace

std::optional<Image::Info> Image::Sniff(std::span<const uint8_t> data) {
  if (SniffPng(data)) {
    // Both sides are big-endian 32-bit numbers in the IHDR chunk, at 16 and 20, joined here from
    // two halves: bytes 00 00 03 20 give 0 << 16 | 800. SniffPng has bounded them, so they fit an
    // int.
    const uint32_t w = Be16(data, 18) | Be16(data, 16) << 16;
    const uint32_t h = Be16(data, 22) | Be16(data, 20) << 16;
    return Info{Format::kPng, int(w), int(h)};
  }
  if (auto j = SniffJpeg(data)) return j;
  return SniffGif(data);
}

std::optional<Image> Image::FromData(std::span<const uint8_t> data) {
  const std::optional<Info> info = Sniff(data);
  if (!info) return std::nullopt;
  switch (info->format) {
    case Format::kPng: return FromPngData(data);
    case Format::kJpeg: return FromJpegData(data);
    // This goes through ImageSource, whose Frame calls back into FromData only for formats other
    // than GIF, so the two cannot recurse without end.
    case Format::kGif: return FromGifData(data);
    case Format::kUnknown: break;
  }
  return std::nullopt;
}

namespace {

// Decodes a sniffed JPEG, scanline after scanline, into the rows that
// row(y) names, in the given output colour space (CMYK streams in CMYK when
// cmyk_ok, refused otherwise). after(row, cmyk, inverted) runs on each row.
template <class Row, class After>
bool DecodeJpeg(std::span<const uint8_t> data, const Image::Info& info, J_COLOR_SPACE space, int components,
                bool cmyk_ok, Row row_at, After after) {
  jpeg_decompress_struct cinfo;
  JpegErrors err;
  JpegMemorySource src;
  // The error manager has to be in place before jpeg_create_decompress, which can itself fail and
  // keeps the err pointer while clearing the rest of the object.
  cinfo.err = JpegUseErrors(&err);
  // Everything the decoder owns lives in cinfo; a long jump lands here, and
  // nothing in this frame changes after setjmp but through pointers.
  if (setjmp(err.recovery)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The memory manager exists only after jpeg_create_decompress. The limit is 536,870,912 bytes,
  // which still fits a 32-bit long.
  cinfo.mem->max_memory_to_use = long(512) << 20;
  JpegUseMemorySource(&cinfo, &src, data.data(), data.size());
  // The caller sized its rows from the sniffed sides. If libjpeg read other sides from the stream,
  // decoding would write past those rows, so a mismatch is refused.
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width != JDIMENSION(info.width) ||
      cinfo.image_height != JDIMENSION(info.height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (cmyk && !cmyk_ok) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = cmyk ? JCS_CMYK : space;
  // The source suspends where the stream ends: a stream cut short fails
  // once the rows it holds are read.
  if (!jpeg_start_decompress(&cinfo)) ERREXIT(&cinfo, JERR_INPUT_EOF);
  // The last check before rows are written: row_at hands out space for exactly this width and
  // number of components.
  if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height ||
      cinfo.output_components != (cmyk ? 4 : components)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Adobe writers store CMYK inverted, so their marker tells the row callback that 255 means no
  // ink.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = row_at(cinfo.output_scanline);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EOF);
    after(row, cmyk, inverted);
  }
  // Every row is in: a trailer cut short (suspension here) loses nothing.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<Image> Image::FromJpegData(std::span<const uint8_t> data) {
  const std::optional<Info> info = SniffJpeg(data);
  if (!info || data.size() > (size_t(1) << 31)) return std::nullopt;
  Image img(info->width, info->height);
  const size_t stride = img.stride();
  uint8_t* pixels = img.pixels().data();
  const bool ok = DecodeJpeg(
      data, *info, JCS_EXT_RGBA, 4, true, [&](JDIMENSION y) { return pixels + size_t(y) * stride; },
      [&](uint8_t* row, bool cmyk, bool inverted) {
        if (!cmyk) return;
        for (size_t x = 0; x < stride; x += 4) {
          uint8_t* p = row + x;
          // k and the colour samples are turned into amounts of light, 255 for no ink, and
          // multiplied. An inverted sample of 128 with a black sample of 204 gives 128 * 204 / 255
          // = 102. Without inversion, 127 and 51 give the same result.
          const unsigned k = inverted ? p[3] : 255u - p[3];
          for (int c = 0; c < 3; ++c) p[c] = uint8_t((inverted ? p[c] : 255u - p[c]) * k / 255);
          // The fourth byte held black until now; it becomes alpha, and the picture is opaque.
          p[3] = 255;
        }
      });
  if (!ok) return std::nullopt;
  return img;
}

bool Image::DecodeJpegBgrBottomUp(std::span<const uint8_t> data, uint8_t* rows, size_t stride, size_t size) {
  const std::optional<Info> info = SniffJpeg(data);
  if (!info || rows == nullptr || data.size() > (size_t(1) << 31)) return false;
  const size_t h = size_t(info->height);
  // The first test also rules out a stride of 0, since a sniffed width is at least 1, so the
  // division is defined. Dividing instead of multiplying avoids overflow: size 1000 with stride
  // 300 holds 3 rows. For h = 3, picture row 0 then lands at offset 600. When decoding fails
  // later, rows already written stay in the caller's memory.
  if (stride < size_t(info->width) * 3 || size / stride < h) return false;
  return DecodeJpeg(
      data, *info, JCS_EXT_BGR, 3, false, [&](JDIMENSION y) { return rows + (h - 1 - y) * stride; },
      [](uint8_t*, bool, bool) {});
}

std::optional<std::vector<uint8_t>> Image::EncodeJpeg(int quality) const {
  if (empty()) return std::nullopt;
  jpeg_compress_struct cinfo;
  JpegErrors err;
  cinfo.err = JpegUseErrors(&err);
  // Filled by the library; on the heap, so a long jump leaves it readable.
  struct Output {
    // Zeroed, so buffer is null until the destination is installed and freeing it is harmless on
    // an early failure.
    JpegMemoryDestination dest{};
    ~Output() { std::free(dest.buffer); }
  };
  const auto out = std::make_unique<Output>();
  if (setjmp(err.recovery)) {
    jpeg_destroy_compress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_compress(&cinfo);
  if (!JpegUseMemoryDestination(&cinfo, &out->dest, kJpegMalloc)) {
    jpeg_destroy_compress(&cinfo);
    return std::nullopt;
  }
  cinfo.image_width = JDIMENSION(width_);
  cinfo.image_height = JDIMENSION(height_);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBX;  // premultiplied colour is colour over black
  // The defaults depend on in_color_space, so that is set first; quality comes after because the
  // defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels_.data()) + size_t(cinfo.next_scanline) * stride();
    // The count returned needs no check: the destination either takes the bytes or long-jumps, and
    // never suspends, so next_scanline advances by one.
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The size is final only after jpeg_finish_compress, which flushes the staged bytes. The stream
  // is copied here, and out frees the library's buffer.
  std::vector<uint8_t> bytes(out->dest.buffer, out->dest.buffer + JpegWrittenSize(out->dest));
  jpeg_destroy_compress(&cinfo);
  return bytes;
}

std::optional<Image> Image::FromGifData(std::span<const uint8_t> data) {
  if (!SniffGif(data)) return std::nullopt;
  // A limit of one frame spares the reading of later images. If the first cannot be read the
  // source has no frames, and Frame(0) gives nullopt.
  std::optional<ImageSource> source = ImageSource::FromData(data, 1);
  return source ? source->Frame(0) : std::nullopt;
}

std::optional<std::vector<uint8_t>> Image::EncodeGif() const {
  if (empty() || width_ > 65535 || height_ > 65535) return std::nullopt;
  // Straight colours of the visible pixels; index 0 is transparent.
  auto straight = [](const uint8_t* p) {
    // Undoes the premultiplication, rounded to nearest: c = 64 at alpha 128 gives (16320 + 64) /
    // 128 = 128. The cap covers a colour larger than its alpha. Both users skip alpha below 128
    // first, so p[3] is never 0 here.
    auto un = [&](uint8_t c) { return uint32_t(std::min(255u, (c * 255u + p[3] / 2) / p[3])); };
    return un(p[0]) << 16 | un(p[1]) << 8 | un(p[2]);
  };
  std::map<uint32_t, int> palette;
  bool exact = true;
  for (size_t i = 0; i < pixels_.size() && exact; i += 4) {
    if (pixels_[i + 3] < 128) continue;
    palette.emplace(straight(&pixels_[i]), 0);
    // The 256th distinct colour ends the search, since index 0 is taken and 255 entries remain.
    exact = palette.size() <= 255;
  }
  GifColorType colors[256] = {};
  int count = 1;
  if (exact) {
    for (auto& [rgb, index] : palette) {
      index = count;
      colors[count++] = {GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
    }
  } else {  // a 6 x 7 x 6 colour cube
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b)
          colors[count++] = {GifByteType(r * 51), GifByteType(g * 255 / 6), GifByteType(b * 51)};
  }
  auto index_of = [&](const uint8_t* p) -> GifPixelType {
    if (p[3] < 128) return 0;
    const uint32_t rgb = straight(p);
    // The first pass entered each visible colour, so the lookup finds it. A missing key would be
    // inserted with index 0 and turn transparent.
    if (exact) return GifPixelType(palette[rgb]);
    const int r = int(((rgb >> 16) & 255) * 5 + 127) / 255;
    const int g = int(((rgb >> 8) & 255) * 6 + 127) / 255;
    const int b = int((rgb & 255) * 5 + 127) / 255;
    // Must follow the nesting of the loops that filled the cube, which use entries 1 to 252.
    // Colour (255, 128, 0) gives r = 5, g = 3, b = 0 and index 1 + (5 * 7 + 3) * 6 + 0 = 229,
    // which holds (255, 127, 0).
    return GifPixelType(1 + (r * 7 + g) * 6 + b);
  };
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  if (!gif) return std::nullopt;
  ColorMapObject* map = GifMakeMapObject(256, colors);
  bool ok = map != nullptr;
  // The graphic control extension belongs to GIF89a. The version goes out with the screen
  // descriptor, so it is chosen before that call.
  EGifSetGifVersion(gif, true);
  ok = ok && EGifPutScreenDesc(gif, width_, height_, 8, 0, map) != GIF_ERROR;
  const GifByteType control[4] = {1, 0, 0, 0};  // transparent index 0
  ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
  ok = ok && EGifPutImageDesc(gif, 0, 0, width_, height_, false, nullptr) != GIF_ERROR;
  std::vector<GifPixelType> line(static_cast<size_t>(width_));
  for (int y = 0; ok && y < height_; ++y) {
    const uint8_t* row = pixels_.data() + size_t(y) * stride();
    for (int x = 0; x < width_; ++x) line[size_t(x)] = index_of(row + size_t(x) * 4);
    ok = EGifPutLine(gif, line.data(), width_) != GIF_ERROR;
  }
  // Closing runs whether or not the steps before succeeded, as it also releases the encoder. It
  // writes the trailer, so out is complete only after it succeeds.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  GifFreeMapObject(map);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace platform::gfx
