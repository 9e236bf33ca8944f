// A systematic Reed-Solomon erasure code over GF(2^8) (polynomial 0x11D,
// generator 2): k data strings and n - k parity strings, any k of which,
// with their positions, give back the data. The generator matrix is
// G = V * Vk^-1 with the Vandermonde matrix V on the points 0, 1, 2, 4, ...;
// both ends of a stream must build it identically, as the wire format
// depends on it.
//
// The field tables and the model cache are process-wide; one lock covers
// the first table build, the cache and its retain count. A model, once
// made, is only read and may be used by several threads at once.
#pragma once

#include "platform/base/export.h"

struct rs_param_ {
  int k;  // data strings
  int n;  // all strings, k <= n <= 255
  unsigned char* G;  // n x k, row-major; the first k rows are the identity
};

class QVX_EXPORT CRsFec {
 public:
  static constexpr int MAX_PACKET_SIZE = 1600;

  // Builds the tables once; 0.
  static int InitRsCoding();
  // Null for k < 1, n < k, n > 255 or no memory.
  static rs_param_* CreateRsModel(int k, int n);
  static void DeleteRsModel(rs_param_* model);

  // The n - k parity strings of the k data strings; 0, or 1 (nothing
  // written) for a string longer than MAX_PACKET_SIZE. The per-string form
  // counts every data string as zero-extended to the longest one, which is
  // the parity's length.
  static int Encode(rs_param_* model, unsigned char** data, int size, unsigned char** parity);
  static int Encode(rs_param_* model, unsigned char** data, int* sizes, unsigned char** parity);
  // From exactly k received strings at codeword positions (0..k-1 data,
  // k..n-1 parity), the data strings at out_positions (each 0..k-1), each as
  // long as the longest received one. 1, with nothing written, for a
  // position of n or more, a repeated position, or a string that is too
  // long.
  static int Decode(rs_param_* model, unsigned char** received, int* sizes, int* positions, unsigned char** out,
                    int* out_positions, int count);
  static int Decode(rs_param_* model, unsigned char** received, int size, int* positions, unsigned char** out,
                    int* out_positions, int count);

  // Field tables, valid once InitRsCoding has run.
  static unsigned char gf_exp[510];
  static int gf_log[256];
  static unsigned char gf_mul_table[256][256];
  static unsigned char gf_div_table[256][256];
  static bool m_bInited;
};

extern "C" {
// The shared model for (k, n), made on first request; null when it cannot
// be built (the next request tries again).
QVX_EXPORT rs_param_* GetRsModel(int k, int n);
// Users of the cache: the first retain and the last release empty it.
QVX_EXPORT void RsMapRetain();
QVX_EXPORT void RsMapRelease();
// dst ^= src over the whole 16-byte units of len.
QVX_EXPORT void gf_add(unsigned char* dst, unsigned char* src, int len);
// a / b; 0 when either is 0.
QVX_EXPORT unsigned char gf_divide(unsigned char a, unsigned char b);
}

// dst ^= c * src over len bytes: the core of Encode and Decode (not
// exported).
void rs_multiply_add(unsigned char* dst, const unsigned char* src, unsigned char c, int len);

// Test hooks (not exported).
int rs_cached_models_for_testing();
void rs_reset_for_testing();  // empties the cache, count 0
