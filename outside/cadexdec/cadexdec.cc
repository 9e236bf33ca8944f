#include "outside/cadexdec/cadexdec.h"

#include <libyuv.h>
#include <wels/codec_api.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexdec/svc_slice_header.h"
#include "platform/base/export.h"

namespace {

// The VHD controller has nothing to control here; it only answers.
class CadexVhd final : public ICadexVhdController {
 public:
  int32_t Control(int32_t, void*) override { return 0; }
};

CadexVhd* g_vhd = nullptr;

// The rows converted to four-byte pixels at a time: about 12 KB of them,
// which stay in the first-level cache with the plane rows they come from
// until they are packed (a strip of 16 rows of 640 pixels went out to the
// second level and back). Even, so that each strip starts on a row of the
// half-height planes.
int StripRows(int width) {
  constexpr int kStripBytes = 12 * 1024;
  return std::clamp((kStripBytes / (4 * std::max(width, 1))) & ~1, 2, 16);
}

// Packs n four-byte pixels into three bytes each (the fourth dropped) at
// dst, with stores that go past the cache where 16-byte blocks of the
// target are aligned; the ends are copied plainly.
#if defined(__SSE2__)
__attribute__((target("ssse3"))) void PackStreamSsse3(unsigned char* dst, const unsigned char* src, size_t n) {
  size_t i = 0;
  for (; i < n && reinterpret_cast<uintptr_t>(dst + 3 * i) % 16 != 0; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  for (; i + 16 <= n; i += 16) {
    const __m128i* in = reinterpret_cast<const __m128i*>(src + 4 * i);
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(in), pack);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), pack);
    const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), pack);
    const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), pack);
    __m128i* out = reinterpret_cast<__m128i*>(dst + 3 * i);
    _mm_stream_si128(out, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_stream_si128(out + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_stream_si128(out + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
  }
  for (; i < n; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
}

// Sixty-four pixels a turn: each 64-byte block of the output gathers its
// bytes from two neighbouring input blocks in one byte permute.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PackStreamVbmi(unsigned char* dst, const unsigned char* src,
                                                                           size_t n) {
  size_t i = 0;
  for (; i < n && reinterpret_cast<uintptr_t>(dst + 3 * i) % 64 != 0; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
  alignas(64) static const auto index = [] {
    struct Table {
      uint8_t b[3][64];
    } t{};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 64; ++j) {
        const int o = 64 * k + j;
        t.b[k][j] = static_cast<uint8_t>(4 * (o / 3) + o % 3 - 64 * k);
      }
    return t;
  }();
  const __m512i i0 = _mm512_load_si512(index.b[0]);
  const __m512i i1 = _mm512_load_si512(index.b[1]);
  const __m512i i2 = _mm512_load_si512(index.b[2]);
  for (; i + 64 <= n; i += 64) {
    const unsigned char* in = src + 4 * i;
    const __m512i a = _mm512_loadu_si512(in), b = _mm512_loadu_si512(in + 64);
    const __m512i c = _mm512_loadu_si512(in + 128), d = _mm512_loadu_si512(in + 192);
    unsigned char* out = dst + 3 * i;
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out), _mm512_permutex2var_epi8(a, i0, b));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 64), _mm512_permutex2var_epi8(b, i1, c));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 128), _mm512_permutex2var_epi8(c, i2, d));
  }
  for (; i < n; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
}
#endif

