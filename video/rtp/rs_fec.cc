/*
 * Builds parity strings from a group of byte strings and rebuilds lost data strings from those
 * that arrived. Making a model fills the field tables once and derives a matrix; encoding
 * multiplies the data by the matrix's lower rows, while decoding inverts the rows that match the
 * received strings and multiplies by that inverse. Both end in the same multiply-and-XOR routine.
 * Models are made directly or taken from a cache guarded by one lock, and a cached pointer lasts
 * only until the cache is next emptied.
 */
#include "video/rtp/rs_fec.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "video/common/vlx_trace.h"

// Two copies of the 255-step cycle let a sum of logs index the table without a modulo: a product
// reaches 254 + 254 = 508, a quotient 254 + 255 - 0 = 509.
unsigned char CRsFec::gf_exp[510];
int CRsFec::gf_log[256];
unsigned char CRsFec::gf_mul_table[256][256];
unsigned char CRsFec::gf_div_table[256][256];
bool CRsFec::m_bInited = false;

namespace {

constexpr int kMax = CRsFec::MAX_PACKET_SIZE;
constexpr size_t kVandermondeScratch = 8192;
constexpr size_t kDecodeScratch = 65536;

// Serialises the first table build, the cache and the retain count.
std::recursive_mutex& Lock() {
  // Recursive because GetRsModel holds it while CreateRsModel calls InitRsCoding, which takes it
  // again on the same thread.
  static std::recursive_mutex mu;
  return mu;
}

// A failed build leaves a null value under its key, so readers of the map must allow for null.
std::map<uint32_t, rs_param_*> s_rsModelMap;
int32_t s_rsRetainCount = 0;

void BuildTables() {
  auto& e = CRsFec::gf_exp;
  auto& l = CRsFec::gf_log;
  for (int i = 0; i < 8; ++i) e[i] = static_cast<unsigned char>(1u << i);
  e[8] = 0x1D;  // x^8 = x^4 + x^3 + x^2 + 1
  for (int i = 9; i < 255; ++i) {
    const unsigned prev = e[i - 1];
    // Doubling is a shift; when x^7 was set, the overflow folds back as 0x1D. For example 0xE8
    // becomes 0x1D0 ^ 0x1D, cut to 0xCD.
    e[i] = static_cast<unsigned char>((prev << 1) ^ ((prev & 0x80) ? 0x1D : 0));
  }
  // Zero has no logarithm. 255 lies outside the real logs 0..254, and the code tests for zero
  // operands before using a log.
  l[0] = 255;
  for (int i = 0; i < 255; ++i) l[e[i]] = i;
  for (int i = 255; i < 510; ++i) e[i] = e[i - 255];
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      if (a == 0 || b == 0) {
        CRsFec::gf_mul_table[a][b] = 0;
        CRsFec::gf_div_table[a][b] = 0;
      } else {
        CRsFec::gf_mul_table[a][b] = e[l[a] + l[b]];
        CRsFec::gf_div_table[a][b] = e[l[a] + 255 - l[b]];
      }
    }
  }
}

void EmptyCache() {
  for (auto& [key, model] : s_rsModelMap) CRsFec::DeleteRsModel(model);
  s_rsModelMap.clear();
}

inline unsigned char Mul(unsigned char a, unsigned char b) { return CRsFec::gf_mul_table[a][b]; }

// Inverts the k x k Vandermonde block whose row r has the point x_r in
// column 1 (x_0 = 0): column i of the inverse holds the coefficients of the
// Lagrange polynomial that is 1 at x_i and 0 at the other points.
void InvertVandermonde(unsigned char* m, int k) {
  if (k == 1) {
    m[0] = 1;  // the single row is (1)
    return;
  }
  unsigned char x[255], p[256], b[256];
  // The points must be saved first, because the inverse is written over the block they are read
  // from.
  for (int r = 0; r < k; ++r) x[r] = m[r * k + 1];
  // P(x) = prod (x + x_r), coefficients low first; p[k] = 1.
  std::memset(p, 0, sizeof(p));
  p[0] = 1;
  for (int r = 0; r < k; ++r) {
    // Runs from high to low so that p[j - 1] still holds its value from before this factor.
    for (int j = r + 1; j > 0; --j) p[j] = static_cast<unsigned char>(p[j - 1] ^ Mul(p[j], x[r]));
    p[0] = Mul(p[0], x[r]);
  }
  // With k = 2 the points are 0 and 1 and P = x^2 + x. Dividing out each root gives x + 1 and x,
  // both with t = 1, so the columns are (1, 1) and (0, 1). The points are distinct, which keeps t
  // nonzero.
  for (int i = 0; i < k; ++i) {
    // P / (x + x_i) by synthetic division, and t = prod_{j != i} (x_i + x_j).
    b[k - 1] = 1;
    unsigned char t = 1;
    for (int j = k - 2; j >= 0; --j) {
      b[j] = static_cast<unsigned char>(p[j + 1] ^ Mul(x[i], b[j + 1]));
      t = static_cast<unsigned char>(Mul(x[i], t) ^ b[j]);
    }
    // The loop leaves t = sum b_j x_i^j = prod_{j != i} (x_i + x_j).
    for (int j = 0; j < k; ++j) m[j * k + i] = gf_divide(b[j], t);
  }
}

