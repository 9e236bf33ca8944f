/*
 * Packs a bitmap into one stream of up to two coded sections and unpacks such a stream again.
 * Encoding starts in DLCCompressEx and takes the zip path at quality 100 or above, otherwise
 * FrontEnd; both leave coded sections in a CDLCCompress record, which CombineAllParts joins into
 * one block. Decoding reads the header, turns the sections into 32-bit pictures and chooses
 * between them pixel by pixel with the key colour. The zip entry points in g_DLCZipModule are null
 * until DLCInitialize runs, so before that a zip section decodes to nothing and quality 100 stores
 * plain rows.
 */
#include "appshare/dlc/dlc.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "appshare/dlc/dlc_frontend.h"
#include "appshare/dlc/dlc_lossless.h"
#include "appshare/dlc/xpeg.h"
#include "documentshare/include/hmf/kq/pd_compress.h"

DLCZipModule g_DLCZipModule = {0, nullptr, nullptr};

// ---- allocation ----

void* dlc_malloc(uint64_t size) {
  constexpr uint64_t kHead = 2 * sizeof(void*);
  // Both tests guard the sum below: the first against wrapping in 64 bits, the second against
  // being cut down where size_t is narrower.
  if (size > UINT64_MAX - kHead - 63 || size + kHead + 63 > SIZE_MAX) return nullptr;
  auto* raw = static_cast<uint8_t*>(std::malloc(size_t(size + kHead + 63)));
  if (!raw) return nullptr;
  // Room for the two words is added before rounding, so they always fit between raw and the block.
  // With 8-byte pointers and raw at 0x1008, 0x1008 + 16 + 63 = 0x1057 rounds down to 0x1040, and
  // the words lie at 0x1030 and 0x1038.
  const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + kHead + 63) & ~uintptr_t(63);
  auto* words = reinterpret_cast<uintptr_t*>(at);
  words[-1] = reinterpret_cast<uintptr_t>(raw);
  words[-2] = uintptr_t(size);
  return reinterpret_cast<void*>(at);
}

void dlc_free(void* block) {
  if (!block) return;
  // The heap knows the raw pointer, not the aligned one, so a block from plain malloc must not
  // come here: the word before it is no saved pointer.
  std::free(reinterpret_cast<void*>(static_cast<uintptr_t*>(block)[-1]));
}

void DLCFree(void* block) {
  if (block) dlc_free(block);
}

// ---- start-up ----

int dlc_cpu_detect() {
  // A result of 0 means no feature is used; type 4 gets it without any further query.
  if (dlc_get_cpu_type() == 4) return 0;
  const uint32_t* r = dlc_get_cpu_id(0);
  const uint32_t maxLeaf = r[0];
  // The vendor text comes back in the order r[1], r[3], r[2], and is compared here as three
  // little-endian words.
  const bool amd = r[1] == 0x68747541 && r[3] == 0x69746E65 && r[2] == 0x444D4163;  // "AuthenticAMD"
  if (maxLeaf == 0) return 0;
  const uint32_t edx = dlc_get_cpu_id(1)[3];
  const bool mmx = edx >> 23 & 1, sse = edx >> 25 & 1, sse2 = edx >> 26 & 1;
  if (!mmx) return 0;
  uint32_t ext = 0;
  // The highest extended leaf is asked for first, because leaf 0x80000001 may be read only if the
  // processor reports it; otherwise ext stays 0 and its bits count as absent.
  if (dlc_get_cpu_id(0x80000000)[0] >= 0x80000001) ext = dlc_get_cpu_id(0x80000001)[3];
  int f = 0x01;
  // Bit 0x02 stands for the MMX additions that came with SSE, which this vendor also reports by
  // themselves in extended bit 22.
  if (sse || (amd && (ext >> 22 & 1))) f |= 0x02;
  if (sse) f |= 0x04;
  if (sse2) f |= 0x08;
  if (ext >> 31 & 1) f |= 0x10;
  return f;
}

void dlc_cpu_restore(int features) {
  // A non-zero result of dlc_cpu_detect has bit 0x01 set, so it passes this test; 0 skips the
  // call.
  if (features & 0x33) dlc_emms();
}

