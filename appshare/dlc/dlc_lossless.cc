/*
 * Codes images losslessly in both directions with one shared model: the templated routines run as
 * encoder or decoder, so both sides update the same state in the same order. The stream opens with
 * raw version and colour-count bytes, then come the listed colours and the pixels as coded
 * decisions. A pixel is first tested against its neighbours to the left and above; if none fits,
 * it goes to the list of colours that have followed its left neighbour, and last to the colour
 * tree. Encoding runs start, version, colour number, listed colours, image, finish, TakeOutput;
 * decoding runs StartDecompress, DecompressImage, FinishDecompress.
 */
#include "appshare/dlc/dlc_lossless.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr uint8_t kVersion = 2;

}  // namespace

// ---- colour tree ----

void CColorTreeCompressor::Reset(uint64_t declared) {
  // Node 0 is the root and must exist before a walk; its count is compared with the declared
  // number to tell when the tree is complete.
  m_nodes.clear();
  m_nodes.emplace_back();
  m_declared = declared;
}

void CColorTreeCompressor::Release() {
  m_nodes.clear();
  m_nodes.shrink_to_fit();
}

// Turns an allocation failure into -1, which makes Code return 0 instead of letting the exception
// out.
int32_t CColorTreeCompressor::MakeNode() {
  try {
    m_nodes.emplace_back();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return int32_t(m_nodes.size() - 1);
}

// Walks 24 levels from bit 23 down to bit 0, one child per bit, adding missing nodes on the way.
// The top byte is never coded, so a decoded colour has zero there.
template <bool kEnc>
int CColorTreeCompressor::Code(uint32_t* colour) {
  // Release leaves no root, so a later call starts a fresh tree with the same declared count.
  if (m_nodes.empty()) Reset(m_declared);
  const bool complete = m_nodes[0].count == m_declared;
  int32_t path[25];
  path[0] = 0;
  int32_t node = 0;
  bool made = false;
  uint32_t result = 0;
  for (int b = 23; b >= 0; --b) {
    int bit = kEnc ? int(*colour >> b & 1) : 0;
    CColorTreeNode& n = m_nodes[size_t(node)];
    int decided = -1;
    // Once all declared colours are in, a branch with only one populated side needs no coded bit.
    // A node with count 5 whose 1-child also has count 5 can only continue with 1.
    if (complete) {
      if (n.child[1] < 0)
        decided = 0;
      else if (m_nodes[size_t(n.child[1])].count == n.count)
        decided = 1;
    }
    if (decided >= 0) {
      if (kEnc && bit != decided) return 0;  // a complete tree holds no such colour
      bit = decided;
    } else {
      const float lo = std::min(n.counts[0], n.counts[1]);
      const float p = lo / (n.counts[0] + n.counts[1]);
      const int h = ProbabilityToShiftIndex(p);
      if (!m_owner->Decide2<kEnc>(&bit, -h, -Shift2AdjustTable[h], n.mps)) return 0;
      // The statistics change only after the bit is coded, since the decoder cannot know them
      // earlier.
      n.counts[bit] += 1.0f;
      n.mps = n.counts[0] <= n.counts[1] ? 1 : 0;
    }
    int32_t child = m_nodes[size_t(node)].child[bit];
    if (child < 0) {
      child = MakeNode();
      if (child < 0) return 0;
      // Indexed afresh, because MakeNode may have moved the vector's storage and left the
      // reference n dangling.
      m_nodes[size_t(node)].child[bit] = child;
      made = true;
    }
    result = result << 1 | uint32_t(bit);
    node = child;
    path[24 - b] = node;
  }
  // Counts grow only when the walk created a node, so each count is the number of distinct colours
  // below it and repeats do not bring the tree closer to complete.
  if (made)
    for (int32_t p : path) ++m_nodes[size_t(p)].count;
  if (!kEnc) *colour = result;
  return 1;
}

int CColorTreeCompressor::CompressOneColor(uint32_t colour) { return Code<true>(&colour); }
int CColorTreeCompressor::DecompressOneColor(uint32_t* colour) { return Code<false>(colour); }

// ---- colour-transition lists ----

void CColorPairList::Reset() {
  // Empties the buckets and chains the whole pool through next as the free list. Code only takes
  // entries, so the pool fills up until the next reset.
  for (int32_t& b : m_buckets) b = -1;
  for (int i = 0; i < kPoolSize; ++i) m_pool[i].next = i + 1 < kPoolSize ? i + 1 : -1;
  m_free = 0;
}

// Sums the four bytes, then puts the sum's low two bits in bits 4-5 and its bits 4-7 in bits 0-3,
// giving 0 to 63. For 0x00102132 the sum is 99, which yields 0x30 | 6 = 54.
int CColorPairList::Bucket(uint32_t colour) {
  const uint32_t t = (colour & 0xFF) + (colour >> 8 & 0xFF) + (colour >> 16 & 0xFF) + (colour >> 24);
  return int(((t * 16) & 0x30) | ((t / 16) & 0x0F));
}

int CColorPairList::FreeCount() const {
  int n = 0;
  for (int32_t i = m_free; i >= 0; i = m_pool[i].next) ++n;
  return n;
}

int32_t CColorPairList::Take() {
  const int32_t i = m_free;
  if (i >= 0) m_free = m_pool[i].next;
  return i;
}

// Puts x at the front of item's sub-list of colours seen after p. With the pool exhausted it does
// nothing; encoder and decoder run out at the same moment, so they stay in step.
void CColorPairList::PushSub(int32_t item, uint32_t p, uint32_t x) {
  const int32_t s = Take();
  if (s < 0) return;
  CColorPair& sub = m_pool[s];
  sub.colour = p;
  sub.value = x;
  sub.context = 0;
  sub.prev = -1;
  sub.next = m_pool[item].head;
  sub.head = sub.tail = -1;
  if (sub.next >= 0)
    m_pool[sub.next].prev = s;
  else
    m_pool[item].tail = s;
  m_pool[item].head = s;
}

// Tells whether x could still be the answer: neither on the exclusion list nor, when item is
// given, already among the followers that were offered and declined.
bool CColorPairList::Possible(int32_t item, uint32_t x) const {
  if (m_owner->Excluded(x)) return false;
  if (item >= 0)
    for (int32_t s = m_pool[item].head; s >= 0; s = m_pool[s].next)
      if (m_pool[s].value == x) return false;
  return true;
}

// A damaged stream that gets a ruled-out colour from the tree is refused:
// taken in, it would join the sub-list again and again, each pixel after
// walking a longer list of colours it skips without reading any input.
template <bool kEnc>
int CColorPairList::Code(uint32_t p, uint32_t* x) {
  const int b = Bucket(p);
  int32_t item = m_buckets[b];
  while (item >= 0 && m_pool[item].colour != p) item = m_pool[item].next;
  if (item < 0) {
    // A new predecessor takes two pool entries, one for itself and one for its first follower. If
    // none is left, the colour is still coded through the tree but not remembered.
    item = Take();
    if (item >= 0) {
      CColorPair& it = m_pool[item];
      it.colour = p;
      it.value = 0;
      it.context = 0;
      it.prev = -1;
      it.next = m_buckets[b];
      it.head = it.tail = -1;
      if (it.next >= 0) m_pool[it.next].prev = item;
      m_buckets[b] = item;
    }
    if (kEnc ? !m_owner->m_tree.CompressOneColor(*x) : !m_owner->m_tree.DecompressOneColor(x)) return 0;
    if (!kEnc && !Possible(-1, *x)) return 0;
    if (item >= 0) PushSub(item, p, *x);
    return 1;
  }
  for (int32_t s = m_pool[item].head; s >= 0; s = m_pool[s].next) {
    CColorPair& sub = m_pool[s];
    // An excluded colour is already known to be wrong, so no decision is spent on it and its
    // context stays untouched.
    if (m_owner->Excluded(sub.value)) continue;
    int bit = kEnc ? int(*x == sub.value) : 0;
    if (!m_owner->Decide<kEnc>(&sub.context, &bit)) return 0;
    if (!bit) continue;
    if (sub.prev >= 0) {  // to the front, most recently used first
      m_pool[sub.prev].next = sub.next;
      if (sub.next >= 0)
        m_pool[sub.next].prev = sub.prev;
      else
        m_pool[item].tail = sub.prev;
      sub.prev = -1;
      sub.next = m_pool[item].head;
      // s was not the first entry, so the old head exists and its back link can be set without a
      // test.
      m_pool[sub.next].prev = s;
      m_pool[item].head = s;
    }
    if (!kEnc) *x = sub.value;
    return 1;
  }
  if (kEnc ? !m_owner->m_tree.CompressOneColor(*x) : !m_owner->m_tree.DecompressOneColor(x)) return 0;
  if (!kEnc && !Possible(item, *x)) return 0;
  PushSub(item, p, *x);
  return 1;
}

// ---- run-length coder ----

CRunLengthCompressor::CRunLengthCompressor(CLosslessCompressor* owner) : m_owner(owner) { Reset(); }

void CRunLengthCompressor::Reset() {
  for (auto& c : contexts) c = 0;
}

// ---- the coder object ----

CLosslessCompressor::CLosslessCompressor() : m_pairs(this), m_runLength(this), m_tree(this) { ResetModel(0); }

CLosslessCompressor::~CLosslessCompressor() = default;

// Both sides must begin from this identical state; any field left over from an earlier image would
// make their predictions differ.
void CLosslessCompressor::ResetModel(uint64_t colourCount) {
  for (auto& c : m_contexts) c = 0;
  m_rowStart = 0;
  ExclusionClear();
  m_pairs.Reset();
  m_runLength.Reset();
  m_tree.Reset(colourCount);
}

int CLosslessCompressor::StartCompress(uint32_t colourCount, int width, int height) {
  if (width < 0 || height < 0 || width > kDlcLosslessMaxWidth) return 0;
  ResetModel(colourCount);
  // Drops output left from an earlier run before reserving room for the raw pixel size, computed
  // in 64 bits so that the product does not overflow int.
  free(m_coder.buffer.Release());
  if (!m_coder.buffer.ReAlloc(4 * uint64_t(width) * uint64_t(height))) return 0;
  m_coder.StartCompress();
  return 1;
}

int CLosslessCompressor::CompressVersionNumber() {
  const uint8_t v = kVersion;
  return m_coder.buffer.Write(&v, 1) ? 1 : 0;
}

// Writes the count as raw bytes, in one, two or six of them. 1000 becomes 0xC000 + 808 = 0xC328,
// bytes C3 28. The two-byte form ends at 16574, which gives 0xFFFE, so FF FF is free to announce a
// four-byte count, high byte first.
int CLosslessCompressor::CompressColorNumber(uint32_t n) {
  uint8_t b[6];
  size_t len;
  if (n < 192) {
    b[0] = uint8_t(n);
    len = 1;
  } else if (n <= 16574) {
    const uint32_t v = 0xC000 + (n - 192);
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
    len = 2;
  } else {
    b[0] = b[1] = 0xFF;
    for (int i = 0; i < 4; ++i) b[2 + i] = uint8_t(n >> (24 - 8 * i));
    len = 6;
  }
  return m_coder.buffer.Write(b, len) ? 1 : 0;
}

// An empty image succeeds without coding anything. The stride comes in bytes and is used in whole
// pixels.
int CLosslessCompressor::CompressImage(int width, int height, const uint32_t* pixels, uint32_t strideBytes) {
  if (width <= 0 || height <= 0) return 1;
  if (!pixels || width > kDlcLosslessMaxWidth || strideBytes / 4 < uint32_t(width)) return 0;
  // The encoder only reads the image; the model shares one walk with the decoder.
  const int ok = Image<true>(width, height, const_cast<uint32_t*>(pixels), strideBytes / 4);
  // Some decisions in the walk are not checked one by one, so running out of memory has to be read
  // from the coder's flag as well.
  return ok && !m_coder.outOfMemory;
}

int CLosslessCompressor::FinishCompress() {
  m_tree.Release();
  m_coder.FinishCompress();
  return m_coder.outOfMemory ? 0 : 1;
}

// Ownership of the bytes passes to the caller; this code itself disposes of a released buffer with
// free().
uint8_t* CLosslessCompressor::TakeOutput(size_t* length) {
  *length = size_t(m_coder.buffer.position - m_coder.buffer.start);
  return m_coder.buffer.Release();
}

int CLosslessCompressor::StartDecompress(int width, int height, const uint8_t* bytes, size_t length) {
  if (width < 0 || height < 0 || width > kDlcLosslessMaxWidth || !bytes) return 0;
  ResetModel(0);
  free(m_coder.buffer.Release());
  m_coder.StartDecompress(bytes, length);
  uint8_t b[6];
  // Lower version numbers are accepted too and are read in the same way.
  if (!m_coder.ReadByte(&b[0]) || b[0] > kVersion) return 0;
  if (!m_coder.ReadByte(&b[0])) return 0;
  uint64_t n = b[0];
  if (b[0] >= 0xC0) {
    if (!m_coder.ReadByte(&b[1])) return 0;
    const uint32_t v = uint32_t(b[0]) << 8 | b[1];
    if (v != 0xFFFF) {
      // The first byte is at least 0xC0 here, so the subtraction cannot wrap: 0xC328 gives 808 +
      // 192 = 1000.
      n = v - 0xC000 + 192;
    } else {
      n = 0;
      for (int i = 0; i < 4; ++i) {
        if (!m_coder.ReadByte(&b[2 + i])) return 0;
        n = n << 8 | b[2 + i];
      }
    }
  }
  // No writer lists more colours than its image holds, plus the few it
  // always adds; a larger count would only buy unbounded palette work.
  if (n > uint64_t(width) * uint64_t(height) + 256) return 0;
  m_tree.Reset(n);
  // The code register is loaded only after the raw header bytes, because the coded data starts
  // right behind them.
  if (!m_coder.LoadCodeRegister()) return 0;
  // The colours themselves are discarded; decoding them fills the tree just as the encoder filled
  // its own before the image.
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c;
    if (!m_tree.DecompressOneColor(&c)) return 0;
  }
  return 1;
}