// Gauss-Jordan inversion in place; false when singular.
bool InvertMatrix(unsigned char* a, int k) {
  unsigned char swaps[255][2];
  int nswaps = 0;
  for (int col = 0; col < k; ++col) {
    unsigned char* pivot = a + col * k;
    // A zero pivot cannot be scaled to 1, so a lower row with a nonzero entry in this column is
    // swapped in and the swap noted for the end.
    if (pivot[col] == 0) {
      int r = col + 1;
      while (r < k && a[r * k + col] == 0) ++r;
      if (r == k) return false;
      unsigned char* other = a + r * k;
      for (int c = 0; c < k; ++c) std::swap(pivot[c], other[c]);
      swaps[nswaps][0] = static_cast<unsigned char>(col);
      swaps[nswaps][1] = static_cast<unsigned char>(r);
      ++nswaps;
    }
    // A row that is already a unit vector is skipped; in Decode this is the usual state of a row
    // whose own data string arrived.
    bool unit = pivot[col] == 1;
    for (int c = 0; c < k && unit; ++c) unit = c == col || pivot[c] == 0;
    if (unit) continue;  // elimination would change nothing
    const unsigned char inv = CRsFec::gf_div_table[1][pivot[col]];
    // The column being cleared is reused for the inverse: writing 1 here, and 0 in the other rows
    // below, stands in for the identity matrix's column.
    pivot[col] = 1;
    for (int c = 0; c < k; ++c) pivot[c] = Mul(pivot[c], inv);
    for (int r = 0; r < k; ++r) {
      if (r == col) continue;
      unsigned char* row = a + r * k;
      const unsigned char f = row[col];
      if (f == 0) continue;
      row[col] = 0;
      for (int c = 0; c < k; ++c) row[c] ^= Mul(f, pivot[c]);
    }
  }
  // Row swaps of the input turn into column swaps of the inverse, undone last one first.
  for (int s = nswaps - 1; s >= 0; --s) {
    const int c0 = swaps[s][0], c1 = swaps[s][1];
    for (int r = 0; r < k; ++r) std::swap(a[r * k + c0], a[r * k + c1]);
  }
  return true;
}

void TooLong(const char* what, int size) {
  VLX_WARNING_TRACE(what << size << ", bigger than MAX_PACKET_SIZE, skip it!");
}

int Longest(const int* sizes, int count) {
  int m = 0;
  for (int i = 0; i < count; ++i) m = sizes[i] > m ? sizes[i] : m;
  return m;
}

}  // namespace

// A tail of len % 16 bytes is left untouched, so the caller has to handle it.
void gf_add(unsigned char* dst, unsigned char* src, int len) {
  const int units = len > 0 ? len / 16 : 0;
  for (int u = 0; u < units; ++u) {
#if defined(__SSE2__)
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 16 * u));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * u));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * u), _mm_xor_si128(d, s));
#else
    uint32_t d[4], s[4];
    std::memcpy(d, dst + 16 * u, 16);
    std::memcpy(s, src + 16 * u, 16);
    for (int w = 0; w < 4; ++w) d[w] ^= s[w];
    std::memcpy(dst + 16 * u, d, 16);
#endif
  }
}

// Reads the tables without the lock, so InitRsCoding must have run before.
unsigned char gf_divide(unsigned char a, unsigned char b) {
  if (a == 0 || b == 0) return 0;
  return CRsFec::gf_exp[CRsFec::gf_log[a] + 255 - CRsFec::gf_log[b]];
}

// len must not exceed MAX_PACKET_SIZE, the size of the scratch buffer; Encode and Decode check
// this first. For len = 20, 16 bytes go through gf_add and the last 4 are done singly.
void rs_multiply_add(unsigned char* dst, const unsigned char* src, unsigned char c, int len) {
  if (c == 0 || len <= 0) return;
  const unsigned char* row = CRsFec::gf_mul_table[c];
  const int whole = len / 16 * 16;
  alignas(16) unsigned char scratch[kMax];
  // Eight lookups per 64-bit load of src; the bytes are those of the
  // byte-wise translation.
  for (int i = 0; i < whole; i += 8) {
    uint64_t s;
    std::memcpy(&s, src + i, 8);
    uint64_t t = 0;
    for (int b = 0; b < 8; ++b) t |= uint64_t{row[(s >> (8 * b)) & 0xFF]} << (8 * b);
    std::memcpy(scratch + i, &t, 8);
  }
  gf_add(dst, scratch, whole);
  for (int i = whole; i < len; ++i) dst[i] ^= row[src[i]];
}

int CRsFec::InitRsCoding() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!m_bInited) {
    BuildTables();
    m_bInited = true;
  }
  return 0;
}

rs_param_* CRsFec::CreateRsModel(int k, int n) {
  if (k < 1 || k > 255 || n > 255 || n < k) return nullptr;
  InitRsCoding();
  auto* model = new (std::nothrow) rs_param_{k, n, nullptr};
  if (model == nullptr) return nullptr;
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(k);
  model->G = new (std::nothrow) unsigned char[cells];
  if (model->G == nullptr) {
    delete model;
    return nullptr;
  }
  unsigned char fixed[kVandermondeScratch];
  // Small matrices use the stack: k = 64 with n = 128 fills the 8192 bytes exactly, and larger
  // ones go to the heap.
  unsigned char* v = cells <= kVandermondeScratch ? fixed : new (std::nothrow) unsigned char[cells];
  if (v == nullptr) {
    DeleteRsModel(model);
    return nullptr;
  }
  // Row r + 1 holds alpha^(r*c); row 0 (the point 0) is (1, 0, ..., 0).
  std::memset(v, 0, cells);
  v[0] = 1;
  for (int r = 0; r + 1 < n; ++r)
    for (int c = 0; c < k; ++c) v[(r + 1) * k + c] = gf_exp[(r * c) % 255];
  InvertVandermonde(v, k);  // the top k x k block, in place

  unsigned char* g = model->G;
  std::memset(g, 0, cells);
  for (int r = 0; r < k; ++r) g[r * k + r] = 1;
  // Only the top block of v was overwritten, so its rows from k on are still Vandermonde rows. For
  // k = 2, n = 3 the last one is (1, 2); times the inverse (1, 0), (1, 1) it gives the parity row
  // (3, 2).
  for (int r = k; r < n; ++r) {
    for (int c = 0; c < k; ++c) {
      unsigned char acc = 0;
      for (int j = 0; j < k; ++j) acc ^= Mul(v[r * k + j], v[j * k + c]);
      g[r * k + c] = acc;
    }
  }
  if (v != fixed) delete[] v;
  return model;
}

// For models the caller got from CreateRsModel; those from GetRsModel belong to the cache, which
// deletes them itself.
void CRsFec::DeleteRsModel(rs_param_* model) {
  if (model == nullptr) return;
  delete[] model->G;
  delete model;
}

int CRsFec::Encode(rs_param_* model, unsigned char** data, int size, unsigned char** parity) {
  if (size > kMax) {
    TooLong("CRsFec::Encode, packet size is ", size);
    return 1;
  }
  if (model == nullptr) return 1;
  int sizes[255];
  for (int j = 0; j < model->k; ++j) sizes[j] = size;
  return Encode(model, data, sizes, parity);
}

int CRsFec::Encode(rs_param_* model, unsigned char** data, int* sizes, unsigned char** parity) {
  if (model == nullptr) return 1;
  const int k = model->k;
  const int longest = Longest(sizes, k);
  if (longest > kMax) {
    TooLong("CRsFec::Encode, max packet size is ", longest);
    return 1;
  }
  for (int i = 0; i < model->n - k; ++i) {
    // Each parity buffer needs room for the longest data string. A shorter string simply stops
    // contributing at its end, which equals XORing in zeros.
    std::memset(parity[i], 0, static_cast<size_t>(longest));
    const unsigned char* row = model->G + static_cast<size_t>(k + i) * k;
    for (int j = 0; j < k; ++j) rs_multiply_add(parity[i], data[j], row[j], sizes[j]);
  }
  return 0;
}

