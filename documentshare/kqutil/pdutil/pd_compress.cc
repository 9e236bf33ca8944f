#include "documentshare/include/hmf/kq/pd_compress.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr unsigned long kHeaderSize = 6;
constexpr unsigned long kTrailerSize = 8;

void PutLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uInt Room(unsigned long n) { return n > UINT_MAX ? UINT_MAX : static_cast<uInt>(n); }

// The frame's CRC-32 (the gzip one), by libdeflate, which takes many bytes
// a step: checking a page block costs a fraction of inflating it.
uint32_t Crc32(const unsigned char* data, unsigned long length) {
  return libdeflate_crc32(0, data, static_cast<size_t>(length));
}

constexpr unsigned char kHeader[kHeaderSize] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x07};

// The CRC-32 and the length of the body, after deflated bytes of it.
void PutTrailer(unsigned char* dest, unsigned long deflated, uLong crc, unsigned long srcLen) {
  unsigned char* trailer = dest + kHeaderSize + deflated;
  PutLE32(trailer, static_cast<uint32_t>(crc));
  PutLE32(trailer + 4, static_cast<uint32_t>(srcLen));
}

int FrameAtLevel(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                 unsigned long* destLen, int level) {
  if (src == nullptr || dest == nullptr || destLen == nullptr || srcLen == 0) return Z_BUF_ERROR;
  if (*destLen < kPDFrameOverhead || srcLen > UINT_MAX) return Z_BUF_ERROR;

  std::memcpy(dest, kHeader, kHeaderSize);

  z_stream zs{};
  int rc = deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) return rc;
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = static_cast<uInt>(srcLen);
  zs.next_out = dest + kHeaderSize;
  zs.avail_out = Room(*destLen - kPDFrameOverhead);
  rc = deflate(&zs, Z_FINISH);
  if (rc != Z_STREAM_END) {
    deflateEnd(&zs);
    return rc == Z_OK ? Z_BUF_ERROR : rc;
  }
  const unsigned long deflated = zs.total_out;
  PutTrailer(dest, deflated, Crc32(src, srcLen), srcLen);
  *destLen = deflated + kPDFrameOverhead;
  return deflateEnd(&zs);
}

// Large bodies are deflated in pieces on several threads, each piece primed
// with the 32 KiB before it and ended on a byte boundary by a sync flush
// (the last one finishes the stream), so the pieces joined are one raw
// deflate stream that any inflater reads.
constexpr unsigned long kPieceBytes = 256 * 1024;
constexpr unsigned kMaxPieces = 4;
constexpr unsigned long kWindowBytes = 32 * 1024;

struct Piece {
  const unsigned char* data = nullptr;
  unsigned long size = 0;
  const unsigned char* primer = nullptr;  // the bytes just before data
  unsigned long primerSize = 0;
  bool last = false;
  std::unique_ptr<unsigned char[]> out;  // not cleared: deflate writes it
  unsigned long outSize = 0;
  uLong crc = 0;
  int rc = Z_OK;
};

void DeflatePiece(Piece& piece, int level) {
  piece.crc = Crc32(piece.data, piece.size);
  z_stream zs{};
  piece.rc = deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (piece.rc != Z_OK) return;
  if (piece.primerSize != 0) {
    piece.rc = deflateSetDictionary(&zs, piece.primer, static_cast<uInt>(piece.primerSize));
  }
  // The bound covers a finished stream; a sync flush adds at most 5 bytes
  // of an empty stored block, and a spare few more.
  const unsigned long room = deflateBound(&zs, piece.size) + 16;
  piece.out.reset(new (std::nothrow) unsigned char[room]);
  if (piece.out == nullptr) piece.rc = Z_MEM_ERROR;
  if (piece.rc == Z_OK) {
    zs.next_in = const_cast<Bytef*>(piece.data);
    zs.avail_in = static_cast<uInt>(piece.size);
    zs.next_out = piece.out.get();
    zs.avail_out = static_cast<uInt>(room);
    const int rc = deflate(&zs, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = piece.last ? rc == Z_STREAM_END : rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0;
    piece.rc = done ? Z_OK : (rc == Z_OK || rc == Z_STREAM_END ? Z_BUF_ERROR : rc);
    piece.outSize = zs.total_out;
  }
  deflateEnd(&zs);
}

// One inflater a thread, reset for each body rather than set up and torn
// down: its state is allocated once, not for every page block read.
struct KeptInflater {
  z_stream zs{};
  bool ready = false;
  KeptInflater() = default;
  KeptInflater(const KeptInflater&) = delete;
  KeptInflater& operator=(const KeptInflater&) = delete;
  ~KeptInflater() {
    if (ready) inflateEnd(&zs);
  }
};
thread_local KeptInflater t_inflater;

// The helpers installed on this thread, if any.
thread_local CPDDeflateHelpers::State* t_helpers = nullptr;

}  // namespace