int CLosslessCompressor::DecompressImage(int width, int height, uint32_t strideBytes, uint32_t* pixels) {
  if (!pixels || width < 0 || height < 0 || width > kDlcLosslessMaxWidth) return 0;
  if (width == 0 || height == 0) return 1;
  if (strideBytes / 4 < uint32_t(width)) return 0;
  return Image<false>(width, height, pixels, strideBytes / 4);
}

int CLosslessCompressor::FinishDecompress() {
  m_tree.Release();
  return m_coder.FinishDecompress();
}

// ---- the image walk ----

namespace {

// The current row and the two above it; u is null in row 0 and v is null in rows 0 and 1.
struct Rows {
  uint32_t* c;
  const uint32_t* u;
  const uint32_t* v;
};

// Packs eight neighbour comparisons into a context from 0 to 255. It reads x - 2 to x + 1 in three
// rows, so it needs row 2 or later, x of at least 2 and x + 1 inside the row.
inline uint32_t Signature(const Rows& r, int x) {
  const uint32_t *c = r.c, *u = r.u, *v = r.v;
  return uint32_t(u[x] != v[x]) | uint32_t(u[x - 1] != u[x]) << 1 | uint32_t(v[x - 1] != u[x - 1]) << 2 |
         uint32_t(u[x - 1] != c[x - 1]) << 3 | uint32_t(u[x + 1] != v[x + 1]) << 4 |
         uint32_t(u[x + 1] != u[x]) << 5 | uint32_t(u[x - 2] != u[x - 1]) << 6 |
         uint32_t(c[x - 2] != c[x - 1]) << 7;
}

// The same while the run's colour is unknown to the decoder: it differs from
// u[x - 1], which the exclusion list holds, and at the run's second pixel
// from c[x - 2] as well.
inline uint32_t SignatureUnresolved(const Rows& r, int x, bool second) {
  const uint32_t *u = r.u, *v = r.v;
  return uint32_t(u[x] != v[x]) | uint32_t(u[x - 1] != u[x]) << 1 | uint32_t(v[x - 1] != u[x - 1]) << 2 |
         1u << 3 | uint32_t(u[x + 1] != v[x + 1]) << 4 | uint32_t(u[x + 1] != u[x]) << 5 |
         uint32_t(u[x - 2] != u[x - 1]) << 6 | uint32_t(second) << 7;
}

// Gives 0 to 3 from the equality of the three pixels to the left. Positions before the row are
// clamped to column 0, so x = 1 always gives 3.
inline uint32_t LeftContext(const uint32_t* c, int x) {
  const uint32_t p1 = c[x - 1], p2 = c[std::max(0, x - 2)], p3 = c[std::max(0, x - 3)];
  return uint32_t(p1 == p2) + 2 * uint32_t(p2 == p3);
}

}  // namespace

