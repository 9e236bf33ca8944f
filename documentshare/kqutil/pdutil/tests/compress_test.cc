/*
 * Tests the compression functions against zlib and against hand-made input. A frame is a 6-byte
 * header, a raw deflate body and an 8-byte trailer holding the CRC and the length of the data, low
 * byte first; an archive record puts two 32-bit lengths before raw or framed data. Small helpers
 * build repeatable inputs, frames and records, which then go through the plain functions, the
 * engine and facade classes, a MemArchive and real files. The length argument is the room on entry
 * and the size on success, and the tests check what it holds after a refusal too.
 */
#include "documentshare/include/hmf/kq/pd_compress.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/kqutil/pdutil/tests/mem_archive.h"
#include "documentshare/kqutil/tests/test_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;
using pdutil_test::MemArchive;

// Returns the default writer's frame for data, cut to the length reported back. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
Bytes Frame(const Bytes& data) {
  Bytes out(data.size() + 1024);
  unsigned long len = out.size();
  EXPECT_EQ(Compress(data.data(), out.data(), data.size(), &len), 0);
  out.resize(len);
  return out;
}

// The standard fixes the sequence mt19937 gives for a seed, so each run sees the same bytes. Such
// noise does not shrink under deflate, which the tests use to force raw storage or to overrun a
// small room.
Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

// One line repeated and cut at exactly n bytes, possibly in mid-line. The repetition makes it
// shrink well, the opposite of Random.
Bytes Text(size_t n) {
  Bytes b;
  const std::string line = "Slide 12: quarterly figures, revenue up 4.2%, margin 17%.\n";
  while (b.size() < n) b.insert(b.end(), line.begin(), line.end());
  b.resize(n);
  return b;
}

TEST(CompressTest, TenThousandAsRoundTrip) {
  const Bytes data(10000, 'a');
  Bytes frame(11024);
  unsigned long len = frame.size();
  ASSERT_EQ(Compress(data.data(), frame.data(), data.size(), &len), 0);
  frame.resize(len);
  // 14 is the 6 header bytes plus the 8 trailer bytes, so anything longer has a body.
  ASSERT_GT(frame.size(), 14u);
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0x1F, 0x8B, 0x08, 0x00, 0x00, 0x07}));
  const uint32_t crc = crc32(0L, data.data(), data.size());
  // The trailer is the CRC and then the length, each low byte first: 10000 is 0x2710, stored as 10
  // 27 00 00.
  EXPECT_EQ(Bytes(frame.end() - 8, frame.end()),
            (Bytes{static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                   static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24),
                   0x10, 0x27, 0x00, 0x00}));

  Bytes back(10000);
  unsigned long backLen = back.size();
  ASSERT_EQ(Decompress(frame.data(), back.data(), frame.size(), &backLen), 0);
  EXPECT_EQ(backLen, 10000u);
  EXPECT_EQ(back, data);
}

// Both levels write the same frame around a raw deflate stream that plain
// zlib inflates; the fast one refuses what the default one refuses.
TEST(CompressTest, BothLevelsWriteTheFrameAnyInflaterReads) {
  using Writer = int (*)(const unsigned char*, unsigned char*, unsigned long, unsigned long*);
  const struct {
    const char* name;
    Writer write;
  } writers[] = {{"default", &Compress}, {"fast", &CompressFast}};
  // The large ones are deflated in pieces by the fast writer: text whose
  // matches reach back across the pieces' seams, and noise.
  Bytes seams = Text(1300000);
  // Overwrites every 4099th byte with the low byte of its offset, which gives 0, 3, 6 and so on.
  // The marks break up the otherwise periodic text, so a piece put in the wrong place would change
  // the result.
  for (size_t at = 0; at < seams.size(); at += 4099) seams[at] = static_cast<unsigned char>(at);
  const Bytes inputs[] = {Bytes{'x'}, Text(70000), Random(5000, 7), seams, Random(600000, 3)};
  for (const auto& w : writers) {
    for (const Bytes& data : inputs) {
      Bytes frame(data.size() + 1024);
      unsigned long len = frame.size();
      ASSERT_EQ(w.write(data.data(), frame.data(), data.size(), &len), 0) << w.name;
      frame.resize(len);
      EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0x1F, 0x8B, 0x08, 0x00, 0x00, 0x07})) << w.name;
      const uint32_t crc = crc32(0L, data.data(), data.size());
      const uint32_t size = static_cast<uint32_t>(data.size());
      EXPECT_EQ(Bytes(frame.end() - 8, frame.end()),
                (Bytes{static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                       static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24),
                       static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                       static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)}))
          << w.name;
      // Negative window bits tell zlib to expect a bare deflate stream without a header or
      // checksum of its own, which is what lies between the frame's header and trailer.
      z_stream zs{};
      ASSERT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
      // The spare byte lets a body that inflates to more than the data show up as a longer result
      // instead of just running out of room.
      Bytes back(data.size() + 1);
      zs.next_in = frame.data() + 6;
      // Leaves out the 6 header and 8 trailer bytes.
      zs.avail_in = static_cast<uInt>(frame.size() - 14);
      zs.next_out = back.data();
      zs.avail_out = static_cast<uInt>(back.size());
      EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END) << w.name;
      EXPECT_EQ(zs.avail_in, 0u) << w.name;  // the stream ends where the trailer starts
      back.resize(zs.total_out);
      inflateEnd(&zs);
      EXPECT_EQ(back, data) << w.name;
    }
    Bytes out(100);
    // One byte less than the 14 that header and trailer take, so no frame can fit whatever the
    // data. The length must come back unchanged.
    unsigned long len = 13;
    const Bytes text = Text(4000);
    EXPECT_EQ(w.write(text.data(), out.data(), text.size(), &len), -5) << w.name;
    EXPECT_EQ(w.write(text.data(), out.data(), 0, &len), -5) << w.name;
    EXPECT_EQ(len, 13u) << w.name;
    // Large enough for the fast writer to work in pieces, and noise cannot shrink into 100 bytes,
    // so the refusal has to come out of that path as well.
    const Bytes noise = Random(600000, 4);
    len = out.size();
    EXPECT_EQ(w.write(noise.data(), out.data(), noise.size(), &len), -5) << w.name;
    EXPECT_EQ(len, out.size()) << w.name;
  }
}

// With helpers kept (nested, and over many bodies in a row) the fast writer
// writes the same frames as with threads of its own, each read back whole;
// another thread's bodies do not use them.
TEST(CompressTest, TheFastWriterWithKeptHelpersWritesTheSameFrames) {
  Bytes seams = Text(1300000);
  for (size_t at = 0; at < seams.size(); at += 4099) seams[at] = static_cast<unsigned char>(at);
  const Bytes inputs[] = {seams, Random(600000, 3), Text(70000), Random(2100000, 9)};
  auto fast = [](const Bytes& data) {
    Bytes out(data.size() + 1024);
    unsigned long len = out.size();
    EXPECT_EQ(CompressFast(data.data(), out.data(), data.size(), &len), 0);
    out.resize(len);
    return out;
  };
  auto check = [](const Bytes& frame, const Bytes& data) {
    Bytes back(data.size());
    unsigned long len = back.size();
    ASSERT_EQ(Decompress(frame.data(), back.data(), frame.size(), &len), 0);
    EXPECT_EQ(back, data);
  };
  // These reference frames have to be written before the helpers below exist; the later
  // comparisons rest on that.
  std::vector<Bytes> alone;
  for (const Bytes& data : inputs) alone.push_back(fast(data));
  // The object is not passed to CompressFast. It takes effect by being alive on this thread, so
  // its scope decides which calls use it.
  CPDDeflateHelpers helpers;
  for (int round = 0; round < 20; ++round) {
    // Twenty rounds over four inputs write each one five times, with bodies of different sizes
    // following one another on the same helpers.
    const size_t i = static_cast<size_t>(round) % std::size(inputs);
    const Bytes frame = fast(inputs[i]);
    EXPECT_EQ(frame, alone[i]) << "round " << round;
    check(frame, inputs[i]);
  }
  {
    // The inner object ends with this block; the call after it checks that the outer helpers still
    // work once a nested set is gone.
    CPDDeflateHelpers inner;
    EXPECT_EQ(fast(inputs[0]), alone[0]);
  }
  EXPECT_EQ(fast(inputs[3]), alone[3]);
  std::thread other([&] { EXPECT_EQ(fast(inputs[1]), alone[1]); });
  // The thread uses fast, inputs and alone by reference, so it has to finish before they go out of
  // scope.
  other.join();
}