int DLCInitialize() {
  // Later code reads the features from g_cpu, so this must run before any work that depends on
  // them.
  g_cpu = dlc_cpu_detect();
  dlc_cpu_restore(g_cpu);
  g_DLCZipModule.compress = &GZIP_Compress;
  g_DLCZipModule.decompress = &GZIP_Decompress;
  g_DLCZipModule.started = 1;
  return 1;
}

// The two function pointers stay bound. The zip helpers test those pointers and not `started`, so
// they go on working after this call.
void DLCUninitialize() { g_DLCZipModule.started = 0; }

void DLCResetForTest() {
  g_DLCZipModule = {0, nullptr, nullptr};
  g_cpu = 0;
}

// ---- zip and row helpers ----

uint8_t* DLCZipCompress(const uint8_t* pixels, uint32_t length, uint32_t* compressedLength) {
  if (!g_DLCZipModule.compress || !pixels || !compressedLength) return nullptr;
  // The margin of 4096 leaves room for container overhead when the input does not compress; a
  // result that long is then turned down below.
  const uint64_t room = uint64_t(length) + 4096;
  auto* out = static_cast<uint8_t*>(dlc_malloc(room));
  if (!out) return nullptr;
  unsigned long got = (unsigned long)room;
  // `got` goes in as the room available and comes back as the bytes written. A container of
  // exactly `length` bytes is still accepted, one byte more is not.
  if (g_DLCZipModule.compress(pixels, out, length, &got) != 0 || got > length) {
    dlc_free(out);
    return nullptr;
  }
  *compressedLength = uint32_t(got);
  return out;
}

uint8_t* DLCZipDecompress(const uint8_t* container, uint32_t length, uint32_t expected, uint64_t* inflated) {
  if (!g_DLCZipModule.decompress || !container) return nullptr;
  // The block is not cleared, so when fewer than `expected` bytes are inflated its tail is
  // undefined. A caller has to compare *inflated with what it needs, as DecodeSection does.
  auto* out = static_cast<uint8_t*>(dlc_malloc(expected));
  if (!out) return nullptr;
  unsigned long got = expected;
  if (g_DLCZipModule.decompress(container, out, length, &got) != 0) {
    dlc_free(out);
    return nullptr;
  }
  if (inflated) *inflated = got;
  return out;
}

int Convert24BitsTo32BitsColor(uint8_t* dst, const uint8_t* src, uint32_t width, uint32_t height) {
  // The narrow rows carry padding: at width 5 there are 15 colour bytes in a 16-byte row. The wide
  // rows have none, 20 bytes here.
  const uint64_t row = DLCRowBytes(width, 24);
  for (uint64_t y = 0; y < height; ++y) {
    // y is 64 bits wide so that the offset cannot wrap for large pictures.
    const uint8_t* s = src + y * row;
    uint8_t* d = dst + y * 4 * uint64_t(width);
    for (uint32_t x = 0; x < width; ++x, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return 0;
}

// Both sides are taken as whole rows, the wide one without gaps. For a source with its own stride,
// GZipLosslessCompress calls this once per row with a height of 1.
int Convert32BitsTo24BitsColor(uint8_t* dst, const uint8_t* src, uint32_t width, uint32_t height) {
  const uint64_t row = DLCRowBytes(width, 24);
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* s = src + y * 4 * uint64_t(width);
    uint8_t* d = dst + y * row;
    for (uint32_t x = 0; x < width; ++x, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return 0;
}

// ---- decoding ----

namespace {

// Each byte is widened before the shift, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Lets unique_ptr give a block back through dlc_free; plain delete would be handed an address that
// the heap never issued.
struct DlcBlock {
  void operator()(void* p) const { dlc_free(p); }
};
using Owned = std::unique_ptr<uint8_t, DlcBlock>;

Owned Alloc(uint64_t n) { return Owned(static_cast<uint8_t*>(dlc_malloc(n))); }

// A decoded section: 32-bit pixels and their size in bytes.
struct Picture {
  Owned px;
  uint64_t size = 0;
};

// kNone means the section adds no picture and decoding goes on without it; kFail ends the whole
// call with null.
enum class Got { kNone, kImage, kFail };

// 24-bit rows, stored or inflated, widened into a picture.
Got Widen(const uint8_t* rows, uint32_t w, uint32_t h, Picture* out) {
  // Computed in 64 bits: a 65535 x 65535 picture needs about 17 GB, which does not fit 32.
  const uint64_t wide = 4 * uint64_t(w) * h;
  out->px = Alloc(wide);
  if (!out->px) return Got::kFail;
  // The converter leaves byte 3 of each pixel alone. It has to be zero, because PixelAt compares
  // all four bytes with the key.
  std::memset(out->px.get(), 0, size_t(wide));
  Convert24BitsTo32BitsColor(out->px.get(), rows, w, h);
  out->size = wide;
  return Got::kImage;
}

// Sections of type 10 are only read in the first place.
Got DecodeSection(uint8_t type, const uint8_t* data, uint32_t length, uint32_t capacity, uint32_t w, uint32_t h,
                  bool first, Picture* out) {
  // Bytes that w x h takes as padded 24-bit rows, the least that types 0 and 2 must supply. For 5
  // x 2 that is 16 * 2 = 32.
  const uint64_t narrow = DLCRowBytes(w, 24) * h;
  switch (type) {
    case 0:
      // Stored rows are 24-bit like a zip section's; short ones fail the call.
      if (length < narrow) return Got::kFail;
      return Widen(data, w, h, out);
    case 1: {
      // The lossy picture stands under the lossless one pixel for pixel; one
      // of another size is refused before it costs a decode of its own size.
      if (length < 5 || uint32_t(data[1] << 8 | data[2]) != w || uint32_t(data[3] << 8 | data[4]) != h)
        return Got::kNone;
      // The size reported by the decoder is kept as it is; the callers compare it with 4 * w * h
      // before they touch a pixel.
      uint32_t size = 0;
      out->px.reset(DLCXpegDecompress(data, length, &size));
      if (!out->px) return Got::kNone;
      out->size = size;
      return Got::kImage;
    }
    case 2: {
      // Inflating is bounded by the capacity the caller gave, so a capacity below the picture's
      // rows could not yield a full picture.
      if (capacity < narrow) return Got::kNone;
      uint64_t inflated = 0;
      Owned rows(DLCZipDecompress(data, length, capacity, &inflated));
      if (!rows || inflated < narrow) return Got::kNone;
      return Widen(rows.get(), w, h, out);
    }
    case 10: {
      if (!first) return Got::kNone;
      const uint64_t wide = 4 * uint64_t(w) * h;
      out->px = Alloc(wide);
      if (!out->px) return Got::kFail;
      std::unique_ptr<CLosslessCompressor> coder(new (std::nothrow) CLosslessCompressor);
      if (!coder) return Got::kFail;
      auto* px = reinterpret_cast<uint32_t*>(out->px.get());
      // The three steps must run in this order, and || stops at the first that fails. The
      // half-filled picture is then freed, as kFail ends the call.
      if (!coder->StartDecompress(int(w), int(h), data, length) ||
          !coder->DecompressImage(int(w), int(h), 4 * w, px) || !coder->FinishDecompress())
        return Got::kFail;
      out->size = wide;
      return Got::kImage;
    }
    default: return Got::kNone;
  }
}

struct Header {
  uint32_t key;
  uint32_t w, h;
  uint8_t bits;
  uint8_t type1;
  uint32_t length1;
};

// Both decoders' common reading of a stream; false fails the call.
bool DecodeSections(const uint8_t* s, uint32_t L, uint32_t N, int flag1, int flag2, const Header& hd,
                    Picture* one, Picture* two) {
  if (hd.length1 && flag1 && hd.length1 <= N) {
    if (DecodeSection(hd.type1, s + 18, hd.length1, N, hd.w, hd.h, true, one) == Got::kFail) return false;
  }
  if (!flag2) return true;
  // 64-bit arithmetic keeps a length near 2^32 from wrapping and passing the bounds tests below.
  const uint64_t at = 18 + uint64_t(hd.length1);
  // Once the second section is asked for, its 5-byte head and its data must lie inside the stream,
  // even if the first section has already given a picture.
  if (at + 5 > L) return false;
  const uint8_t type2 = s[at];
  const uint32_t length2 = Le32(s + at + 1);
  if (at + 5 + length2 > L) return false;
  if (length2 == 0 || length2 > N) return true;
  return DecodeSection(type2, s + at + 5, length2, N, hd.w, hd.h, false, two) != Got::kFail;
}

// The header through length1; false for a stream that cannot be read.
bool ReadHeader(const uint8_t* s, uint32_t L, Header* hd) {
  // 18 bytes are the fixed part: 4 + 4 + 2 + 2 + 1 + 1 + 4. The stored total must equal L exactly,
  // so a stream with bytes cut off or added is refused.
  if (!s || L < 18 || Le32(s) != L) return false;
  hd->key = Le32(s + 4);
  hd->w = Le16(s + 8);
  hd->h = Le16(s + 10);
  hd->bits = s[12];
  hd->type1 = s[13];
  hd->length1 = Le32(s + 14);
  return true;
}

uint32_t PixelAt(const Picture& p, uint64_t i) { return Le32(p.px.get() + 4 * i); }

}  // namespace

uint8_t* DLCDecompressInternal(const uint8_t* s, uint32_t L, uint32_t N, int flag1, int flag2, uint32_t W,
                               uint32_t H, int outBits) {
  Header hd;
  if (!ReadHeader(s, L, &hd) || hd.w == 0 || hd.h == 0) return nullptr;
  // Both zero skips the check; if either is set, both sides are compared.
  if ((W || H) && (hd.w != W || hd.h != H)) return nullptr;
  if (hd.bits != 24 && hd.bits != 32) return nullptr;
  if (outBits != 0 && outBits != 24 && outBits != 32) return nullptr;
  // DecodeSections relies on this when it hands the first section's data to a decoder.
  if (18 + uint64_t(hd.length1) > L) return nullptr;
  Picture one, two;
  if (!DecodeSections(s, L, N, flag1, flag2, hd, &one, &two)) return nullptr;

  const uint64_t w = hd.w, h = hd.h, pixels = w * h;
  if (one.px && two.px) {
    if (one.size < 4 * pixels || two.size < 4 * pixels) return nullptr;
    const uint64_t b = outBits ? uint64_t(outBits) : hd.bits;
    const uint64_t row = DLCRowBytes(w, b);
    Owned out = Alloc(row * h);
    if (!out) return nullptr;
    // The loop writes three colour bytes per pixel, so this supplies the zeros in the row padding
    // and, at 32 bits, in byte 3.
    std::memset(out.get(), 0, size_t(row * h));
    const uint8_t* p1 = one.px.get();
    const uint8_t* p2 = two.px.get();
    for (uint64_t y = 0; y < h; ++y) {
      uint8_t* d = out.get() + y * row;
      for (uint64_t x = 0; x < w; ++x, d += b / 8) {
        const uint64_t i = y * w + x;
        // The key is a hole in the first picture through which the second shows. At any other
        // value the first picture wins.
        const uint8_t* src = PixelAt(one, i) == hd.key ? p2 + 4 * i : p1 + 4 * i;
        d[0] = src[0];
        d[1] = src[1];
        d[2] = src[2];
      }
    }
    return out.release();
  }
  // With one picture nothing is merged, so pixels of the key colour come out as they are. If
  // neither was decoded, `single` refers to an empty picture and the call fails.
  Picture& single = one.px ? one : two;
  if (!single.px || single.size < 4 * pixels) return nullptr;
  const uint64_t b = outBits ? uint64_t(outBits) : 24;
  const uint64_t row = DLCRowBytes(w, b);
  Owned out = Alloc(row * h);
  if (!out) return nullptr;
  std::memset(out.get(), 0, size_t(row * h));
  if (b == 24) {
    Convert32BitsTo24BitsColor(out.get(), single.px.get(), hd.w, hd.h);
  } else {
    // Three bytes per pixel are copied and not four, so that byte 3 stays zero.
    for (uint64_t i = 0; i < pixels; ++i) std::memcpy(out.get() + 4 * i, single.px.get() + 4 * i, 3);
  }
  return out.release();
}

uint8_t* DLCDecompress(const uint8_t* stream, uint32_t length, uint32_t capacity, int flag1, int flag2, uint32_t W,
                       uint32_t H, int outBits) {
  return DLCDecompressInternal(stream, length, capacity, flag1, flag2, W, H, outBits);
}

uint8_t* DLCDecompressEx(const uint8_t* stream, uint32_t length, uint32_t capacity, int flag1, int flag2,
                         const tagDLCImageInfo* info) {
  if (!info) return nullptr;
  return DLCDecompressInternal(stream, length, capacity, flag1, flag2, info->width, info->height);
}

uint8_t* DLCDecompress2(const uint8_t* s, uint32_t L, uint32_t N, int flag1, int flag2) {
  Header hd;
  // Two empty sections already take 23 bytes, so a stream of at least 24 has room for one byte of
  // data.
  if (L < 24 || !ReadHeader(s, L, &hd) || 18 + uint64_t(hd.length1) > L) return nullptr;
  // Sizes are not checked here, but a picture of no pixels is nothing to give.
  if (hd.w == 0 || hd.h == 0) return nullptr;
  Picture one, two;
  if (!DecodeSections(s, L, N, flag1, flag2, hd, &one, &two)) return nullptr;
  const uint64_t pixels = uint64_t(hd.w) * hd.h;
  if (one.px && two.px) {
    if (one.size < 4 * pixels || two.size < 4 * pixels) return nullptr;
    // Merging in place works because pixel i is compared before it is replaced and is not read
    // again. The first picture's buffer becomes the result and the second is freed on return.
    for (uint64_t i = 0; i < pixels; ++i)
      if (PixelAt(one, i) == hd.key) std::memcpy(one.px.get() + 4 * i, two.px.get() + 4 * i, 4);
    return one.px.release();
  }
  Picture& single = one.px ? one : two;
  if (!single.px || single.size < 4 * pixels) return nullptr;
  return single.px.release();
}

void DLCGetInfoFromCompressedBitStream(const uint8_t* s, uint32_t L, uint32_t* width, uint32_t* height,
                                       uint32_t* bitsPerPixel, uint32_t* length1) {
  Header hd;
  // When the stream cannot be read, the outputs keep their old values, so a caller should preset
  // them.
  if (!ReadHeader(s, L, &hd)) return;
  if (width) *width = hd.w;
  if (height) *height = hd.h;
  if (bitsPerPixel) *bitsPerPixel = hd.bits;
  if (length1) *length1 = hd.length1;
}

// ---- encoding ----

CDLCCompress::~CDLCCompress() {
  // The type decides which heap the block goes back to, so losslessType must change together with
  // losslessData. `stream` is not freed since it belongs to the caller, nor is lossyData, which
  // the record does not own.
  if (losslessType == 10)
    std::free(losslessData);
  else
    dlc_free(losslessData);
}

int CDLCCompress::GZipLosslessCompress(const tagDLCImageInfo* image, const tagDLCColorInfo* colour) {
  if (!image || !colour || !image->bits) return 0;
  const uint32_t w = image->width, h = image->height;
  const uint8_t* src = image->bits;
  Owned narrowed;
  uint64_t length;
  if (colour->bitCount == 32) {
    const uint64_t row = DLCRowBytes(w, 24);
    length = row * h;
    // Section lengths are 32-bit fields in the stream, so longer data is refused before anything
    // is allocated.
    if (length > UINT32_MAX) return 0;
    narrowed = Alloc(length);
    if (!narrowed) return 0;
    // Clears the row padding, which the converter skips and which would otherwise carry undefined
    // bytes into the stream.
    std::memset(narrowed.get(), 0, size_t(length));
    for (uint64_t y = 0; y < h; ++y)
      Convert32BitsTo24BitsColor(narrowed.get() + y * row, src + y * uint64_t(image->stride), w, 1);
    src = narrowed.get();
    outBitCount = 24;
  } else {
    length = uint64_t(h) * image->stride;
    if (length > UINT32_MAX) return 0;
    outBitCount = colour->bitCount;
  }
  // An earlier block must come from dlc_malloc here. The pointer is overwritten at once by the
  // next result, so it is never left dangling.
  dlc_free(losslessData);
  uint32_t zipped = 0;
  losslessData = DLCZipCompress(src, uint32_t(length), &zipped);
  if (losslessData) {
    losslessType = 2;
    losslessLength = zipped;
    return 1;
  }
  // Zip was unbound, failed or gave more bytes than it took, so the rows are stored as they are
  // with type 0.
  losslessData = static_cast<uint8_t*>(dlc_malloc(length));
  if (!losslessData) return 0;
  std::memcpy(losslessData, src, size_t(length));
  losslessType = 0;
  losslessLength = uint32_t(length);
  return 1;
}

uint8_t* CDLCCompress::CombineAllParts(const tagDLCImageInfo* image, uint32_t* outLength) {
  if (!image || !outLength) return nullptr;
  const bool one = losslessLength && losslessData;
  const bool two = lossyLength && lossyData;
  // 23 is 13 bytes of header plus two section heads of 5. A lossless section of 100 bytes alone
  // gives 123. The sum is 64-bit so that the limit can be tested.
  const uint64_t total = 23 + (one ? uint64_t(losslessLength) : 0) + (two ? uint64_t(lossyLength) : 0);
  if (total > UINT32_MAX) return nullptr;
  auto* s = static_cast<uint8_t*>(dlc_malloc(total));
  if (!s) return nullptr;
  PutLe32(s, uint32_t(total));
  std::memcpy(s + 4, &keyColor, 4);
  s[8] = uint8_t(image->width);
  s[9] = uint8_t(image->width >> 8);
  s[10] = uint8_t(image->height);
  s[11] = uint8_t(image->height >> 8);
  s[12] = 24;
  uint8_t* p = s + 13;
  // Writes one section and moves p past it. An absent one still gets its head, with type 0 and
  // length 0, because the decoder finds the second section by the first one's length.
  auto section = [&p](bool present, uint8_t type, uint32_t length, const uint8_t* data) {
    *p++ = present ? type : 0;
    PutLe32(p, present ? length : 0);
    p += 4;
    if (present) {
      std::memcpy(p, data, length);
      p += length;
    }
  };
  section(one, losslessType, losslessLength, losslessData);
  section(two, lossyType, lossyLength, lossyData);
  stream = s;
  streamLength = uint32_t(total);
  *outLength = streamLength;
  return s;
}

namespace {

// The lossless coder over an image whose colours are all in the palette;
// the section goes to the record (general heap, type 10).
bool CodeLossless(CDLCCompress* c, const std::vector<uint32_t>& palette, uint32_t w, uint32_t h,
                  const uint32_t* pixels, size_t stridePixels) {
  std::unique_ptr<CLosslessCompressor> coder(new (std::nothrow) CLosslessCompressor);
  // The decoder needs the version, the colour count and the colours before the pixels, so this
  // order is part of the format.
  if (!coder || !coder->StartCompress(uint32_t(palette.size()), int(w), int(h)) || !coder->CompressVersionNumber() ||
      !coder->CompressColorNumber(uint32_t(palette.size())))
    return false;
  for (uint32_t colour : palette)
    if (!coder->m_tree.CompressOneColor(colour)) return false;
  if (!coder->CompressImage(int(w), int(h), pixels, uint32_t(4 * stridePixels)) || !coder->FinishCompress())
    return false;
  size_t n = 0;
  uint8_t* out = coder->TakeOutput(&n);
  if (!out || n > UINT32_MAX) {
    std::free(out);
    return false;
  }
  // The old block is given up only now that the new one is complete, so a failure above leaves the
  // record unchanged.
  dlc_free(c->losslessData);
  c->losslessData = out;
  c->losslessType = 10;
  c->losslessLength = uint32_t(n);
  return true;
}

bool CodeLossy(CDLCCompress* c, uint32_t w, uint32_t h, int quality, const uint32_t* pixels, size_t stridePixels,
               const uint8_t* hollow) {
  tagXpegSetting s{};
  s.width = int32_t(w);
  s.height = int32_t(h);
  s.bitCount = 24;
  s.quality = quality;
  s.stride = int32_t(4 * stridePixels);
  s.reserved1 = 1;
  s.hollowTable = hollow;
  s.reserved2 = 0;
  s.subsampleByQuality = 0;
  uint32_t len = 0;
  const uint8_t* out = DLCXpegCompress(&s, reinterpret_cast<const uint8_t*>(pixels), &len);
  if (!out) return false;
  // Borrowed, not owned: CombineAllParts has to copy these bytes into the stream while they are
  // still there.
  c->lossyData = out;
  c->lossyLength = len;
  c->lossyType = 1;
  return true;
}

// Modes 11 and 12; false fails the encode.
bool FrontEnd(CDLCCompress* c, int mode, const tagDLCImageInfo* image, const tagDLCColorInfo* colour, int quality,
              int lossless, int lossy) {
  const uint32_t w = image->width, h = image->height;
  if (colour->bitCount != 32 || !image->bits) return false;
  CPictureConverter converter;
  if (mode == 11) {
    // Rows of the width rounded up to 16 pixels, zero past the width, for
    // xpeg's SIMD rows.
    const size_t stride = (size_t(w) + 15) / 16 * 16;
    std::vector<uint32_t> working(stride * h, 0);
    converter.Initialize(colour, image, uint32_t(stride));
    if (!converter.ConvertImageFor32BitMode(image->bits, working.data())) return false;
    if (!lossy) return true;  // nothing to code
    // One byte per 8 x 8 block, with partial blocks counted: 100 x 50 needs 13 * 7 = 91. Left at
    // 0, as in the lossy-only case, no block is marked as hollow.
    std::vector<uint8_t> hollow(size_t((w + 7) / 8) * ((h + 7) / 8), 0);
    if (!lossless) return CodeLossy(c, w, h, quality, working.data(), stride, hollow.data());
    CColorCollector list;
    if (!CPictureDivider::RetrieveColorList(w, h, working.data(), stride, &list, image->keepColor)) return false;
    // The key must be a colour missing from the list, or kept pixels would look like holes to the
    // decoder.
    c->keyColor = list.GetColorNotFoundInList();
    std::vector<uint32_t> split(stride * h, 0);
    dlcfront::ExtractLosslessImage(working.data(), split.data(), w, stride, h, &list, c->keyColor);
    // The key appears in the split image like any other colour, so it has to be in the palette
    // too.
    std::vector<uint32_t> palette = {c->keyColor};
    for (uint32_t k : list.Colors()) palette.push_back(k);
    // Must come before ExtractLossyImage, which overwrites `split` with the lossy picture.
    if (!CodeLossless(c, palette, w, h, split.data(), stride)) return false;
    bool allCovered = true;
    dlcfront::ExtractLossyImage(working.data(), split.data(), w, stride, h, c->keyColor, hollow.data(), &allCovered);
    // If no pixel was left to the key, the lossy picture would never show and is not coded.
    return allCovered || CodeLossy(c, w, h, quality, split.data(), stride, hollow.data());
  }
  if (mode == 12) {
    std::vector<uint32_t> reduced(size_t(w) * h, 0);
    converter.Initialize(colour, image, w);
    if (!converter.ConvertImageFor8BitMode(image->bits, reduced.data())) return false;
    CColorCollector list;
    // Collecting before the clean-up is enough: that step replaces pixels with neighbouring
    // colours and so brings in no new ones.
    CPictureDivider::CollectAllColors(w, h, reduced.data(), w, &list);
    dlcfront::ExtractLosslessImageFor8Bit(reduced.data(), w, h);
    c->keyColor = 0;
    return CodeLossless(c, list.Colors(), w, h, reduced.data(), w);
  }
  return false;  // mode 13's front end is not available; other modes are unknown
}

}  // namespace

uint8_t* DLCCompressEx(int mode, const tagDLCImageInfo* image, const tagDLCColorInfo* colour, int quality,
                       int lossless, int lossy, uint8_t* outBitsPerPixel, uint32_t* outLength) {
  if (!image || !colour || !outBitsPerPixel || !outLength || image->width == 0 || image->height == 0)
    return nullptr;
  // The stream holds 16-bit sizes; a larger picture could only be mislabelled.
  if (image->width > 0xFFFF || image->height > 0xFFFF) return nullptr;
  CDLCCompress c;
  try {
    // From 100 upwards the mode and the lossless and lossy switches are not looked at.
    if (quality >= 100) {
      if (!c.GZipLosslessCompress(image, colour)) return nullptr;
    } else if (!FrontEnd(&c, mode, image, colour, quality, lossless, lossy)) {
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  uint32_t length = 0;
  uint8_t* s = c.CombineAllParts(image, &length);
  if (!s) return nullptr;
  *outLength = length;
  *outBitsPerPixel = uint8_t(c.outBitCount);
  return s;
}

uint8_t* DLCCompress(int mode, uint32_t width, uint32_t height, uint8_t bitsPerPixel, const uint8_t* pixels,
                     int quality, int lossless, int lossy, uint8_t* outBitsPerPixel, uint32_t* outLength) {
  tagDLCImageInfo image{0, width, height, uint32_t(DLCRowBytes(width, bitsPerPixel)), 0, pixels};
  // The masks are those of 5-5-5 pixels, with red in the high bits. Rows are taken to be padded to
  // 4 bytes, so a bitmap with another stride needs DLCCompressEx.
  tagDLCColorInfo colour{0, 0x7C00, 0x03E0, 0x001F, bitsPerPixel, nullptr};
  return DLCCompressEx(mode, &image, &colour, quality, lossless, lossy, outBitsPerPixel, outLength);
}
