// The DLC lossless image coder: 32-bit 0x00RRGGBB pixels coded exactly with
// the arithmetic coder. The palette goes first through an adaptive binary
// tree of 24-bit colours; then every pixel is a few binary decisions (same
// as left, same as above, one of the neighbours, a run along the row
// above), and a pixel no decision resolves goes through the colours that
// followed its left neighbour before and, failing that, through the tree.
// Encoder and decoder walk one model, so they cannot drift apart.
//
// Section: version byte (2; up to 2 read), colour count (1, 2 or 6 bytes),
// the coded palette and image, the coder's flush.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "appshare/dlc/dlc_mqcoder.h"

// Widest row either side codes: the run-length table covers row-above
// stretches of up to 16384 pixels, and a run starts at the third pixel.
constexpr int kDlcLosslessMaxWidth = 16385;

class CLosslessCompressor;

class CColorTreeCompressor {
 public:
  struct CColorTreeNode {
    int16_t unused = -5;
    int16_t mps = 0;
    uint32_t count = 0;
    int32_t child[2] = {-1, -1};
    float counts[2] = {0.5f, 0.5f};
  };

  explicit CColorTreeCompressor(CLosslessCompressor* owner) : m_owner(owner) {}
  void Reset(uint64_t declared);
  void Release();
  // 0 only when a node cannot be made, or when the tree is complete and
  // cannot hold the colour.
  int CompressOneColor(uint32_t colour);
  // 0 when the input ran out or a node cannot be made.
  int DecompressOneColor(uint32_t* colour);

  uint64_t declared() const { return m_declared; }
  const std::vector<CColorTreeNode>& nodes() const { return m_nodes; }

 private:
  template <bool kEnc>
  int Code(uint32_t* colour);
  int32_t MakeNode();

  CLosslessCompressor* m_owner;
  std::vector<CColorTreeNode> m_nodes;  // node 0 is the root
  uint64_t m_declared = 0;
};

class CColorPairList {
 public:
  static constexpr int kPoolSize = 3000;
  static constexpr int kBuckets = 64;

  struct CColorPair {
    uint32_t colour;
    uint32_t value;
    _PriorityTableIndex context;
    int32_t next, prev;  // bucket chain or free list; sub-list for sub-items
    int32_t head, tail;  // the item's own sub-list
  };

  explicit CColorPairList(CLosslessCompressor* owner) : m_owner(owner) {}
  void Reset();
  static int Bucket(uint32_t colour);
  // Items still free in the pool.
  int FreeCount() const;

  // Colour x after colour p (x != p), through the sub-list of p and the tree.
  template <bool kEnc>
  int Code(uint32_t p, uint32_t* x);

 private:
  int32_t Take();
  void PushSub(int32_t item, uint32_t p, uint32_t x);
  // Whether a colour the tree gave could follow: the coder never sends one
  // it has ruled out, nor one the sub-list of item (-1: none) offered.
  bool Possible(int32_t item, uint32_t x) const;

  CLosslessCompressor* m_owner;
  int32_t m_buckets[kBuckets];
  CColorPair m_pool[kPoolSize];
  int32_t m_free = -1;
};

class CRunLengthCompressor {
 public:
  explicit CRunLengthCompressor(CLosslessCompressor* owner);
  void Reset();
  // Bits of a stretch length less one (0 for 0).
  static uint8_t BitLength(uint32_t index) { return uint8_t(std::bit_width(index)); }

  _PriorityTableIndex contexts[60];

 private:
  [[maybe_unused]] CLosslessCompressor* m_owner;
};

class CLosslessCompressor {
 public:
  CLosslessCompressor();
  CLosslessCompressor(const CLosslessCompressor&) = delete;
  CLosslessCompressor& operator=(const CLosslessCompressor&) = delete;
  ~CLosslessCompressor();

  // Encoder.
  int StartCompress(uint32_t colourCount, int width, int height);
  int CompressVersionNumber();
  int CompressColorNumber(uint32_t colourCount);
  int CompressImage(int width, int height, const uint32_t* pixels, uint32_t strideBytes);
  int FinishCompress();
  // The coded section (general heap, the caller frees it with free()).
  uint8_t* TakeOutput(size_t* length);

  // Decoder: reads the caller's section in place.
  int StartDecompress(int width, int height, const uint8_t* bytes, size_t length);
  int DecompressImage(int width, int height, uint32_t strideBytes, uint32_t* pixels);
  int FinishDecompress();

  // Decisions of the last CompressImage or DecompressImage.
  uint64_t imageDecisions() const { return m_imageDecisions; }

  // Model state, reached by the sub-coders.
  uint32_t m_exclusion[255];
  uint32_t* m_exclusionEnd = m_exclusion;
  uint32_t* const m_exclusionLimit = m_exclusion + 255;
  _PriorityTableIndex m_contexts[265];
  uint32_t m_rowStart = 0;
  CMQCoder m_coder;
  CColorPairList m_pairs;
  CRunLengthCompressor m_runLength;
  CColorTreeCompressor m_tree;

  void ExclusionClear() { m_exclusionEnd = m_exclusion; }
  bool Excluded(uint32_t c) const {
    for (const uint32_t* p = m_exclusion; p != m_exclusionEnd; ++p)
      if (*p == c) return true;
    return false;
  }
  void ExclusionAdd(uint32_t c) {
    if (m_exclusionEnd != m_exclusionLimit) *m_exclusionEnd++ = c;
  }

  // One decision: the encoder codes `bit`, the decoder replaces it.
  template <bool kEnc>
  bool Decide(_PriorityTableIndex* context, int* bit) {
    if constexpr (kEnc) {
      m_coder.CompressOneBit(context, *bit);
      return true;
    } else {
      return m_coder.DecompressOneBit(context, bit) != 0;
    }
  }
  template <bool kEnc>
  bool Decide2(int* bit, int shift, int adjust, int mps) {
    if constexpr (kEnc) {
      m_coder.CompressOneBit2(*bit, shift, adjust, mps);
      return true;
    } else {
      return m_coder.DecompressOneBit2(bit, shift, adjust, mps) != 0;
    }
  }

 private:
  void ResetModel(uint64_t colourCount);
  template <bool kEnc>
  int Image(int width, int height, uint32_t* pixels, size_t stridePixels);

  uint64_t m_imageDecisions = 0;
};