TEST(CompressTest, CompressRefusesBadArguments) {
  const Bytes data = Text(4000);
  Bytes out(8000);
  unsigned long len = out.size();
  EXPECT_EQ(Compress(nullptr, out.data(), data.size(), &len), -5);
  EXPECT_EQ(Compress(data.data(), nullptr, data.size(), &len), -5);
  EXPECT_EQ(Compress(data.data(), out.data(), data.size(), nullptr), -5);
  EXPECT_EQ(Compress(data.data(), out.data(), 0, &len), -5);
  // Too little for even the 14 bytes of header and trailer.
  len = 13;
  EXPECT_EQ(Compress(data.data(), out.data(), data.size(), &len), -5);
  // Room for the header and trailer but not the deflate data.
  const Bytes noise = Random(4000, 1);
  len = 100;
  EXPECT_EQ(Compress(noise.data(), out.data(), noise.size(), &len), -5);
  EXPECT_EQ(len, 100u);
}

// Every damaged frame is refused, and the length is left as given.
TEST(CompressTest, DamagedFramesAreRefused) {
  const Bytes data = Text(5000);
  const Bytes frame = Frame(data);
  struct Case {
    const char* name;
    Bytes input;
    int result;
  };
  // Returns a changed copy, so each case damages one byte of an otherwise good frame.
  auto with = [&](size_t at, unsigned char v) {
    Bytes f = frame;
    f[at] = v;
    return f;
  };
  // The CRC starts at n - 8 and the length at n - 4. The length 5000 is 0x1388, so adding one to
  // its low byte 0x88 gives 0x89 without a carry. Offset 6 is the first body byte; 0xFF there
  // selects deflate's reserved block type, which an inflater has to reject.
  const size_t n = frame.size();
  const std::vector<Case> cases = {
      {"flags 0x20", with(3, 0x20), -3},
      {"not deflate", with(2, 0x07), -3},
      {"bad magic", with(0, 0x1E), -3},
      {"header only", Bytes{0x1F, 0x8B, 0x08, 0x00, 0x00}, -3},
      {"corrupted CRC", with(n - 8, frame[n - 8] ^ 0x01), -3},
      {"wrong length", with(n - 4, frame[n - 4] + 1), -3},
      {"no trailer", Bytes(frame.begin(), frame.end() - 8), -3},
      {"half trailer", Bytes(frame.begin(), frame.end() - 3), -3},
      {"truncated body", Bytes(frame.begin(), frame.begin() + n / 2), -3},
      {"garbage body", [&] { Bytes f = frame; f[6] = 0xFF; f[7] = 0xFF; return f; }(), -3},
  };
  for (const Case& c : cases) {
    // The room is exactly the data's size, so a refusal here comes from the damage and not from a
    // lack of space.
    Bytes out(data.size());
    unsigned long len = out.size();
    EXPECT_EQ(Decompress(c.input.data(), out.data(), c.input.size(), &len), c.result) << c.name;
    EXPECT_EQ(len, data.size()) << c.name;
  }
  // Flags up to 0x1F are accepted.
  Bytes out(data.size());
  unsigned long len = out.size();
  const Bytes flagged = with(3, 0x1F);
  EXPECT_EQ(Decompress(flagged.data(), out.data(), flagged.size(), &len), 0);
  EXPECT_EQ(out, data);
}

TEST(CompressTest, TooSmallARoomIsAnError) {
  const Bytes data = Text(5000);
  const Bytes frame = Frame(data);
  Bytes out(4000);
  unsigned long len = out.size();
  EXPECT_EQ(Decompress(frame.data(), out.data(), frame.size(), &len), -5);  // input left
  EXPECT_EQ(len, 4000u);
  // One byte short of the data: the trailer is still unread, so input is
  // left whatever inflate took of the deflate data.
  Bytes nearly(data.size() - 1);
  len = nearly.size();
  EXPECT_EQ(Decompress(frame.data(), nearly.data(), frame.size(), &len), -5);
  EXPECT_EQ(len, data.size() - 1);
  // A null input and a zero input length are refused as arguments, before any frame could be
  // looked at.
  unsigned long any = 10;
  EXPECT_EQ(Decompress(nullptr, out.data(), 10, &any), -5);
  EXPECT_EQ(Decompress(frame.data(), out.data(), 0, &any), -5);
}