void PackStream(unsigned char* dst, const unsigned char* src, size_t n) {
#if defined(__SSE2__)
  static const bool vbmi = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  if (vbmi) return PackStreamVbmi(dst, src, n);
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return PackStreamSsse3(dst, src, n);
#endif
  for (size_t i = 0; i < n; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
}

// Orders the streamed stores before whatever hands the buffer on.
void StreamDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Where the next start code (00 00 01) at or after from begins, or the
// unit's size when none does. Its last byte is looked for first: the
// payload seldom holds one, and a whole unit is passed over in a few
// wide compares rather than byte by byte.
size_t NextStartCode(std::span<const unsigned char> unit, size_t from) {
  for (size_t j = from + 2; j < unit.size(); ++j) {
    const void* one = std::memchr(unit.data() + j, 1, unit.size() - j);
    if (one == nullptr) break;
    j = static_cast<size_t>(static_cast<const unsigned char*>(one) - unit.data());
    if (unit[j - 1] == 0 && unit[j - 2] == 0) return j - 2;
  }
  return unit.size();
}

class CadexDecoder final : public ICadexDecoder {
 public:
  ~CadexDecoder() { Uninitialize(); }

  int32_t Initialize(SvcDecodeParam* param, int32_t) override {
    if (param != nullptr) colour_ = param->iOutputColorFormat;
    if (decoder_ != nullptr) return 0;
    decoder_ = NewDecoder();
    return decoder_ != nullptr ? 0 : 1;
  }

  int32_t Uninitialize() override {
    FreeDecoder(decoder_);
    FreeDecoder(base_);
    kept_.clear();
    keptBytes_ = 0;
    return 0;
  }

  int32_t Placeholder2() override { return kCadexDecRefused; }

  int32_t DecodeFrame(const unsigned char* src, int32_t length, unsigned char** planes,
                      SvcDecodeOutputInfo* info) override {
    if (src == nullptr) return TakePicture(planes, info);
    if (decoder_ == nullptr || length <= 0) return kCadexDecRefused;
    ready_ = false;
    const int32_t headers = ReadHeaders(std::span<const unsigned char>(src, static_cast<size_t>(length)));
    if ((headers & kCadexDecNoIdr) != 0) return headers;
    // Layers coded without prediction from the layers below them are each a
    // stream of their own, and the lower ones may run at lower rates: the
    // full decoder then gets the top layer alone, or nothing when the unit
    // lost it.
    DECODING_STATE state = dsRefLost;
    if (layered_ && top_ > 0 && topOwn_) {
      const std::vector<unsigned char> topUnit =
          Filtered(std::span<const unsigned char>(src, length), [&](uint8_t type, const cadex::SvcNalHeader& h) {
            return type != 1 && type != 5 && type != 14 && (type != 20 || h.dependency_id == top_);
          });
      if (topSeen_) state = Decode(decoder_, topUnit.data(), static_cast<int32_t>(topUnit.size()));
    } else {
      state = Decode(decoder_, src, length);
    }
    // A layered stream's base layer has a decoder of its own, whose picture
    // stands in when the full one gives none (a lost enhancement layer).
    // It is fed only then: until it is needed its units are kept, from the
    // last base IDR or from where it stopped, and it catches up on them.
    // With one layer the base is the full picture.
    if (!layered_) {
      FreeDecoder(base_);
      kept_.clear();
      keptBytes_ = 0;
    } else {
      std::vector<unsigned char> baseUnit =
          Filtered(std::span<const unsigned char>(src, length),
                   [](uint8_t type, const cadex::SvcNalHeader&) { return type != 14 && type != 15 && type != 20; });
      if (!baseUnit.empty()) {
        if (baseSlice_ && baseIdr_) ForgetBase();  // nothing before an IDR is needed
        keptBytes_ += baseUnit.size();
        kept_.push_back({std::move(baseUnit), baseSlice_});
        if (!ready_) {
          if (base_ == nullptr) base_ = NewDecoder();
          if (base_ != nullptr) {
            while (!kept_.empty()) FeedOldest(kept_.size() == 1);  // this unit's picture is wanted
          }
        } else {
          // Past a bound the oldest units are decoded as others come, so
          // neither the memory nor a later catch-up grows without end.
          while (kept_.size() > kMaxKeptUnits || keptBytes_ > kMaxKeptBytes) {
            if (base_ == nullptr) base_ = NewDecoder();
            if (base_ == nullptr) break;
            FeedOldest(false);
          }
        }
      }
    }
    int32_t result = headers;
    if (state != dsErrorFree && !ready_) result |= kCadexDecRefused;
    return result;
  }

  int32_t DecodeFrameToBuffer(const unsigned char* src, int32_t length, unsigned char* dst, int32_t,
                              int32_t* capacity, int32_t* width, int32_t* height, int32_t* unused) override {
    if (dst == nullptr || capacity == nullptr || width == nullptr || height == nullptr) return kCadexDecRefused;
    if (colour_ != 1 && colour_ != 5) return kCadexDecRefused;
    *width = 0;
    *height = 0;
    if (unused != nullptr) *unused = 0;
    unsigned char* planes[3] = {};
    SvcDecodeOutputInfo info{};
    int32_t result = DecodeFrame(src, length, planes, &info);
    if (result != 0) return result;
    result = TakePicture(planes, &info);
    if (result != 0 || info.uiStatus != 1) return result;
    const size_t row = 3 * static_cast<size_t>(info.uiWidth);
    const size_t needed = row * info.uiHeight;
    if (*capacity < 0 || static_cast<size_t>(*capacity) < needed) return kCadexDecBufferTooSmall;
    const int w = static_cast<int>(info.uiWidth), h = static_cast<int>(info.uiHeight);
    const int sy = static_cast<int>(info.uiStrideY), suv = static_cast<int>(info.uiStrideUV);
    // The caller's buffer has usually just been read on another thread (the
    // one drawing it) and is out of this one's cache: written in place, each
    // line would be fetched first. The picture is converted a strip of rows
    // at a time into four-byte pixels in a buffer that stays in cache, and
    // packed to three bytes as it is streamed out from there.
    const size_t stripRow = 4 * static_cast<size_t>(w);
    const int stripRows = StripRows(w);
    strip_.resize(stripRow * static_cast<size_t>(stripRows));
    unsigned char* strip = strip_.data();
    for (int y = 0; y < h; y += stripRows) {
      const int rows = std::min(stripRows, h - y);
      const unsigned char* py = planes[0] + static_cast<ptrdiff_t>(sy) * y;
      const unsigned char* pu = planes[1] + static_cast<ptrdiff_t>(suv) * (y / 2);
      const unsigned char* pv = planes[2] + static_cast<ptrdiff_t>(suv) * (y / 2);
      // Blue first (code 5) or red first, each with a fourth byte after.
      const int s4 = static_cast<int>(stripRow);
      const int rv = colour_ == 5 ? libyuv::I420ToARGB(py, sy, pu, suv, pv, suv, strip, s4, w, rows)
                                  : libyuv::I420ToABGR(py, sy, pu, suv, pv, suv, strip, s4, w, rows);
      if (rv != 0) {
        StreamDone();
        return kCadexDecRefused;
      }
      PackStream(dst + row * static_cast<size_t>(y), strip, static_cast<size_t>(w) * static_cast<size_t>(rows));
    }
    StreamDone();
    *capacity = static_cast<int32_t>(needed);
    *width = w;
    *height = h;
    return 0;
  }

  int32_t SetOption(int32_t id, void* value) override {
    if (id == 12) {
      vhd_ = value;
      return 0;
    }
    if (value == nullptr) return 1;
    const int32_t v = *static_cast<int32_t*>(value);
    if (id == 0) {
      colour_ = v;
    } else if (id == 5) {
      mode_ = v;
    } else {
      return 1;
    }
    return 0;
  }

  int32_t GetOption(int32_t id, void* value) override {
    if (value == nullptr) return 1;
    int32_t v = 0;
    switch (id) {
      case 0:
        v = colour_;
        break;
      case 4:
        v = broken_ ? 1 : 0;
        break;
      case 5:
        v = mode_;
        break;
      case 7:
        v = frameNum_;
        break;
      case 8:
        v = idrPicId_;
        break;
      case 9:
        v = marked_ ? 1 : 0;
        break;
      case 10:
        v = ltrFrameNum_;
        break;
      default:
        return 1;
    }
    *static_cast<int32_t*>(value) = v;
    return 0;
  }

 private:
  struct Picture {
    unsigned char* planes[3] = {};
    int width = 0, height = 0, strideY = 0, strideUV = 0;
  };

  static ISVCDecoder* NewDecoder() {
    ISVCDecoder* decoder = nullptr;
    if (WelsCreateDecoder(&decoder) != 0 || decoder == nullptr) return nullptr;
    SDecodingParam p{};
    p.uiTargetDqLayer = 0xFF;  // the highest layer present
    p.eEcActiveIdc = ERROR_CON_DISABLE;
    p.sVideoProperty.size = sizeof p.sVideoProperty;
    p.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_SVC;
    if (decoder->Initialize(&p) != 0) {
      WelsDestroyDecoder(decoder);
      return nullptr;
    }
    return decoder;
  }

  static void FreeDecoder(ISVCDecoder*& decoder) {
    if (decoder == nullptr) return;
    decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
    decoder = nullptr;
  }

  // A picture goes to taken_ and sets ready_.
  DECODING_STATE Decode(ISVCDecoder* decoder, const unsigned char* src, int32_t length) {
    unsigned char* out[3] = {nullptr, nullptr, nullptr};
    SBufferInfo buffer{};
    const DECODING_STATE state = decoder->DecodeFrameNoDelay(src, length, out, &buffer);
    if (buffer.iBufferStatus == 1) {
      for (int i = 0; i < 3; ++i) taken_.planes[i] = out[i];
      taken_.width = buffer.UsrData.sSystemBuffer.iWidth;
      taken_.height = buffer.UsrData.sSystemBuffer.iHeight;
      taken_.strideY = buffer.UsrData.sSystemBuffer.iStride[0];
      taken_.strideUV = buffer.UsrData.sSystemBuffer.iStride[1];
      ready_ = true;
    }
    return state;
  }

  // The oldest kept base unit goes to the base decoder; its picture, if
  // wanted, to taken_.
  void FeedOldest(bool wanted) {
    const std::vector<unsigned char>& bytes = kept_.front().bytes;
    if (wanted) {
      Decode(base_, bytes.data(), static_cast<int32_t>(bytes.size()));
    } else {
      unsigned char* out[3] = {nullptr, nullptr, nullptr};
      SBufferInfo buffer{};
      base_->DecodeFrameNoDelay(bytes.data(), static_cast<int32_t>(bytes.size()), out, &buffer);
    }
    keptBytes_ -= bytes.size();
    kept_.pop_front();
  }

  // Drops the kept base units up to the last one with a slice: units
  // after it carry only parameter sets and the like, which a following
  // IDR may need.
  void ForgetBase() {
    size_t drop = 0;
    for (size_t i = 0; i < kept_.size(); ++i)
      if (kept_[i].slice) drop = i + 1;
    for (size_t i = 0; i < drop; ++i) {
      keptBytes_ -= kept_.front().bytes.size();
      kept_.pop_front();
    }
  }

  // The unit's NAL units that keep(type, header) accepts, each after a
  // start code of its own.
  template <typename Keep>
  static std::vector<unsigned char> Filtered(std::span<const unsigned char> unit, Keep keep) {
    std::vector<unsigned char> out;
    size_t start = std::string_view::npos;
    auto flush = [&](size_t end) {
      if (start == std::string_view::npos || end <= start) return;
      const uint8_t type = unit[start] & 0x1F;
      cadex::SvcNalHeader header;
      if ((type == 14 || type == 20) &&
          !cadex::SvcHeaderReader::ReadNalHeader(unit.subspan(start, end - start), header))
        return;
      if (!keep(type, header)) return;
      static const unsigned char kStart[4] = {0, 0, 0, 1};
      out.insert(out.end(), kStart, kStart + 4);
      out.insert(out.end(), unit.begin() + static_cast<std::ptrdiff_t>(start), unit.begin() + static_cast<std::ptrdiff_t>(end));
    };
    for (size_t i = NextStartCode(unit, 0); i < unit.size(); i = NextStartCode(unit, i + 3)) {
      size_t end = i;
      while (end > 0 && unit[end - 1] == 0 && (start == std::string_view::npos || end > start)) --end;
      flush(end);
      start = i + 3;
    }
    flush(unit.size());
    return out;
  }

  int32_t TakePicture(unsigned char** planes, SvcDecodeOutputInfo* info) {
    if (info == nullptr || planes == nullptr) return kCadexDecRefused;
    *info = SvcDecodeOutputInfo{};
    if (!ready_) return 0;
    for (int i = 0; i < 3; ++i) planes[i] = taken_.planes[i];
    info->uiStatus = 1;
    info->uiWidth = static_cast<uint32_t>(taken_.width);
    info->uiHeight = static_cast<uint32_t>(taken_.height);
    info->uiStrideY = static_cast<uint32_t>(taken_.strideY);
    info->uiStrideUV = static_cast<uint32_t>(taken_.strideUV);
    ready_ = false;
    return 0;
  }

  // Walks the unit's NAL units: parameter sets are kept, the first base-
  // layer slice of the picture decides IDR, gap and marking, and an IDR
  // whether layers above the base follow.
  int32_t ReadHeaders(std::span<const unsigned char> unit) {
    bool seen = false;
    bool upper = false;       // a slice of a layer above the base
    uint8_t unitTop = 0;      // the highest layer's dependency id
    bool unitTopOwn = false;  // its slices predict from no layer below
    cadex::SvcSliceHeader first;
    size_t start = 0;
    auto take = [&](size_t end) {
      if (end <= start) return;
      const std::span<const unsigned char> nal = unit.subspan(start, end - start);
      cadex::SvcNalHeader header;
      if (cadex::SvcHeaderReader::ReadNalHeader(nal, header)) {
        if (header.nal_unit_type == 15) subsetSps_ = true;
        if (header.nal_unit_type == 20 && header.dependency_id > 0) {
          upper = true;
          if (header.dependency_id > unitTop) {
            unitTop = header.dependency_id;
            unitTopOwn = true;
          }
          if (header.dependency_id == unitTop) unitTopOwn = unitTopOwn && header.no_inter_layer_pred;
        }
      }
      cadex::SvcSliceHeader slice;
      if (!reader_.ReadNal(nal, slice)) return;
      if (!seen && slice.nal.dependency_id == 0 && slice.nal.quality_id == 0) {
        first = slice;
        seen = true;
      }
    };
    for (size_t i = NextStartCode(unit, 0); i < unit.size(); i = NextStartCode(unit, i + 3)) {
      size_t end = i;
      while (end > start && unit[end - 1] == 0) --end;  // the 4-byte form's leading zero
      take(end);
      start = i + 3;
    }
    take(unit.size());
    baseSlice_ = seen;
    baseIdr_ = seen && first.idr;
    // The sequence's top layer is the highest one its units carried so far.
    if (seen && first.idr) top_ = unitTop;
    if (unitTop > top_) top_ = unitTop;
    topSeen_ = unitTop == top_ && top_ > 0;
    if (topSeen_) topOwn_ = unitTopOwn;
    if (!seen) return haveIdr_ ? 0 : kCadexDecNoIdr;
    // Each IDR starts over: its unit carries the upper layers, or their
    // subset sequence set came with or before it, or the stream has one
    // layer until an upper layer shows.
    if (first.idr) {
      layered_ = upper || subsetSps_;
    } else if (upper) {
      layered_ = true;
    }
    subsetSps_ = false;

    const cadex::SvcPps* pps = reader_.Pps(first.pps_id);
    const cadex::SvcSps* sps = pps != nullptr ? reader_.Sps(pps->sps_id) : nullptr;
    const uint32_t maxFrameNum = sps != nullptr ? (1u << sps->log2_max_frame_num) : 16u;
    int32_t result = 0;
    if (first.idr) {
      haveIdr_ = true;
      broken_ = false;
      haveLtr_ = false;
      idrPicId_ = static_cast<int32_t>(first.idr_pic_id);
    } else if (!haveIdr_) {
      return kCadexDecNoIdr;
    } else if (broken_ && haveLtr_ && first.uses_long_term) {
      broken_ = false;  // the sender recovers from a long-term picture we hold
    } else if (first.frame_num != (prevRefFrameNum_ + 1) % maxFrameNum && first.frame_num != prevRefFrameNum_) {
      result |= kCadexDecFrameGap;
      broken_ = true;
    }
    frameNum_ = static_cast<int32_t>(first.frame_num);
    if (first.nal.nal_ref_idc != 0) prevRefFrameNum_ = first.frame_num;
    marked_ = first.long_term_reference || first.marks_long_term;
    // Only a marking on intact references gives a picture to recover from.
    if (marked_ && !broken_) {
      ltrFrameNum_ = static_cast<int32_t>(first.frame_num);
      haveLtr_ = true;
    }
    return result;
  }

  ISVCDecoder* decoder_ = nullptr;
  std::vector<unsigned char> strip_;  // StripRows converted rows, four bytes a pixel
  cadex::SvcHeaderReader reader_;
  int32_t colour_ = 23;
  int32_t mode_ = 0;
  void* vhd_ = nullptr;
  bool haveIdr_ = false;
  bool broken_ = false;
  bool haveLtr_ = false;  // a long-term picture since the last IDR
  uint32_t prevRefFrameNum_ = 0;
  int32_t frameNum_ = -1;
  int32_t idrPicId_ = 0;
  bool marked_ = false;
  int32_t ltrFrameNum_ = 0;
  bool ready_ = false;
  bool layered_ = false;    // the current sequence has layers above the base
  bool subsetSps_ = false;  // a subset sequence set since the last picture
  uint8_t top_ = 0;         // the sequence's highest layer
  bool topSeen_ = false;    // this unit carries it
  bool topOwn_ = false;     // it is coded without the layers below
  bool baseSlice_ = false;  // this unit carries a base-layer slice
  bool baseIdr_ = false;    // an IDR one
  ISVCDecoder* base_ = nullptr;
  struct KeptUnit {
    std::vector<unsigned char> bytes;
    bool slice;  // a base-layer slice, not only parameter sets or SEI
  };
  // Base units the base decoder has not had yet, oldest first.
  std::deque<KeptUnit> kept_;
  size_t keptBytes_ = 0;
  // About twenty seconds of pictures: a loss after that many units since
  // the last IDR costs at most this catch-up.
  static constexpr size_t kMaxKeptUnits = 600;
  static constexpr size_t kMaxKeptBytes = size_t{8} << 20;
  Picture taken_;  // the picture the next take-out hands over
};

}  // namespace

extern "C" {

QVX_EXPORT int32_t CreateSVCDecoder(void** out) {
  if (out == nullptr) return 1;
  *out = static_cast<ICadexDecoder*>(new (std::nothrow) CadexDecoder());
  return *out != nullptr ? 0 : 1;
}

QVX_EXPORT int32_t DestroySVCDecoder(void* decoder) {
  delete static_cast<CadexDecoder*>(static_cast<ICadexDecoder*>(decoder));
  return 0;
}

QVX_EXPORT int32_t CreateSVCVHDController(void** out, int32_t) {
  if (out == nullptr) return 1;
  if (g_vhd == nullptr) g_vhd = new (std::nothrow) CadexVhd();
  *out = static_cast<ICadexVhdController*>(g_vhd);
  return g_vhd != nullptr ? 0 : 1;
}

QVX_EXPORT int32_t DestroySVCVHDController() {
  delete g_vhd;
  g_vhd = nullptr;
  return 0;
}

}  // extern "C"