int CRsFec::Decode(rs_param_* model, unsigned char** received, int size, int* positions, unsigned char** out,
                   int* out_positions, int count) {
  if (size > kMax) {
    TooLong("CRsFec::Decode, packet size is ", size);
    return 1;
  }
  if (model == nullptr) return 1;
  int sizes[255];
  for (int j = 0; j < model->k; ++j) sizes[j] = size;
  return Decode(model, received, sizes, positions, out, out_positions, count);
}

int CRsFec::Decode(rs_param_* model, unsigned char** received, int* sizes, int* positions, unsigned char** out,
                   int* out_positions, int count) {
  if (model == nullptr) return 1;
  const int k = model->k;
  const int longest = Longest(sizes, k);
  if (longest > kMax) {
    TooLong("CRsFec::Decode, max packet size is ", longest);
    return 1;
  }
  // All positions are checked before the first output byte is written.
  for (int r = 0; r < count; ++r)
    if (out_positions[r] < 0 || out_positions[r] >= k) return 1;

  // Received data strings go to the row of their own position, which
  // leaves the matrix near the identity; the strings move with their rows,
  // so the product below is unchanged.
  int order[255];
  // order[row] is the index of the received string used for that matrix row. With k = 3 and
  // positions {4, 0, 2}, strings 1 and 2 take rows 0 and 2, and parity string 0 fills row 1,
  // giving {1, 0, 2}.
  for (int j = 0; j < k; ++j) order[j] = -1;
  for (int j = 0; j < k; ++j) {
    const int p = positions[j];
    if (p < 0 || p >= model->n) return 1;
    if (p < k) {
      if (order[p] != -1) return 1;  // two strings claim one position
      order[p] = j;
    }
  }
  // There are as many free rows as parity strings, since each data string took exactly one, so
  // slot stays below k.
  int slot = 0;
  for (int j = 0; j < k; ++j) {
    if (positions[j] < k) continue;
    while (order[slot] != -1) ++slot;
    order[slot] = j;
  }

  static_assert(255 * 255 <= kDecodeScratch);
  unsigned char a[kDecodeScratch];
  for (int row = 0; row < k; ++row) {
    std::memcpy(a + row * k, model->G + static_cast<size_t>(positions[order[row]]) * k, static_cast<size_t>(k));
  }
  // A parity position given twice passes the checks above but yields two equal rows, so the
  // inversion fails here.
  if (!InvertMatrix(a, k)) return 1;

  for (int r = 0; r < count; ++r) {
    // The output is cleared before the received strings are read, so out must not share memory
    // with them.
    std::memset(out[r], 0, static_cast<size_t>(longest));
    const unsigned char* coeff = a + out_positions[r] * k;
    for (int row = 0; row < k; ++row) {
      const int j = order[row];
      rs_multiply_add(out[r], received[j], coeff[row], sizes[j]);
    }
  }
  return 0;
}

// The key packs k above n: (5, 7) becomes 0x00050007. The lock is held through the build, so two
// threads asking for one pair get the same model.
rs_param_* GetRsModel(int k, int n) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  const uint32_t key = (static_cast<uint32_t>(k) << 16) | (static_cast<uint32_t>(n) & 0xFFFF);
  auto it = s_rsModelMap.find(key);
  if (it != s_rsModelMap.end() && it->second != nullptr) return it->second;
  rs_param_* model = CRsFec::CreateRsModel(k, n);
  s_rsModelMap[key] = model;
  return model;
}

// Going from 0 to 1 deletes models fetched before it, so a user must retain first and call
// GetRsModel afterwards.
void RsMapRetain() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (s_rsRetainCount == 0) EmptyCache();
  ++s_rsRetainCount;
}

void RsMapRelease() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // A surplus release is clamped to 0, so that the next retain still counts as the first.
  if (--s_rsRetainCount <= 0) {
    s_rsRetainCount = 0;
    EmptyCache();
  }
}

int rs_cached_models_for_testing() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  int n = 0;
  for (auto& [key, model] : s_rsModelMap) n += model != nullptr;
  return n;
}

// Deletes the models whatever the retain count, so pointers fetched earlier must not be used after
// it.
void rs_reset_for_testing() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  EmptyCache();
  s_rsRetainCount = 0;
}