// The frame around a raw deflate body written by zlib itself (stored,
// fixed-code, Huffman-only and run-length blocks, a body flushed in
// several blocks), its trailer from zlib's CRC: the reader takes them all.
TEST(CompressTest, BodiesZlibWritesAnyWayAreRead) {
  const Bytes text = Text(70000);
  // Half noise and half text, so one body holds data that deflate can shrink and data that it
  // cannot.
  Bytes mixed = Random(30000, 5);
  mixed.insert(mixed.end(), text.begin(), text.begin() + 30000);
  struct Case {
    const char* name;
    const Bytes* data;
    int level, strategy;
    size_t flushEvery;  // 0: one Z_FINISH
  };
  // With a flush every 7001 bytes the 60000 mixed bytes go in as nine pieces, the last of them
  // 3992 bytes long.
  const Case cases[] = {
      {"stored", &text, 0, Z_DEFAULT_STRATEGY, 0},
      {"fastest", &text, 1, Z_DEFAULT_STRATEGY, 0},
      {"best", &mixed, 9, Z_DEFAULT_STRATEGY, 0},
      {"fixed codes", &text, 6, Z_FIXED, 0},
      {"huffman only", &mixed, 6, Z_HUFFMAN_ONLY, 0},
      {"run lengths", &text, 6, Z_RLE, 0},
      {"flushed blocks", &mixed, 6, Z_DEFAULT_STRATEGY, 7001},
  };
  for (const Case& c : cases) {
    const Bytes& data = *c.data;
    z_stream zs{};
    // Negative window bits make zlib write the bare deflate body, so that the frame's own header
    // and trailer can be put around it.
    ASSERT_EQ(deflateInit2(&zs, c.level, Z_DEFLATED, -MAX_WBITS, 8, c.strategy), Z_OK) << c.name;
    Bytes frame = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x07};
    // deflateBound covers a body written by a single Z_FINISH; the extra bytes leave room for what
    // the flushes add.
    frame.resize(6 + deflateBound(&zs, data.size()) + 64);
    zs.next_out = frame.data() + 6;
    zs.avail_out = static_cast<uInt>(frame.size() - 6);
    // Without flushing the step is the whole input, so the loop runs once and goes straight to
    // Z_FINISH.
    const size_t step = c.flushEvery != 0 ? c.flushEvery : data.size();
    for (size_t at = 0; at < data.size(); at += step) {
      const size_t n = std::min(step, data.size() - at);
      // zlib declares next_in without const unless told otherwise, but deflate does not write
      // through it.
      zs.next_in = const_cast<Bytef*>(data.data() + at);
      zs.avail_in = static_cast<uInt>(n);
      const bool last = at + n == data.size();
      // Z_STREAM_END from the last call shows that the whole body fitted; the earlier pieces end
      // in a full flush and return Z_OK.
      ASSERT_EQ(deflate(&zs, last ? Z_FINISH : Z_FULL_FLUSH), last ? Z_STREAM_END : Z_OK) << c.name;
    }
    frame.resize(6 + zs.total_out);
    deflateEnd(&zs);
    const uint32_t crc = crc32(0L, data.data(), static_cast<uInt>(data.size()));
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Appends the trailer: the CRC first, then the length, each low byte first.
    for (const uint32_t v : {crc, size}) {
      for (int i = 0; i < 4; ++i) frame.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    Bytes back(data.size());
    unsigned long len = back.size();
    ASSERT_EQ(Decompress(frame.data(), back.data(), frame.size(), &len), 0) << c.name;
    EXPECT_EQ(len, data.size()) << c.name;
    EXPECT_EQ(back, data) << c.name;
    // More room than the body needs: its own length comes back.
    Bytes roomy(data.size() + 100);
    len = roomy.size();
    ASSERT_EQ(Decompress(frame.data(), roomy.data(), frame.size(), &len), 0) << c.name;
    EXPECT_EQ(len, data.size()) << c.name;
  }
}

