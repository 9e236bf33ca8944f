// In-memory compression of document data in a gzip-like frame of our own,
// the process-wide engine behind it and the facade that also stores
// compressed blobs in a document archive.
//
// Frame: 1F 8B 08, a flags byte (written 0, up to 0x1F accepted), 00 07,
// raw deflate data (15-bit window, memory level 8), then the CRC-32 of the
// data and its length, both 4 bytes least significant first. It is 14 bytes
// longer than the deflate data. The deflate level is the writer's choice:
// any reader inflates either.
//
// Archive record: data length (u32), stored length (u32: the frame's
// length, 0 when the data are stored as they are), then the frame or the
// data.
//
// Results are zlib's codes: 0 success, -3 data error, -5 buffer error; the
// engine answers -1 when it has no function.
#pragma once

#include "documentshare/include/hmf/kq/pd_doc_refs.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"

enum : unsigned long { kPDFrameOverhead = 14 };

using PDCompressFunction = int (*)(const unsigned char* src, unsigned char* dest,
                                   unsigned long srcLen, unsigned long* destLen);

// *destLen: the room at dest in bytes; on success the bytes written. At the
// default level.
int Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
             unsigned long* destLen);
// The same frame at zlib's fastest level, for large bodies such as page
// bitmaps, where the default level takes about three times as long for a
// body about a sixth smaller. From 512 KiB on, up to four pieces are
// deflated on threads of their own (the helpers of the calling thread's
// CPDDeflateHelpers where there are) and joined into the one stream.
int CompressFast(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                 unsigned long* destLen);
// Helper threads for CompressFast, kept by an owner that compresses body
// after body (an import stores a page bitmap a page): while one lives, the
// large bodies of the thread that made it are deflated in pieces by its
// helpers and by that thread itself, which takes the pieces no helper has
// taken yet, so no thread is started per body and a busy machine only
// costs the help. Made and destroyed on one thread; they nest.
class CPDDeflateHelpers {
 public:
  CPDDeflateHelpers();
  CPDDeflateHelpers(const CPDDeflateHelpers&) = delete;
  CPDDeflateHelpers& operator=(const CPDDeflateHelpers&) = delete;
  ~CPDDeflateHelpers();

  struct State;

 private:
  State* m_state;
  State* m_before;  // the helpers installed before these
};

// Succeeds only for a whole frame whose data fit the room and whose CRC and
// length match; *destLen is left alone on any failure.
int Decompress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
               unsigned long* destLen);

extern "C" {
int GZIP_Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                  unsigned long* destLen);
int GZIP_Decompress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                    unsigned long* destLen);
}

class CCompressEngine {
 public:
  CCompressEngine() = default;
  CCompressEngine(const CCompressEngine&) = delete;
  CCompressEngine& operator=(const CCompressEngine&) = delete;
  ~CCompressEngine();

  // Installs the built-in pair when either function is missing.
  bool Initialize(CDvApp* app);
  // Also the engine's reset: the next call installs the pair again.
  void Cleanup();
  void SetEngFileName(const wchar_t* name);
  const PDUTF16String& GetEngFileName() const { return m_strEngFile; }
  int Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
               unsigned long* destLen, CDvApp* app);
  int Decompress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                 unsigned long* destLen, CDvApp* app);

 private:
  void* m_hEngModule = nullptr;  // always null: the engine is built in
  PDUTF16String m_strEngFile;
  PDCompressFunction m_pfnCompress = nullptr;
  PDCompressFunction m_pfnDecompress = nullptr;
};

CCompressEngine& GetCompressEngine();

class PDCompress {
 public:
  static bool CanCompress();
  static bool Initialize();
  static void Cleanup();
  static int Compress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                      unsigned long* destLen, CDvApp* app);
  static int Decompress(const unsigned char* src, unsigned char* dest, unsigned long srcLen,
                        unsigned long* destLen, CDvApp* app);

  // The archive record, built with the archives (pdarch) over the calls
  // above. Data of 2,048 bytes or less, and data that do not shrink, are
  // stored as they are. False, writing nothing, for null data or length 0.
  static bool CompressToArchive(CPDArchive& archive, const unsigned char* data, unsigned long len);
  // A new[] block of *len bytes (release with delete[]); null, *len 0, when
  // the archive is empty, the data length is 0, or the record is short,
  // claims more bytes than are readable from the position (to the end or
  // the archive's read limit) or its frame does not decode to exactly the
  // data length. Nothing is allocated for a length the archive cannot back.
  // A record cut short sets the archive's read error.
  static unsigned char* DecompressFromArchive(CPDArchive& archive, unsigned long* len);
  // Reads the file without creating it.
  static bool CompressFileToArchive(CPDArchive& archive, const wchar_t* path);
  // Replaces the file's content with the record's data; a missing file is
  // created (0600).
  static bool DecompressFileFromArchive(CPDArchive& archive, const wchar_t* path);
};
