// Helpers shared by the encoder and decoder halves of the codec core.
#pragma once

#include "audio/codec/ilbc/ilbc.h"

namespace ilbc {

inline constexpr int kOrder1 = LPC_FILTERORDER + 1;

// Kernels of the inner loops, reached through one process-wide table that
// initILBC() fills.
struct Kernels {
  void (*anaFilter)(const float* in, const float* a, int len, float* out, float* mem);
  void (*syntFilter)(float* inout, const float* a, int len, float* mem);
  void (*AllPoleFilter)(float* inout, const float* a, int len);
  void (*ZeroPoleFilter)(const float* in, const float* zeroCoef, const float* poleCoef, int len, float* out);
  void (*DownSample)(const float* in, const float* coef, int lengthIn, const float* state, float* out);
  float (*crossdot)(const float* a, const float* b, int n);
  float (*recursive)(const float* a, int n);
  void (*mycorr1)(float* corr, const float* seq1, int dim1, const float* seq2, int dim2);
};
const Kernels& K();

// Memory windows: plain vectors, augmented vectors and their filtered forms.
void getCBvec(float* cbvec, const float* mem, int index, int lMem, int cbveclen);
void iCBConstruct(float* decvector, const int* index, const int* gain_index, const float* mem, int lMem,
                  int veclen, int nStages);
void StateConstructW(int idxForMax, const int* idxVec, const float* syntDenum, float* out, int len);
// The interpolated synthesis filters (and weighting filters) of one frame.
void InterpolateFilters(float* syntdenum, float* weightdenum, const float* lsfNew, const float* lsfOld,
                        int mode, int nsub);
void bwexpandTable(float* out, const float* in, int table);

struct Layout {
  int mode, blockl, nsub, nasub, bytes, words, lpc_n, state_short_len;
  const int* ulp;
};
bool LayoutFor(int mode, Layout& out);

// The mode fields of an encoder or decoder record.
template <typename Inst>
void CopyLayout(Inst* inst, const Layout& l) {
  inst->mode = l.mode;
  inst->blockl = l.blockl;
  inst->nsub = l.nsub;
  inst->nasub = l.nasub;
  inst->no_of_bytes = l.bytes;
  inst->no_of_words = l.words;
  inst->lpc_n = l.lpc_n;
  inst->state_short_len = l.state_short_len;
  inst->ULP_inst = l.ulp;
}

// The frame's codebook sections mirrored by encoder and decoder: the start
// state at its place and the segment's remaining samples, the sub-blocks
// after it and those before it.
void DecodeResidual(const Layout& l, float* decresidual, const iLBC_Frame_Params& p, const float* syntdenum);

}  // namespace ilbc
