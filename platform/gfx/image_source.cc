/*
 * Turns encoded bytes into frames that can be asked for by index. FromData sniffs the data and,
 * for a GIF, reads its images at once into palette indexes with their disposal and delay, while
 * the bytes of other formats are copied and decoded only when Frame is called. Frame replays the
 * GIF's images from the first up to the one wanted on a blank screen, so nothing is cached between
 * calls and a later frame costs more. The records own their data, and neither the input nor the
 * giflib object is needed afterwards.
 */
#include "platform/gfx/image_source.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::gfx {

namespace {

struct Reader {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

// Hands over what is left when less remains than asked; giflib treats the short count as a read
// error. pos never passes the end, so the subtraction cannot wrap.
int Read(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(length, 0)), r->data.size() - r->pos);
  std::memcpy(out, r->data.data() + r->pos, n);
  r->pos += n;
  return int(n);
}

// Reads every image of the GIF; stops at the first that cannot be read or
// that would pass the pixel budget. A frame that restores the screen costs
// a copy of the screen whenever a later frame is composed, so it counts the
// screen's pixels as well.
std::vector<ImageSource::GifFrame> ReadGifFrames(std::span<const uint8_t> data, uint64_t screen, size_t max_frames) {
  std::vector<ImageSource::GifFrame> frames;
  Reader reader{data};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, Read, &error);
  if (!gif) return frames;
  uint64_t budget = Image::kMaxPixels;
  ImageSource::GifFrame next;  // carries the graphic control of the next image
  for (bool done = false; !done && frames.size() < max_frames;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
      // Graphic control: flags (disposal in bits 2-4, bit 0: transparent
      // index given), delay in hundredths (little-endian), transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        // Flags of 0x09 give disposal (9 >> 2) & 7 = 2 and, with bit 0 set, a transparent index.
        // Delay bytes 10, 0 mean 10 hundredths.
        next.disposal = (ext[1] >> 2) & 7;
        next.delay = ext[2] | ext[3] << 8;
        next.transparent = (ext[1] & 1) ? ext[4] : -1;
      }
      // The remaining sub-blocks have to be consumed, whatever the extension, or the next record
      // would be read from the middle of one. A null ext marks the end.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          // The break leaves only the inner loop; done ends the outer one.
          done = true;
          break;
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) break;
    if (DGifGetImageDesc(gif) == GIF_ERROR) break;
    const GifImageDesc& desc = gif->Image;
    // An image's own colour table takes precedence over the GIF's shared one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || desc.Width <= 0 || desc.Height <= 0) break;
    const uint64_t pixels = uint64_t(desc.Width) * uint64_t(desc.Height);
    // On a 1000 x 1000 screen, a 200 x 100 image with disposal 3 costs 20,000 + 1,000,000 pixels.
    // The budget is charged before the indexes are allocated.
    const uint64_t cost = pixels + (next.disposal == 3 ? screen : 0);
    if (cost > budget) break;
    budget -= cost;
    ImageSource::GifFrame frame = next;
    // A graphic control applies to one image only, so the next starts from the defaults.
    next = {};
    frame.left = desc.Left, frame.top = desc.Top, frame.width = desc.Width, frame.height = desc.Height;
    for (int i = 0; i < map->ColorCount; ++i) {
      const GifColorType& c = map->Colors[i];
      frame.palette.push_back(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
    }
    frame.indexes.resize(size_t(pixels));
    // Rows in file order; interlaced images store rows in four passes.
    std::vector<int> rows;
    if (desc.Interlace) {
      // Each pair is a first row and a step. Ten rows arrive as 0, 8, then 4, then 2, 6, then 1,
      // 3, 5, 7, 9.
      const std::pair<int, int> passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
      for (auto [start, step] : passes)
        for (int y = start; y < desc.Height; y += step) rows.push_back(y);
    } else {
      for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
    }
    bool ok = true;
    for (int y : rows)
      if (DGifGetLine(gif, frame.indexes.data() + size_t(y) * size_t(desc.Width), desc.Width) == GIF_ERROR) {
        ok = false;
        break;
      }
    // An image cut short is dropped whole; the frames before it are kept.
    if (!ok) break;
    frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return frames;
}

void Paint(Image& screen, const ImageSource::GifFrame& f) {
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const int index = f.indexes[size_t(y) * size_t(f.width) + size_t(x)];
      // Skipped pixels leave the earlier picture visible, also where an index lies beyond the
      // palette. A transparent value of -1 matches no index.
      if (index == f.transparent || index >= int(f.palette.size())) continue;
      const uint32_t c = f.palette[size_t(index)];
      screen.SetPixel(f.left + x, f.top + y, {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
    }
}

void Clear(Image& screen, const ImageSource::GifFrame& f) {
  // Covers the frame's whole rectangle, including pixels that Paint skipped.
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) screen.SetPixel(f.left + x, f.top + y, {});
}

}  // namespace

// A GIF with a good header but no readable image still gives a source, with a frame count of 0.
std::optional<ImageSource> ImageSource::FromData(std::span<const uint8_t> data, size_t max_frames) {
  const std::optional<Image::Info> info = Image::Sniff(data);
  if (!info) return std::nullopt;
  ImageSource source;
  source.format_ = info->format;
  source.width_ = info->width;
  source.height_ = info->height;
  if (info->format == Image::Format::kGif)
    source.frames_ = ReadGifFrames(data, uint64_t(info->width) * uint64_t(info->height), max_frames);
  else
    source.data_.assign(data.begin(), data.end());
  return source;
}

int ImageSource::FrameCount() const {
  return format_ == Image::Format::kGif ? int(frames_.size()) : 1;
}

std::optional<Image> ImageSource::Frame(int index) const {
  if (index < 0 || index >= FrameCount()) return std::nullopt;
  if (format_ != Image::Format::kGif) return Image::FromData(data_);
  Image screen(width_, height_);
  Image saved;
  for (int i = 0; i <= index; ++i) {
    const GifFrame& f = frames_[size_t(i)];
    // The copy must be taken before painting. With frame 1 of disposal 3, Frame(2) shows frame 2
    // over frame 0, as if frame 1 had not been drawn.
    if (f.disposal == 3) saved = screen;
    Paint(screen, f);
    // The wanted frame is returned as shown, before its own disposal applies.
    if (i == index) break;
    if (f.disposal == 2) Clear(screen, f);
    if (f.disposal == 3) screen = saved;
  }
  return screen;
}

double ImageSource::FrameDelay(int index) const {
  if (format_ != Image::Format::kGif || index < 0 || index >= FrameCount()) return 0;
  return frames_[size_t(index)].delay / 100.0;
}

}  // namespace platform::gfx
