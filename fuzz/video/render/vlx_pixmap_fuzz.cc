// Both pixel-map converters over any header and bytes; a map's memory is
// exactly as large as its bounds and row length say, so reading or writing
// past it shows.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/video/render/vlx_pixmap_input.h"
#include "video/render/vlx_pixmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kVlxPixMapInputHeader) return 0;
  const bool to_map = data[0] & 1;
  const uint16_t row_bytes = VlxPixMapInputWord(data + 1);
  const auto map_height = int16_t(VlxPixMapInputWord(data + 3));
  const auto map_width = int16_t(VlxPixMapInputWord(data + 5));
  const int third = VlxPixMapInputWord(data + 7);
  const int fourth = int16_t(VlxPixMapInputWord(data + 9));
  const uint8_t* body = data + kVlxPixMapInputHeader;
  const size_t body_size = size - kVlxPixMapInputHeader;

  const size_t map_bytes = size_t(std::abs(int(map_height))) * (row_bytes & vlxqd::kRowBytesMask);
  vlxqd::PixMap map;
  map.rowBytes = row_bytes;
  map.bounds = {0, 0, map_height, map_width};
  if (!to_map) {
    // The map holds its bytes, no more.
    if (body_size < map_bytes || map_bytes == 0) return 0;
    std::vector<uint8_t> pixels(body, body + map_bytes);
    map.baseAddr = reinterpret_cast<char*>(pixels.data());
    std::vector<unsigned char> rgb(size_t(third) + 1);
    int length = third;
    (void)ConvertPixMaptoRGB(&map, rgb.data(), length);
    return 0;
  }
  if (map_bytes == 0 || map_bytes > (1u << 24) || body_size == 0) return 0;
  std::vector<uint8_t> pixels(map_bytes);
  map.baseAddr = reinterpret_cast<char*>(pixels.data());
  std::vector<unsigned char> rgb(body, body + body_size);
  (void)ConvertRGBtoPixMap(rgb.data(), int(rgb.size()), third, fourth, &map);
  return 0;
}