// Threads reading frames at once each read their own correctly.
TEST(CompressTest, ThreadsDecompressAtOnce) {
  constexpr int kThreads = 4;
  std::vector<Bytes> data, frames;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread number gives another seed and another size, from 60000 bytes in all up to 69000,
    // so a result mixed up between threads cannot match.
    Bytes d = Random(20000 + 3000 * t, 40 + t);
    const Bytes text = Text(40000);
    d.insert(d.end(), text.begin(), text.end());
    frames.push_back(Frame(d));
    data.push_back(std::move(d));
  }
  // Each thread writes only its own element, so the counts need no lock. They are read after the
  // joins.
  int bad[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        // The threads start on different frames and move on every round, so each of them reads all
        // four frames ten times in its 40 rounds.
        const int which = (t + round) % kThreads;
        Bytes out(data[which].size());
        unsigned long len = out.size();
        if (Decompress(frames[which].data(), out.data(), frames[which].size(), &len) != 0 || out != data[which]) {
          ++bad[t];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(bad[t], 0) << t;
}

TEST(CompressTest, EngineAndFacade) {
  CCompressEngine engine;
  EXPECT_TRUE(engine.Initialize(nullptr));
  engine.SetEngFileName(L"zip engine");
  EXPECT_EQ(engine.GetEngFileName(), PDUTF16String(L"zip engine"));
  const Bytes data = Text(3000);
  Bytes out(4096);
  unsigned long len = out.size();
  EXPECT_EQ(engine.Compress(data.data(), out.data(), data.size(), &len, nullptr), 0);
  // Compress empties the file name that was set above.
  EXPECT_TRUE(engine.GetEngFileName().empty());
  // Decompress has to work after Cleanup too; the facade is checked the same way below.
  engine.Cleanup();
  Bytes back(data.size());
  unsigned long backLen = back.size();
  EXPECT_EQ(engine.Decompress(out.data(), back.data(), len, &backLen, nullptr), 0);
  EXPECT_EQ(back, data);

  EXPECT_TRUE(PDCompress::CanCompress());
  PDCompress::Cleanup();
  len = out.size();
  EXPECT_EQ(PDCompress::Compress(data.data(), out.data(), data.size(), &len, nullptr), 0);
  backLen = back.size();
  EXPECT_EQ(PDCompress::Decompress(out.data(), back.data(), len, &backLen, nullptr), 0);
  EXPECT_EQ(back, data);
}

// Reads four bytes, low byte first; at + 3 must lie inside b. The top byte is widened before its
// shift because a value of 0x80 or more would not fit an int there.
uint32_t U32At(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A record holds the data length at offset 0, the stored length at 4 and the bytes from 8 on. A
// stored length of 0 marks raw data. Text of 4096 bytes is framed, while 2048 bytes of text and
// 4096 of noise are kept raw.
TEST(CompressTest, ArchiveRecordsStoreRawOrFramed) {
  struct Case {
    const char* name;
    Bytes data;
    bool framed;
  };
  const std::vector<Case> cases = {
      {"small", Text(2048), false},
      {"random", Random(4096, 7), false},
      {"text", Text(4096), true},
      {"one byte", Bytes{42}, false},
  };
  for (const Case& c : cases) {
    MemArchive a;
    ASSERT_TRUE(PDCompress::CompressToArchive(a, c.data.data(), c.data.size())) << c.name;
    const Bytes& rec = a.bytes();
    EXPECT_EQ(U32At(rec, 0), c.data.size()) << c.name;
    const uint32_t stored = U32At(rec, 4);
    if (c.framed) {
      EXPECT_GT(stored, 14u) << c.name;
      EXPECT_LT(stored, c.data.size()) << c.name;
      EXPECT_EQ(rec.size(), 8 + stored) << c.name;
    } else {
      EXPECT_EQ(stored, 0u) << c.name;
      EXPECT_EQ(Bytes(rec.begin() + 8, rec.end()), c.data) << c.name;
    }
    a.Rewind();
    unsigned long len = 0;
    // The caller owns the returned array and has to free it with delete[], which this unique_ptr
    // does.
    std::unique_ptr<unsigned char[]> back(PDCompress::DecompressFromArchive(a, &len));
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(Bytes(back.get(), back.get() + len), c.data) << c.name;
    // Reading stops exactly behind the record, so whatever follows in the archive can be read
    // next.
    EXPECT_EQ(a.Position(), rec.size()) << c.name;
  }
  MemArchive a;
  EXPECT_FALSE(PDCompress::CompressToArchive(a, nullptr, 10));
  EXPECT_FALSE(PDCompress::CompressToArchive(a, Text(10).data(), 0));
  // The refused calls must not leave part of a header behind.
  EXPECT_EQ(a.GetArchiveSize(), 0u);
  unsigned long len = 5;
  EXPECT_EQ(PDCompress::DecompressFromArchive(a, &len), nullptr);
}

// Builds a record by hand. Nothing ties the two lengths to the body, so the tests can make them
// disagree with it.
Bytes Record(uint32_t dataLen, uint32_t stored, const Bytes& body) {
  Bytes r;
  for (uint32_t v : {dataLen, stored}) {
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

TEST(CompressTest, StoredLengthOneReadsTheDataAsTheyAre) {
  // A stored length of 1 is not taken as a one-byte frame: all three bytes come back raw, as they
  // would with 0.
  MemArchive a(Record(3, 1, Bytes{7, 8, 9}));
  unsigned long len = 0;
  std::unique_ptr<unsigned char[]> back(PDCompress::DecompressFromArchive(a, &len));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Bytes(back.get(), back.get() + len), (Bytes{7, 8, 9}));
}

// A record whose lengths do not fit the bytes there, or whose frame does not
// decode to exactly its data length, gives nothing.
TEST(CompressTest, DamagedRecordsGiveNothing) {
  const Bytes data = Text(6000);
  const Bytes frame = Frame(data);
  const uint32_t n = data.size();
  const uint32_t f = frame.size();
  Bytes badCrc = frame;
  // Flipping one bit always changes the CRC, whatever byte was there.
  badCrc[f - 8] ^= 0x40;
  struct Case {
    const char* name;
    Bytes record;
  };
  const std::vector<Case> cases = {
      {"raw longer than the archive", Record(0xFFFFFFF0u, 0, Bytes(16, 1))},
      {"raw short", Record(100, 0, Bytes(99, 1))},
      {"frame longer than the archive", Record(n, 0xFFFFFFF0u, frame)},
      {"frame short", Record(n, f, Bytes(frame.begin(), frame.end() - 1))},
      {"data length not the frame's", Record(n + 1, f, frame)},
      {"data length beyond any deflate ratio",
       [&] {
         // Cuts the frame to 20 bytes and writes 0x7FFFFFFF into its last four, the trailer's
         // length field. That agrees with the record's data length, but the 6 body bytes left
         // could never inflate to so much, so it has to be refused although the lengths match.
         Bytes tiny = frame;
         tiny.resize(20);
         tiny[16] = 0xFF; tiny[17] = 0xFF; tiny[18] = 0xFF; tiny[19] = 0x7F;
         return Record(0x7FFFFFFFu, 20, tiny);
       }()},
      {"corrupted CRC", Record(n, f, badCrc)},
      {"truncated header", Bytes{1, 2, 3}},
      // Data length there, stored length cut: not taken as raw data.
      {"stored length cut", Bytes{2, 0, 0, 0, 7, 8}},
  };
  for (const Case& c : cases) {
    MemArchive a(c.record);
    // Starts away from 0 so that the reset is visible. Unlike Decompress, which leaves the length
    // alone when it fails, the archive reader sets it to 0.
    unsigned long len = 77;
    EXPECT_EQ(PDCompress::DecompressFromArchive(a, &len), nullptr) << c.name;
    EXPECT_EQ(len, 0u) << c.name;
  }
}

// The record is bounded by what is readable from the position: an
// enclosing record's read limit as much as the archive's end. The archive's
// read error tells a cut record from a good one and is otherwise kept.
TEST(CompressTest, RecordsWithinAReadLimit) {
  const Bytes raw{7, 8, 9};
  // Eight bytes of lengths and three of data make 11; the two bytes added next must stay unread.
  Bytes bytes = Record(3, 0, raw);
  bytes.insert(bytes.end(), {0xEE, 0xEE});  // the next record's bytes
  {
    MemArchive a(bytes);
    // Ten readable bytes cover both lengths but only two of the three data bytes, although the
    // archive itself holds them all.
    CPDReadLimit limit(a, 10);  // one byte short of the data
    unsigned long len = 5;
    EXPECT_EQ(PDCompress::DecompressFromArchive(a, &len), nullptr);
    EXPECT_EQ(len, 0u);
  }
  {
    MemArchive a(bytes);
    // Six readable bytes hold the data length and only half of the stored length, so the header
    // itself is cut and the read error has to be set.
    CPDReadLimit limit(a, 6);  // inside the stored length
    unsigned long len = 5;
    EXPECT_EQ(PDCompress::DecompressFromArchive(a, &len), nullptr);
    EXPECT_TRUE(a.HasReadError());
  }
  {
    MemArchive a(bytes);
    // An error already set must neither stop a good record from being read nor be cleared by it.
    a.SetReadError(true);  // from an earlier field
    unsigned long len = 0;
    std::unique_ptr<unsigned char[]> back(PDCompress::DecompressFromArchive(a, &len));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(back.get(), back.get() + len), raw);
    EXPECT_EQ(a.Position(), 11u);
    EXPECT_TRUE(a.HasReadError());
  }
  MemArchive a(bytes);
  unsigned long len = 0;
  std::unique_ptr<unsigned char[]> back(PDCompress::DecompressFromArchive(a, &len));
  ASSERT_NE(back, nullptr);
  // A good record in an archive without an error leaves it without one.
  EXPECT_FALSE(a.HasReadError());
}

TEST(CompressTest, FilesThroughArchives) {
  kqutil_test::TestFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string in = folder.path() + "/in.bin";
  const std::string out = folder.path() + "/out.bin";
  const Bytes data = Text(20000);
  {
    // The stream closes at the end of its block, so the bytes are written out before the file is
    // compressed.
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  {
    std::ofstream f(out, std::ios::binary);
    const Bytes longer(30000, 'x');  // an older, longer content must go
    f.write(reinterpret_cast<const char*>(longer.data()), longer.size());
  }
  const PDUTF16String inW(in, 1);
  const PDUTF16String outW(out, 1);
  MemArchive a;
  ASSERT_TRUE(PDCompress::CompressFileToArchive(a, inW.c_str()));
  // Holds in spite of the record's 8 bytes of lengths, because the text shrinks by far more.
  EXPECT_LT(a.GetArchiveSize(), data.size());
  // Writing left the position at the end; the record is read from the start.
  a.Rewind();
  ASSERT_TRUE(PDCompress::DecompressFileFromArchive(a, outW.c_str()));
  std::ifstream f(out, std::ios::binary);
  const Bytes back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, data);

  const std::string missing = folder.path() + "/missing.bin";
  MemArchive b;
  EXPECT_FALSE(PDCompress::CompressFileToArchive(b, PDUTF16String(missing, 1).c_str()));
  EXPECT_FALSE(std::ifstream(missing).good());  // not created
  EXPECT_EQ(b.GetArchiveSize(), 0);
  EXPECT_FALSE(PDCompress::CompressFileToArchive(b, nullptr));
  MemArchive empty;
  EXPECT_FALSE(PDCompress::DecompressFileFromArchive(empty, outW.c_str()));

  // A missing destination is created, owner read and write only.
  const std::string fresh = folder.path() + "/fresh.bin";
  // Goes back to read the same record a second time.
  a.Rewind();
  ASSERT_TRUE(PDCompress::DecompressFileFromArchive(a, PDUTF16String(fresh, 1).c_str()));
  std::ifstream g(fresh, std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>()), data);
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No data: nothing is created.
  const std::string none = folder.path() + "/none.bin";
  // The source archive has no record in it, so the call has to fail before it creates the
  // destination.
  EXPECT_FALSE(PDCompress::DecompressFileFromArchive(empty, PDUTF16String(none, 1).c_str()));
  EXPECT_FALSE(std::ifstream(none).good());
}

}  // namespace