// One round at a time: the pieces of one body, taken by whoever comes first
// (the owner's thread among them); the owner waits for the last to finish.
struct CPDDeflateHelpers::State {
  std::mutex mutex;
  std::condition_variable wake;  // helpers: a round began, or stop
  std::condition_variable done;  // the owner: the round's last piece is done
  std::vector<std::thread> threads;
  bool stop = false;
  Piece* pieces = nullptr;
  unsigned count = 0;
  unsigned next = 0;     // the next piece nobody has taken
  unsigned finished = 0;
  int level = 0;

  // Deflates pieces of the round until none is left to take; the lock is
  // held on entry and on return.
  void TakePieces(std::unique_lock<std::mutex>& lock) {
    while (pieces != nullptr && next < count) {
      Piece& piece = pieces[next++];
      const int lvl = level;
      lock.unlock();
      DeflatePiece(piece, lvl);
      lock.lock();
      if (++finished == count) done.notify_one();
    }
  }

  void Help() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || (pieces != nullptr && next < count); });
      if (stop) return;
      TakePieces(lock);
    }
  }

  void Round(Piece* all, unsigned n, int lvl) {
    std::unique_lock<std::mutex> lock(mutex);
    pieces = all;
    count = n;
    next = 0;
    finished = 0;
    level = lvl;
    wake.notify_all();
    TakePieces(lock);
    done.wait(lock, [&] { return finished == count; });
    pieces = nullptr;
  }
};

CPDDeflateHelpers::CPDDeflateHelpers() : m_state(new State), m_before(t_helpers) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned helpers = std::min(cores, kMaxPieces) - 1;
  for (unsigned i = 0; i < helpers; ++i) {
    try {
      m_state->threads.emplace_back([state = m_state] { state->Help(); });
    } catch (const std::system_error&) {
      break;  // fewer helpers: the owner takes more pieces itself
    }
  }
  t_helpers = m_state;
}

CPDDeflateHelpers::~CPDDeflateHelpers() {
  t_helpers = m_before;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->stop = true;
  }
  m_state->wake.notify_all();
  for (std::thread& t : m_state->threads) t.join();
  delete m_state;
}

namespace {

int FrameInPieces(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                  unsigned long* destLen, int level, unsigned count) {
  std::vector<Piece> pieces(count);
  const unsigned long each = (srcLen + count - 1) / count;
  for (unsigned i = 0; i < count; ++i) {
    Piece& p = pieces[i];
    const unsigned long start = each * i;
    p.data = src + start;
    p.size = std::min(each, srcLen - start);
    p.primerSize = std::min(start, kWindowBytes);
    p.primer = p.data - p.primerSize;
    p.last = i + 1 == count;
  }
  if (CPDDeflateHelpers::State* kept = t_helpers) {
    kept->Round(pieces.data(), count, level);
  } else {
    std::vector<std::thread> helpers;
    helpers.reserve(count - 1);
    for (unsigned i = 1; i < count; ++i) {
      try {
        helpers.emplace_back(DeflatePiece, std::ref(pieces[i]), level);
      } catch (const std::system_error&) {
        DeflatePiece(pieces[i], level);  // no thread to be had: here, then
      }
    }
    DeflatePiece(pieces[0], level);
    for (std::thread& t : helpers) t.join();
  }
  unsigned long deflated = 0;
  uLong crc = 0;
  for (const Piece& p : pieces) {
    if (p.rc != Z_OK) return p.rc;
    deflated += p.outSize;
    crc = crc32_combine(crc, p.crc, static_cast<z_off_t>(p.size));
  }
  if (deflated > *destLen - kPDFrameOverhead) return Z_BUF_ERROR;
  std::memcpy(dest, kHeader, kHeaderSize);
  unsigned char* at = dest + kHeaderSize;
  for (const Piece& p : pieces) {
    std::memcpy(at, p.out.get(), p.outSize);
    at += p.outSize;
  }
  PutTrailer(dest, deflated, crc, srcLen);
  *destLen = deflated + kPDFrameOverhead;
  return Z_OK;
}

}  // namespace

int Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
             unsigned long* destLen) {
  return FrameAtLevel(src, dest, srcLen, destLen, Z_DEFAULT_COMPRESSION);
}

int CompressFast(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                 unsigned long* destLen) {
  if (src == nullptr || dest == nullptr || destLen == nullptr || srcLen == 0) return Z_BUF_ERROR;
  if (*destLen < kPDFrameOverhead || srcLen > UINT_MAX) return Z_BUF_ERROR;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned count =
      static_cast<unsigned>(std::min<unsigned long>({srcLen / kPieceBytes, kMaxPieces, cores}));
  if (count < 2) return FrameAtLevel(src, dest, srcLen, destLen, Z_BEST_SPEED);
  return FrameInPieces(src, dest, srcLen, destLen, Z_BEST_SPEED, count);
}

