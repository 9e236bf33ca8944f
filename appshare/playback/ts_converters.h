// Converters from the share protocol's bitmaps, brushes, rectangle lists
// and paths to the drawing layer's pixel maps, patterns, regions, off-screen
// worlds and polygons. Each owns what it makes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/tshapi/ts_value_records.h"

class CTSBitmap2PixMap {
 public:
  CTSBitmap2PixMap() = default;
  CTSBitmap2PixMap(const CTSBitmap2PixMap&) = delete;
  CTSBitmap2PixMap& operator=(const CTSBitmap2PixMap&) = delete;
  virtual ~CTSBitmap2PixMap() { Close(); }

  int Init(uint64_t capacity);
  // A bitmap of w x |h| (h > 0: bottom row first in memory) at 1, 2, 4, 8,
  // 16, 24 or 32 bits; palette of 2^bits entries for 2 to 8 bits; the
  // colours of 0 and 1 bits for 1 bit.
  int Convert(int16_t w, int16_t h, int bits, const TSColorRGB* palette, const uint8_t* pixels, const TSColor* first,
              const TSColor* second);
  void Close();

  PixMapHandle GetPixMapHandle() { return m_pPixMap ? &m_pPixMap : nullptr; }
  const PixMap* GetPixMap() const { return m_pPixMap; }
  uint8_t* GetPixels() const { return m_pPixels; }
  uint8_t** GetPixelsHandle() { return &m_pPixels; }
  uint64_t GetCapacity() const { return m_capacity; }

 private:
  PixMapHandle m_hPixMap = nullptr;
  CTabHandle m_hCTab = nullptr;
  uint8_t* m_pPixels = nullptr;
  PixMap* m_pPixMap = nullptr;
  ColorTable* m_pCTab = nullptr;
  uint64_t m_capacity = 0;
  PixMap m_defaults;
};

class CTSBrush2Pattern {
 public:
  CTSBrush2Pattern() = default;
  CTSBrush2Pattern(const CTSBrush2Pattern&) = delete;
  CTSBrush2Pattern& operator=(const CTSBrush2Pattern&) = delete;
  virtual ~CTSBrush2Pattern() { Close(); }

  int Init(uint64_t capacity);
  int Convert(const TSBrush* brush, int16_t w, int16_t h, int bits, const TSColorRGB* palette, const uint8_t* pixels,
              const TSColor* first, const TSColor* second);
  void Close();
  // The pattern the last conversion made; null before or after a refusal.
  PixPatHandle GetPattern() const { return m_hCurrent; }

 private:
  PixPat* m_pBitmapPat = nullptr;
  CTSBitmap2PixMap m_pixMap;
  PixPat* m_pSolidPat = nullptr;
  PixPatHandle m_hCurrent = nullptr;
};

class CTSRegion2Rgn {
 public:
  CTSRegion2Rgn(int count, const TSRect16* rects);
  virtual ~CTSRegion2Rgn() = default;
  const platform::gfx::raster::Region* GetRgn() const { return &m_rgn; }

 private:
  platform::gfx::raster::Region m_rgn;
};

// An off-screen world: a pixel map and its own pixels.
struct GWorld {
  PixMap pixMap;
  PixMap* pixMapPtr = &pixMap;
  std::vector<uint8_t> pixels;
  ColorTable ctab;
  ColorTable* ctabPtr = &ctab;
};

class CTSBitmap2GWorld {
 public:
  CTSBitmap2GWorld(int16_t w, int16_t h, int bits, const TSColorRGB* palette, const uint8_t* pixels,
                   const TSColor* first, const TSColor* second);
  virtual ~CTSBitmap2GWorld();
  const GWorld* GetGWorld() const { return m_world.get(); }

 private:
  std::unique_ptr<GWorld> m_world;
  uint8_t m_bits = 0;
  int16_t m_width = 0, m_height = 0;
};

class CTSPath2Poly {
 public:
  CTSPath2Poly() = default;
  virtual ~CTSPath2Poly() = default;
  int Convert(int count, const TSPoint16* points, const uint8_t* types);
  int Draw(int count, const TSPoint16* points, const uint8_t* types, int, int16_t pen_mode, const RGBColor* back,
           const RGBColor* fore, int16_t pen_size, int, const uint8_t* pen_pattern,
           const platform::gfx::raster::Region* clip);
  // The vertices recorded by Convert, the first the pen's start.
  const std::vector<Point>& GetPoly() const { return m_poly; }

 private:
  struct Sink;
  void Walk(int count, const TSPoint16* points, const uint8_t* types, Sink& sink);
  void PolyBezierTo(Sink& sink, TSPoint16 p0, TSPoint16 p1, TSPoint16 p2, TSPoint16 p3);
  std::vector<Point> m_poly;
};

// The pixel conversion shared by pixel maps and worlds: rows of a share
// bitmap into target rows of target_row_bytes. False for a depth the target
// does not take (32 bits unless allow_32).
bool TSConvertPixels(int16_t w, int16_t h, int bits, const uint8_t* pixels, const TSColor* first, const TSColor* second,
                     uint8_t* target, uint64_t target_row_bytes, bool allow_32);