template <bool kEnc>
int CLosslessCompressor::Image(int width, int height, uint32_t* pixels, size_t stride) {
  const uint64_t before = m_coder.decisions;
  const int w = width;
  // Writes only when decoding. The decoder must store a pixel before later contexts read it
  // through c, or through u and v in the following rows.
  auto put = [](uint32_t* c, int from, int to, uint32_t colour) {
    if constexpr (!kEnc) std::fill(c + from, c + to, colour);
  };
  auto tree = [&](uint32_t* colour) {
    return kEnc ? m_tree.CompressOneColor(*colour) : m_tree.DecompressOneColor(colour);
  };
  // Contexts 0-3 ask "same as left", 4 "same as above", 5-260 use a signature, 261-263 the three
  // candidates, and 264 a colour found while its run is already under way.
  auto decide = [&](uint32_t ctx, bool truth, int* bit) {
    *bit = kEnc ? int(truth) : 0;
    return Decide<kEnc>(&m_contexts[ctx], bit);
  };

  // Run-length code from i: how far the row above's stretch is repeated.
  // Returns the new position; *limit tells whether the whole stretch was.
  auto runLength = [&](const Rows& r, int i, uint32_t k, bool* limit) -> int {
    const uint32_t colour = r.u[i];
    int L = 1;
    while (i + L < w && r.u[i + L] == colour) ++L;
    int rr = 0;
    if constexpr (kEnc)
      while (rr < L && r.c[i + rr] == colour) ++rr;
    // A run that stops short has L possible lengths, 0 to L - 1. When L is 1 that length must be
    // 0, so nothing follows the "whole" decision.
    const uint32_t B = m_runLength.BitLength(uint32_t(L - 1));
    int whole = kEnc ? int(rr == L) : 0;
    if (!Decide<kEnc>(&m_runLength.contexts[4 * B + k], &whole)) return -1;
    if (whole) {
      put(r.c, i, i + L, colour);
      *limit = true;
      return i + L;
    }
    uint32_t g = 0;
    if (B) {
      const uint32_t T = (1u << B) - uint32_t(L);
      if constexpr (kEnc) {
        // Folds lengths so that both ends get small numbers and the shorter code. With L = 6, B =
        // 3 and T = 2, length 4 folds to g = 3 and is sent as 3 + 2 = 5 in three bits; lengths 0
        // and 5 fold to 0 and 1 and take two bits.
        g = uint32_t(rr) <= uint32_t(L - 1) / 2 ? 2 * uint32_t(rr) : 2 * uint32_t(L - 1 - rr) + 1;
        const uint32_t bits = g < T ? B - 1 : B;
        const uint32_t value = g < T ? g : g + T;
        for (int k2 = int(bits) - 1; k2 >= 0; --k2) {
          int bit = int(value >> k2 & 1);
          Decide2<kEnc>(&bit, -11, -8, 0);
        }
      } else {
        uint32_t gp = 0;
        for (uint32_t n = 0; n + 1 < B; ++n) {
          int bit = 0;
          if (!Decide2<kEnc>(&bit, -11, -8, 0)) return -1;
          gp = gp << 1 | uint32_t(bit);
        }
        // Undoes the code: for L = 6 the bits 10 give gp = 2, not below T = 2, so one more bit, 1,
        // is read and g = 4 + 1 - 2 = 3. Being odd, it counts from the far end: 6 - 2 = 4.
        if (gp < T) {
          g = gp;
        } else {
          int bit = 0;
          if (!Decide2<kEnc>(&bit, -11, -8, 0)) return -1;
          g = 2 * gp + uint32_t(bit) - T;
        }
        rr = g % 2 == 0 ? int(g / 2) : L - int((g + 1) / 2);
      }
    }
    put(r.c, i, i + rr, colour);
    *limit = false;
    return i + rr;
  };

  int bit = 0;
  for (int y = 0; y < height; ++y) {
    Rows r{pixels + size_t(y) * stride, y >= 1 ? pixels + size_t(y - 1) * stride : nullptr,
           y >= 2 ? pixels + size_t(y - 2) * stride : nullptr};
    uint32_t* c = r.c;
    const uint32_t* u = r.u;

    if (y < 2) {
      uint32_t first = kEnc ? c[0] : 0;
      if (y == 0) {
        if (!tree(&first)) return 0;
      } else {
        if (!decide(4, first == u[0], &bit)) return 0;
        if (bit)
          first = u[0];
        else if (!tree(&first))
          return 0;
      }
      put(c, 0, 1, first);
      for (int x = 1; x < w; ++x) {
        uint32_t px = kEnc ? c[x] : 0;
        const uint32_t left = c[x - 1];
        if (!decide(LeftContext(c, x), px == left, &bit)) return 0;
        if (bit) {
          px = left;
        } else {
          bool resolved = false;
          // The left colour has just been ruled out, so asking about an equal pixel above would
          // waste a decision.
          if (y == 1 && u[x] != left) {
            if (!decide(4, px == u[x], &bit)) return 0;
            if (bit) {
              px = u[x];
              resolved = true;
            }
          }
          if (!resolved) {
            ExclusionClear();
            if (y == 1) ExclusionAdd(u[x]);
            if (!m_pairs.Code<kEnc>(left, &px)) return 0;
          }
        }
        put(c, x, x + 1, px);
      }
      continue;
    }

    // Rows 2 and on.
    m_rowStart = 1;
    {
      uint32_t first = kEnc ? c[0] : 0;
      if (!decide(4, first == u[0], &bit)) return 0;
      if (bit)
        first = u[0];
      else if (!tree(&first))
        return 0;
      put(c, 0, 1, first);
    }
    if (w == 1) continue;
    int a = 2;
    {
      uint32_t px = kEnc ? c[1] : 0;
      if (!decide(3, px == c[0], &bit)) return 0;
      if (bit) {
        put(c, 1, 2, c[0]);
        // The two pixels so far and the three above are all one colour, the same condition that
        // starts run-length coding in the main loop. No pixel lies at column -1, so the context is
        // fixed at 3.
        if (w > 2 && c[0] == u[1] && c[0] == u[0] && c[0] == u[2]) {
          bool limit = false;
          a = runLength(r, 2, 3, &limit);
          if (a < 0) return 0;
          // Stopping short already proves that the next pixel differs from its left neighbour.
          if (!limit) m_rowStart = 0;
        }
      } else {
        bool resolved = false;
        if (u[1] != c[0]) {
          if (!decide(4, px == u[1], &bit)) return 0;
          if (bit) {
            px = u[1];
            resolved = true;
          }
        }
        if (!resolved) {
          ExclusionClear();
          ExclusionAdd(u[1]);
          if (!m_pairs.Code<kEnc>(c[0], &px)) return 0;
        }
        put(c, 1, 2, px);
      }
    }

    // Each turn codes one run from a to end. The run's length may be settled before its colour is
    // known, in which case the colour is coded last.
    while (a < w) {
      ExclusionClear();
      uint32_t X = kEnc ? c[a] : 0;
      bool resolved = false;
      int end;
      // The last column has no right neighbour for a signature, so it is coded on its own.
      if (a == w - 1) {
        const uint32_t left = c[a - 1];
        if (!decide(w < 4 ? 3 : LeftContext(c, a), X == left, &bit)) return 0;
        if (bit) {
          X = left;
          resolved = true;
        } else {
          if (u[a] != left) {
            if (!decide(4, X == u[a], &bit)) return 0;
            if (bit) {
              X = u[a];
              resolved = true;
            }
          }
          if (!resolved) ExclusionAdd(u[a]);
        }
        end = a + 1;
      } else {
        uint32_t s = Signature(r, a);
        if (m_rowStart) {
          m_rowStart = 0;
          if (!decide(5 + s, X == c[a - 1], &bit)) return 0;
          if (bit) {
            X = c[a - 1];
            resolved = true;
          }
        }
        if (!resolved) {
          // The previous run ended here or the row-start question was answered no, so the left
          // colour is impossible.
          ExclusionAdd(c[a - 1]);
          const uint32_t cand[3] = {u[a], u[a - 1], u[a + 1]};
          for (int k = 0; k < 3 && !resolved; ++k) {
            // Skips candidates already declined, such as u[a - 1] when it equals u[a].
            if (Excluded(cand[k])) continue;
            if (!decide(261 + uint32_t(k), X == cand[k], &bit)) return 0;
            if (bit) {
              X = cand[k];
              resolved = true;
            } else {
              ExclusionAdd(cand[k]);
            }
          }
        }
        if (resolved) put(c, a, a + 1, X);
        int i = a + 1;
        bool perPixel = false;
        for (;;) {
          // Stops before the last column, whose signature would read past the row.
          if (i >= w - 1) break;
          // Here s still describes pixel i - 1. The mask tests that the row above is uniform from
          // i - 2 to i and that c[i - 2] matches it, so the run has the colour of the stretch
          // above.
          if (resolved && !perPixel && c[i - 1] == c[i - 2] && (s & 0x2A) == 0) {
            const uint32_t k = uint32_t(c[i - 3] != u[i - 3]) + 2 * uint32_t(u[i - 3] != u[i - 2]);
            bool limit = false;
            i = runLength(r, i, k, &limit);
            if (i < 0) return 0;
            if (!limit) break;
            // s is now stale and would start run-length coding again on a stretch of another
            // colour; one pixel has to be decided by signature first.
            perPixel = true;
            continue;
          }
          perPixel = false;
          s = resolved ? Signature(r, i) : SignatureUnresolved(r, i, i == a + 1);
          if (!decide(5 + s, kEnc && c[i] == c[i - 1], &bit)) return 0;
          if (!bit) break;
          // With the run's colour still open, each new colour above and to the right is offered
          // once. A yes fills the run from a; a no rules it out for the pair list.
          if (!resolved && !Excluded(u[i + 1])) {
            if (!decide(264, X == u[i + 1], &bit)) return 0;
            if (bit) {
              X = u[i + 1];
              resolved = true;
              put(c, a, i + 1, X);
            } else {
              ExclusionAdd(u[i + 1]);
            }
          } else if (resolved) {
            put(c, i, i + 1, X);
          }
          ++i;
        }
        end = i;
      }
      // Coded against the pixel before the run, with every colour declined on the way still
      // excluded.
      if (!resolved && !m_pairs.Code<kEnc>(c[a - 1], &X)) return 0;
      put(c, a, end, X);
      a = end;
    }
  }
  m_imageDecisions = m_coder.decisions - before;
  return 1;
}

template int CLosslessCompressor::Image<true>(int, int, uint32_t*, size_t);
template int CLosslessCompressor::Image<false>(int, int, uint32_t*, size_t);