int Decompress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
               unsigned long* destLen) {
  if (src == nullptr || dest == nullptr || destLen == nullptr || srcLen == 0) return Z_BUF_ERROR;
  if (srcLen < kHeaderSize) return Z_DATA_ERROR;
  if (src[0] != 0x1F || src[1] != 0x8B || src[2] != 0x08 || src[3] > 0x1F) return Z_DATA_ERROR;
  if (srcLen > UINT_MAX) return Z_BUF_ERROR;

  KeptInflater& kept = t_inflater;
  if (!kept.ready) {
    kept.zs = z_stream{};
    if (const int rc = inflateInit2(&kept.zs, -MAX_WBITS); rc != Z_OK) return rc;
    kept.ready = true;
  } else if (const int rc = inflateReset(&kept.zs); rc != Z_OK) {
    return rc;
  }
  z_stream& zs = kept.zs;
  zs.next_in = const_cast<Bytef*>(src + kHeaderSize);
  zs.avail_in = static_cast<uInt>(srcLen - kHeaderSize);
  zs.next_out = dest;
  zs.avail_out = Room(*destLen);
  const int rc = inflate(&zs, Z_FINISH);
  if (rc != Z_STREAM_END) {
    const bool allInput = zs.avail_in == 0;
    if (rc == Z_NEED_DICT) return Z_DATA_ERROR;
    if (rc == Z_BUF_ERROR && allInput) return Z_DATA_ERROR;  // the body ends early
    return rc == Z_OK ? Z_BUF_ERROR : rc;
  }
  const unsigned long decoded = zs.total_out;
  const unsigned long left = zs.avail_in;
  const unsigned char* trailer = zs.next_in;
  // A missing or mismatching trailer means the data cannot be trusted.
  if (left < kTrailerSize) return Z_DATA_ERROR;
  if (GetLE32(trailer) != Crc32(dest, decoded) || GetLE32(trailer + 4) != decoded) {
    return Z_DATA_ERROR;
  }
  *destLen = decoded;
  return Z_OK;
}

extern "C" int GZIP_Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                             unsigned long* destLen) {
  return Compress(src, dest, srcLen, destLen);
}

extern "C" int GZIP_Decompress(const unsigned char* src, unsigned char* dest,
                               unsigned long srcLen, unsigned long* destLen) {
  return Decompress(src, dest, srcLen, destLen);
}

CCompressEngine::~CCompressEngine() {
  m_strEngFile.clear();
  Cleanup();
}

bool CCompressEngine::Initialize(CDvApp* /*app*/) {
  if (m_pfnCompress == nullptr || m_pfnDecompress == nullptr) {
    m_pfnCompress = &GZIP_Compress;
    m_pfnDecompress = &GZIP_Decompress;
  }
  return m_pfnDecompress != nullptr;
}

void CCompressEngine::Cleanup() {
  m_hEngModule = nullptr;
  m_pfnCompress = nullptr;
  m_pfnDecompress = nullptr;
}

void CCompressEngine::SetEngFileName(const wchar_t* name) {
  const PDUTF16String next(name != nullptr ? name : L"");
  if (next == m_strEngFile) return;
  Cleanup();
  m_strEngFile = next;
}

int CCompressEngine::Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                              unsigned long* destLen, CDvApp* app) {
  if (!m_strEngFile.empty()) m_strEngFile.clear();
  Initialize(app);
  return m_pfnCompress != nullptr ? m_pfnCompress(src, dest, srcLen, destLen) : -1;
}

int CCompressEngine::Decompress(const unsigned char* src, unsigned char* dest,
                                unsigned long srcLen, unsigned long* destLen, CDvApp* app) {
  Initialize(app);
  return m_pfnDecompress != nullptr ? m_pfnDecompress(src, dest, srcLen, destLen) : -1;
}

CCompressEngine& GetCompressEngine() {
  static CCompressEngine engine;
  return engine;
}

bool PDCompress::CanCompress() { return GetCompressEngine().Initialize(nullptr); }
bool PDCompress::Initialize() { return GetCompressEngine().Initialize(nullptr); }
void PDCompress::Cleanup() { GetCompressEngine().Cleanup(); }

int PDCompress::Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                         unsigned long* destLen, CDvApp* app) {
  return GetCompressEngine().Compress(src, dest, srcLen, destLen, app);
}

int PDCompress::Decompress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                           unsigned long* destLen, CDvApp* app) {
  return GetCompressEngine().Decompress(src, dest, srcLen, destLen, app);
}
