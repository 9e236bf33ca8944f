// The compression frame against bare zlib at the same settings (raw
// deflate, default level, 15-bit window, memory level 8) and against
// zlib's own one-shot calls, on 1 MiB of document-like data. The fair
// baseline of the frame's decoding is zlib's own gzip decoding
// (BM_ZlibGzipInflate): it checks the same CRC-32 and length trailer.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "documentshare/include/hmf/kq/pd_compress.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Times packing and unpacking of one fixed megabyte by three routes: the project's Compress and
// Decompress, streaming zlib calls, and zlib's compress2 and uncompress. Each benchmark takes its
// input from Document, which builds it once and then hands out the same bytes, so figures differ
// by codec and not by data. The unpacking benchmarks pack that input before their timed loop
// starts. Report counts unpacked bytes in both directions, which makes packing and unpacking rates
// comparable.
constexpr size_t kSize = 1 << 20;

// Page records: little-endian headers, styled text runs, point lists and
// now and then a small noisy bitmap, as a stored page mixes them.
const Bytes& Document() {
  static const Bytes data = [] {
    // The fixed seed gives the same document in each run, so speeds and the ratio can be compared
    // between runs.
    std::mt19937 rng(2026);
    const char* words[] = {"quarterly", "revenue", "margin",  "slide", "the",     "of",
                           "forecast",  "region",  "product", "and",   "growth",  "team",
                           "customer",  "review",  "plan",    "2026",  "percent", "total"};
    Bytes b;
    auto put32 = [&](uint32_t v) {
      // Low byte first on any host: 0x50440003 is stored as 03 00 44 50.
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    while (b.size() < kSize) {
      put32(0x50440000u | (rng() % 40));  // record type
      put32(static_cast<uint32_t>(b.size()));
      // Of the eight values, one gives a bitmap, two give points and the other five give text, so
      // about five records in eight are text.
      switch (rng() % 8) {
        case 0: {  // bitmap tile
          // Random values from 0 to 63: there is little for deflate to match, but the two clear
          // top bits still leave room for Huffman coding.
          for (int i = 0; i < 256; ++i) b.push_back(static_cast<unsigned char>(rng() & 0x3F));
          break;
        }
        case 1:
        case 2: {  // points
          int x = static_cast<int>(rng() % 1000), y = static_cast<int>(rng() % 700);
          for (int i = 0; i < 32; ++i) {
            // The remainder is made signed before 4 is taken off, giving steps from -4 to 4.
            // Neighbouring points therefore share most of their high bytes. A coordinate may drop
            // below zero; -1 is then stored as FF FF FF FF.
            x += static_cast<int>(rng() % 9) - 4;
            y += static_cast<int>(rng() % 9) - 4;
            put32(static_cast<uint32_t>(x));
            put32(static_cast<uint32_t>(y));
          }
          break;
        }
        default: {  // a text run as UTF-16
          const int n = 8 + static_cast<int>(rng() % 24);
          for (int i = 0; i < n; ++i) {
            for (const char* p = words[rng() % (sizeof words / sizeof *words)]; *p; ++p) {
              b.push_back(static_cast<unsigned char>(*p));
              b.push_back(0);
            }
            b.push_back(' ');
            b.push_back(0);
          }
        }
      }
    }
    // The loop ends only after a whole record, so the last one may run past kSize; it is cut here
    // to make the length exact.
    b.resize(kSize);
    return b;
  }();
  return data;
}

Bytes FrameOf(const Bytes& data) {
  Bytes out(data.size() + 1024);
  // Goes in as the room in out and comes back as the frame's length, to which out is then cut.
  unsigned long len = out.size();
  if (Compress(data.data(), out.data(), data.size(), &len) != 0) std::abort();
  out.resize(len);
  return out;
}

// One deflate stream of data; window bits -15 for raw deflate, 16 + 15 for
// a gzip stream.
Bytes Deflated(const Bytes& data, int window_bits) {
  Bytes out(data.size() + 1024);
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  // A single call has to finish the stream; any other result, such as running out of room, would
  // leave a truncated stream for the inflate benchmarks.
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_FrameCompress(benchmark::State& state) {
  const Bytes& data = Document();
  Bytes out(data.size() + 1024);
  for (auto _ : state) {
    // Set afresh on each pass, because Compress overwrites it; otherwise the second pass would
    // offer only the first frame's length as room.
    unsigned long len = out.size();
    benchmark::DoNotOptimize(Compress(data.data(), out.data(), data.size(), &len));
    benchmark::ClobberMemory();
  }
  Report(state);
  // Packed size over original size, worked out after the timed loop: a frame of 262,144 bytes
  // would give 0.25.
  state.counters["ratio"] = static_cast<double>(FrameOf(data).size()) / data.size();
}

void BM_RawDeflate(benchmark::State& state) {
  const Bytes& data = Document();
  Bytes out(data.size() + 1024);
  for (auto _ : state) {
    z_stream zs{};
    // Setup and teardown are inside the timed loop, as compress2 also does both in each call.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    benchmark::DoNotOptimize(deflate(&zs, Z_FINISH));
    deflateEnd(&zs);
    benchmark::ClobberMemory();
  }
  Report(state);
}

void BM_ZlibCompress2(benchmark::State& state) {
  const Bytes& data = Document();
  // compressBound gives zlib's upper limit for this input length, so compress2 cannot run out of
  // room.
  Bytes out(compressBound(data.size()));
  for (auto _ : state) {
    uLongf len = out.size();
    benchmark::DoNotOptimize(
        compress2(out.data(), &len, data.data(), data.size(), Z_DEFAULT_COMPRESSION));
    benchmark::ClobberMemory();
  }
  Report(state);
}

void BM_FrameDecompress(benchmark::State& state) {
  const Bytes& data = Document();
  const Bytes frame = FrameOf(data);
  Bytes out(data.size());
  for (auto _ : state) {
    unsigned long len = out.size();
    if (Decompress(frame.data(), out.data(), frame.size(), &len) != 0) std::abort();
    benchmark::ClobberMemory();
  }
  Report(state);
}

// Inflates the stream of data made with window_bits on every iteration.
void Inflating(benchmark::State& state, int window_bits) {
  const Bytes& data = Document();
  const Bytes packed = Deflated(data, window_bits);
  Bytes out(data.size());
  for (auto _ : state) {
    z_stream zs{};
    // Must match the format the stream was made with: a raw stream has no header to tell the
    // inflater what it is.
    inflateInit2(&zs, window_bits);
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END) std::abort();
    inflateEnd(&zs);
    benchmark::ClobberMemory();
  }
  Report(state);
}

void BM_RawInflate(benchmark::State& state) { Inflating(state, -MAX_WBITS); }

// 16 + 15 = 31 selects the gzip wrapper, so inflate reaches Z_STREAM_END only after the trailer
// has matched.
void BM_ZlibGzipInflate(benchmark::State& state) { Inflating(state, 16 + MAX_WBITS); }

void BM_ZlibUncompress(benchmark::State& state) {
  const Bytes& data = Document();
  Bytes packed(compressBound(data.size()));
  // Starts as the buffer's size and ends as the stream's length; uncompress is given this length,
  // not the larger size of packed.
  uLongf packedLen = packed.size();
  compress2(packed.data(), &packedLen, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
  Bytes out(data.size());
  for (auto _ : state) {
    uLongf len = out.size();
    if (uncompress(out.data(), &len, packed.data(), packedLen) != Z_OK) std::abort();
    benchmark::ClobberMemory();
  }
  Report(state);
}

BENCHMARK(BM_FrameCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibGzipInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace
