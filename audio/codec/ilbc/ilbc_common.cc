// Codec core: set-up, derived tables, kernels, bitstream, the analysis and
// LSF functions and the codebook reconstruction shared by both directions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/ilbc/ilbc_internal.h"

extern "C" {
// The derived tables are written once, by BuildTables, and only read afterwards. They hold zeros
// until initILBC has run.
float bwexpandTblMode0[11];
float bwexpandTblMode1[11];
float cbfiltersTblRes[8];
float gain_sq5Tbl_sq[32];
float state_frgqTbl_opt[8];
float sampEn_winRes[6];
// A row holds the codebook index, the split's components and their sum, hence 3 + 2 or 4 + 2
// floats. Rows are sorted by the sum, which SearchSplit depends on.
float lsfCB0[64 * 5];
float lsfCB1[128 * 5];
float lsfCB2Unweighted[128 * 6];
// Pairs of index and sum taken from every eighth row of the sorted table, as coarse starting
// points for SearchSplit.
float lsfCB0FlagPoint[7 * 2];
float lsfCB1FlagPoint[15 * 2];
float lsfCB2UnweightedFlagPoint[15 * 2];
const int search_rangeTbl[5][3] = {{58, 40, 30}, {108, 44, 44}, {108, 44, 44}, {108, 80, 40}, {108, 80, 40}};
}

namespace ilbc {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPiHalf = 1.5707964f;

// ---- kernels ------------------------------------------------------------

void anaFilter_C(const float* in, const float* a, int len, float* out, float* mem) {
  // mem holds the last LPC_FILTERORDER inputs, oldest first.
  for (int n = 0; n < len; ++n) {
    // a[0] is taken as 1 and not read. Earlier inputs are read again for later outputs, so out
    // must not overlap in.
    float s = in[n];
    for (int k = 1; k <= LPC_FILTERORDER; ++k) {
      const int idx = n - k;
      s += a[k] * (idx >= 0 ? in[idx] : mem[LPC_FILTERORDER + idx]);
    }
    out[n] = s;
  }
  if (len >= LPC_FILTERORDER) {
    std::memcpy(mem, in + len - LPC_FILTERORDER, sizeof(float) * LPC_FILTERORDER);
  } else {
    // A block shorter than the filter order replaces only part of the history: with len 4 the
    // newest 6 old inputs move to the front and the 4 new ones follow.
    std::memmove(mem, mem + len, sizeof(float) * (LPC_FILTERORDER - len));
    std::memcpy(mem + LPC_FILTERORDER - len, in, sizeof(float) * len);
  }
}

// Recursive counterpart of anaFilter_C. It can work in place because the feedback wants the
// earlier outputs, which already stand in io when sample n is computed.
void syntFilter_C(float* io, const float* a, int len, float* mem) {
  // mem holds the last LPC_FILTERORDER outputs, oldest first.
  for (int n = 0; n < len; ++n) {
    float s = io[n];
    for (int k = 1; k <= LPC_FILTERORDER; ++k) {
      const int idx = n - k;
      s -= a[k] * (idx >= 0 ? io[idx] : mem[LPC_FILTERORDER + idx]);
    }
    io[n] = s;
  }
  if (len >= LPC_FILTERORDER) {
    std::memcpy(mem, io + len - LPC_FILTERORDER, sizeof(float) * LPC_FILTERORDER);
  } else {
    std::memmove(mem, mem + len, sizeof(float) * (LPC_FILTERORDER - len));
    std::memcpy(mem + LPC_FILTERORDER - len, io, sizeof(float) * len);
  }
}

// In place; the LPC_FILTERORDER values before io are the state.
void AllPoleFilter_C(float* io, const float* a, int len) {
  // The caller must provide 10 readable values in front of io. No state is saved, so consecutive
  // calls continue only when their blocks lie next to each other in one buffer.
  for (int n = 0; n < len; ++n) {
    float s = io[n];
    for (int k = 1; k <= LPC_FILTERORDER; ++k) s -= a[k] * io[n - k];
    io[n] = s;
  }
}

// All-pass case: the LPC_FILTERORDER places before in are input history;
// the output starts from zero state.
void ZeroPoleFilter_C(const float* in, const float* zeroCoef, const float* poleCoef, int len, float* out) {
  for (int n = 0; n < len; ++n) {
    float s = 0.0f;
    for (int k = 0; k <= LPC_FILTERORDER; ++k) s += zeroCoef[k] * in[n - k];
    // The bound k <= n keeps the feedback to outputs already written, which is what makes the
    // starting state zero.
    for (int k = 1; k <= LPC_FILTERORDER && k <= n; ++k) s -= poleCoef[k] * out[n - k];
    out[n] = s;
  }
}

// Halves the rate with a 7-tap filter. Output k reads inputs 2k - 3 to 2k + 3, so only the first
// outputs reach into state, and n must be at least 5 for the closing line.
void DownSample_C(const float* in, const float* coef, int n, const float* state, float* out) {
  // x[-1] is state[5], x[-6] is state[0].
  auto x = [&](int i) { return i >= 0 ? in[i] : state[6 + i]; };
  int k = 0;
  for (; 3 + 2 * k < n; ++k) {
    float s = 0.0f;
    for (int j = 0; j < 7; ++j) s += coef[j] * x(3 + 2 * k - j);
    out[k] = s;
  }
  // The last output would need two inputs past the end, so its first two taps are dropped. With n
  // = 8 the loop ends on inputs 3, 5 and 7, and this line supplies the fourth output.
  out[k] = coef[2] * in[n - 1] + coef[3] * in[n - 2] + coef[4] * in[n - 3] + coef[5] * in[n - 4] +
           coef[6] * in[n - 5];
}

float crossdot_C(const float* a, const float* b, int n) {
  // Four partial sums are kept and joined in a fixed grouping. Float addition depends on order, so
  // another grouping can change the low bits of the result.
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

float recursive_C(const float* a, int n) { return crossdot_C(a, a, n); }

void mycorr1_C(float* corr, const float* seq1, int dim1, const float* seq2, int dim2) {
  // Writes dim1 - dim2 + 1 values, one for each full overlap of seq2 with seq1, and none when seq2
  // is the longer.
  for (int i = 0; i <= dim1 - dim2; ++i) corr[i] = crossdot_C(seq1 + i, seq2, dim2);
}

// The function pointers are null until BuildTables fills them, so nothing may call through K()
// before initILBC.
Kernels g_kernels{};
std::once_flag g_once;

// Rebuilds one split of the LSF codebook as rows sorted by component sum, and picks the flag rows.
// This lets SearchSplit start near the answer and stop early.
void SortedSearchTable(int split, float* table, float* flags) {
  const int dim = dim_lsfCbTbl[split];
  const int size = size_lsfCbTbl[split];
  // The splits lie one after another in lsfCbTbl, so the sizes of the earlier ones give the start
  // of this one.
  int offset = 0;
  for (int s = 0; s < split; ++s) offset += dim_lsfCbTbl[s] * size_lsfCbTbl[s];
  const int width = dim + 2;
  std::array<int, 128> order{};
  std::array<float, 128> sums{};
  for (int i = 0; i < size; ++i) {
    order[i] = i;
    float s = 0.0f;
    for (int j = 0; j < dim; ++j) s += lsfCbTbl[offset + i * dim + j];
    sums[i] = s;
  }
  // The stable sort keeps codebook order between equal sums, so the row order does not depend on
  // the library's sort.
  std::stable_sort(order.begin(), order.begin() + size, [&](int a, int b) { return sums[a] < sums[b]; });
  for (int p = 0; p < size; ++p) {
    const int i = order[p];
    float* e = table + p * width;
    // After sorting, the row position is no longer the codebook index, so the index travels with
    // the row. As a float it is still exact, being at most 127.
    e[0] = static_cast<float>(i);
    for (int j = 0; j < dim; ++j) e[1 + j] = lsfCbTbl[offset + i * dim + j];
    e[1 + dim] = sums[i];
  }
  // The last row gets no flag: size 64 gives rows 7 to 55, which is 7 flags, and size 128 gives
  // rows 7 to 119, which is 15. The flag arrays have exactly this room.
  for (int k = 0; 8 * k + 7 < size - 1; ++k) {
    const float* e = table + (8 * k + 7) * width;
    flags[2 * k] = e[0];
    flags[2 * k + 1] = e[1 + dim];
  }
}

void BuildTables() {
  float p0 = 1.0f, p1 = 1.0f;
  // Entry k is the factor to the power k, starting at 1, so the leading filter coefficient is left
  // unchanged.
  for (int k = 0; k < 11; ++k) {
    bwexpandTblMode0[k] = p0;
    bwexpandTblMode1[k] = p1;
    p0 *= 0.9025f;
    p1 *= 0.4222f;
  }
  // The taps are stored reversed so that getCBvec can run forward through memory and taps
  // together.
  for (int k = 0; k < 8; ++k) cbfiltersTblRes[k] = cbfiltersTbl[7 - k];
  for (int k = 0; k < 32; ++k) gain_sq5Tbl_sq[k] = gain_sq5Tbl[k] * gain_sq5Tbl[k];
  // Keeps entries 7, 15, up to 63 of the table.
  for (int k = 0; k < 8; ++k) state_frgqTbl_opt[k] = state_frgqTbl[8 * k + 7];
  for (int k = 0; k < 5; ++k) sampEn_winRes[k] = sampEn_win[4 - k];
  sampEn_winRes[5] = 0.0f;
  SortedSearchTable(0, lsfCB0, lsfCB0FlagPoint);
  SortedSearchTable(1, lsfCB1, lsfCB1FlagPoint);
  SortedSearchTable(2, lsfCB2Unweighted, lsfCB2UnweightedFlagPoint);
  g_kernels = Kernels{anaFilter_C, syntFilter_C,  AllPoleFilter_C, ZeroPoleFilter_C,
                      DownSample_C, crossdot_C, recursive_C,     mycorr1_C};
}

}  // namespace

const Kernels& K() { return g_kernels; }

// Maps a frame mode to its sizes, and leaves out untouched for an unknown mode. In both layouts
// blockl is nsub times 40, and nasub is nsub - 2 because the start state covers two subframes.
bool LayoutFor(int mode, Layout& out) {
  if (mode == 20) {
    out = Layout{20, 160, 4, 2, NO_OF_BYTES_20MS, 19, 1, 57, ULP_20msTbl};
    return true;
  }
  if (mode == 30) {
    out = Layout{30, 240, 6, 4, NO_OF_BYTES_30MS, 25, 2, 58, ULP_30msTbl};
    return true;
  }
  return false;
}

// Scaling coefficient k by the k-th power of a factor below 1 draws the filter's roots towards the
// origin, which widens its peaks. A selector other than 0 or 1 writes nothing.
void bwexpandTable(float* out, const float* in, int table) {
  const float* t = table == 0 ? bwexpandTblMode0 : table == 1 ? bwexpandTblMode1 : nullptr;
  if (t == nullptr) return;
  for (int k = 0; k < kOrder1; ++k) out[k] = in[k] * t[k];
}

namespace {

void Interpolate(float* out, const float* in1, const float* in2, float coef) {
  for (int i = 0; i < LPC_FILTERORDER; ++i) out[i] = coef * in1[i] + (1.0f - coef) * in2[i];
}

void InterpolateToLpc(float* a, const float* lsf1, const float* lsf2, float coef) {
  // lsf2a rescales its input in place, so it is given this scratch copy and the caller's LSF sets
  // stay in radians.
  float lsftmp[LPC_FILTERORDER];
  Interpolate(lsftmp, lsf1, lsf2, coef);
  lsf2a(a, lsftmp);
}

}  // namespace

// Produces one filter per subframe by blending LSF sets. In mode 30 lsfNew must hold two sets:
// subframe 0 blends the old set with the first, and the later ones blend the first with the
// second. Either output may be null to skip it.
void InterpolateFilters(float* syntdenum, float* weightdenum, const float* lsfNew, const float* lsfOld, int mode,
                        int nsub) {
  float lp[kOrder1];
  for (int i = 0; i < nsub; ++i) {
    if (mode == 30) {
      if (i == 0) {
        InterpolateToLpc(lp, lsfOld, lsfNew, lsf_weightTbl_30ms[0]);
      } else {
        InterpolateToLpc(lp, lsfNew, lsfNew + LPC_FILTERORDER, lsf_weightTbl_30ms[i]);
      }
    } else {
      InterpolateToLpc(lp, lsfOld, lsfNew, lsf_weightTbl_20ms[i]);
    }
    if (syntdenum != nullptr) std::memcpy(syntdenum + i * kOrder1, lp, sizeof(lp));
    if (weightdenum != nullptr) bwexpandTable(weightdenum + i * kOrder1, lp, 1);
  }
}

// ---- codebook reconstruction --------------------------------------------

namespace {

// Number of full windows of cbveclen samples in the memory: 147 samples hold 108 windows of 40.
int PlainCount(int lMem, int cbveclen) { return lMem - cbveclen + 1; }
int BaseSize(int lMem, int cbveclen) {
  // Only full subframes add the 20 vectors built from lags 20 to 39, so 147 samples give 108 + 20
  // = 128 and shorter vectors get plain windows alone.
  return PlainCount(lMem, cbveclen) + (cbveclen == SUBL ? cbveclen / 2 : 0);
}

// Window or augmented vector of a memory (plain or filtered).
void SectionVector(float* cbvec, const float* mem, int index, int lMem, int cbveclen) {
  const int plain = PlainCount(lMem, cbveclen);
  if (index < plain) {
    // Index 0 is the newest window and higher indices step back a sample at a time. With lMem 147
    // and 40 samples, index 107 starts at the oldest sample.
    std::memcpy(cbvec, mem + lMem - index - cbveclen, sizeof(float) * cbveclen);
    return;
  }
  const int n = index - plain + cbveclen / 2;  // lag 20..39
  const float* m = mem + lMem;
  // A lag shorter than the vector has too few samples to fill it, so the last n are used and then
  // repeated from their start at position n.
  for (int j = 0; j < n - 5; ++j) cbvec[j] = m[-n + j];
  float alfa = 0.0f;
  // The five samples before the repeat fade, with weights 0 to 0.8, towards those that precede the
  // segment in memory. This leads smoothly into the segment's first sample, which comes next.
  for (int j = n - 5; j < n; ++j) {
    cbvec[j] = (1.0f - alfa) * m[-n + j] + alfa * m[-2 * n + j];
    alfa += 0.2f;
  }
  // For n = 20 this writes positions 20 to 39 from the same 20 newest samples.
  for (int j = n; j < cbveclen; ++j) cbvec[j] = m[-2 * n + j];
}

}  // namespace

// The upper half of the index range repeats the lower half over a low-level filtered copy of the
// memory. lMem may not exceed CB_MEML, the size of that copy.
void getCBvec(float* cbvec, const float* mem, int index, int lMem, int cbveclen) {
  const int base = BaseSize(lMem, cbveclen);
  if (index < base) {
    SectionVector(cbvec, mem, index, lMem, cbveclen);
    return;
  }
  // Filtered memory: 8 taps over the memory padded with zeros.
  float filtered[CB_MEML];
  for (int t = 0; t < lMem; ++t) {
    float s = 0.0f;
    for (int j = 0; j < 8; ++j) {
      // The taps cover samples t - 3 to t + 4; places outside the memory count as zero.
      const int src = t - 3 + j;
      if (src >= 0 && src < lMem) s += mem[src] * cbfiltersTblRes[j];
    }
    filtered[t] = s;
  }
  // Subtracting base gives the same vector position in the filtered copy: with base 128, index 133
  // is filtered window 5.
  SectionVector(cbvec, filtered, index - base, lMem, cbveclen);
}

// Sums up to three codebook vectors, each with its own gain. A gain is coded relative to the size
// of the one before it, so the gains must be decoded in stage order. veclen may be at most SUBL,
// the room in cbvec.
void iCBConstruct(float* decvector, const int* index, const int* gain_index, const float* mem, int lMem,
                  int veclen, int nStages) {
  float gain[CB_NSTAGES];
  gain[0] = gaindequant(gain_index[0], 1.0f, 32);
  // gaindequant never scales by less than 0.1: after a first gain of 0.05 the second is still
  // scaled by 0.1.
  if (nStages > 1) gain[1] = gaindequant(gain_index[1], std::fabs(gain[0]), 16);
  if (nStages > 2) gain[2] = gaindequant(gain_index[2], std::fabs(gain[1]), 8);
  float cbvec[SUBL];
  getCBvec(cbvec, mem, index[0], lMem, veclen);
  for (int j = 0; j < veclen; ++j) decvector[j] = gain[0] * cbvec[j];
  for (int k = 1; k < nStages; ++k) {
    getCBvec(cbvec, mem, index[k], lMem, veclen);
    for (int j = 0; j < veclen; ++j) decvector[j] += gain[k] * cbvec[j];
  }
}

// Rebuilds the start state from its scalar indices by undoing a phase change. The samples are
// filtered in reversed time and the result is reversed back; len may be at most STATE_LEN.
void StateConstructW(int idxForMax, const int* idxVec, const float* syntDenum, float* out, int len) {
  const float maxVal = std::pow(10.0f, state_frgqTbl[idxForMax]) / 4.5f;
  float numerator[kOrder1];
  // A numerator that mirrors the denominator makes an all-pass filter: it alters phase and leaves
  // the magnitude spectrum alone.
  for (int k = 0; k < kOrder1; ++k) numerator[k] = syntDenum[LPC_FILTERORDER - k];
  // The zeros serve twice: the 10 in front are the filter's input history, and those after the len
  // samples let the filter ring out.
  float tmpbuf[LPC_FILTERORDER + 2 * STATE_LEN] = {};
  float* tmp = tmpbuf + LPC_FILTERORDER;
  for (int k = 0; k < len; ++k) tmp[k] = maxVal * state_sq3Tbl[idxVec[len - 1 - k]];
  float fout[2 * STATE_LEN];
  K().ZeroPoleFilter(tmp, numerator, syntDenum, 2 * len, fout);
  // The ringing in the second half is added back onto the first, which makes the filtering
  // circular over len samples; out is then in normal time order.
  for (int k = 0; k < len; ++k) out[k] = fout[len - 1 - k] + fout[2 * len - 1 - k];
}

// Plain and filtered sections are equally large: 147 samples and vectors of 40 give 2 * 128 = 256.
int cbSizeImpl(int lMem, int cbveclen) { return 2 * BaseSize(lMem, cbveclen); }

// Rebuilds the residual outwards from the start state: first the coded state samples, then the
// rest of its 80, then the subframes after it, and last those before it. Each step predicts from
// samples already decoded, so the order is fixed. p.start counts from 1 and must lie between 1 and
// nsub - 1.
void DecodeResidual(const Layout& l, float* decresidual, const iLBC_Frame_Params& p, const float* syntdenum) {
  const int L = l.state_short_len;
  // Samples of the state left to the codebook: 80 - 57 = 23 in mode 20, 80 - 58 = 22 in mode 30.
  const int diff = STATE_LEN - L;
  const int start = p.start;
  // state_first tells which end the coded samples occupy; otherwise they come after the diff
  // samples.
  const int start_pos = p.state_first ? (start - 1) * SUBL : (start - 1) * SUBL + diff;
  StateConstructW(p.idxForMax, p.idxVec, syntdenum + (start - 1) * kOrder1, decresidual + start_pos, L);

  float mem[CB_MEML];
  float reverse[BLOCKL_MAX];
  const int stMem = stMemLTbl[0];
  if (p.state_first) {
    // The known samples sit at the end of the memory, where the newest belong, and the older
    // places are zero.
    std::fill(mem, mem + CB_MEML - L, 0.0f);
    std::memcpy(mem + CB_MEML - L, decresidual + start_pos, sizeof(float) * L);
    iCBConstruct(decresidual + start_pos + L, p.extra_cb_index, p.extra_gain_index, mem + CB_MEML - stMem, stMem,
                 diff, CB_NSTAGES);
  } else {
    // The missing samples lie before the known ones, so the memory is filled in reversed time and
    // the forward predictor in effect runs backwards. The result is turned round when copied out.
    for (int k = 0; k < L; ++k) mem[CB_MEML - 1 - k] = decresidual[start_pos + k];
    std::fill(mem, mem + CB_MEML - L, 0.0f);
    iCBConstruct(reverse, p.extra_cb_index, p.extra_gain_index, mem + CB_MEML - stMem, stMem, diff, CB_NSTAGES);
    for (int k = 0; k < diff; ++k) decresidual[start_pos - 1 - k] = reverse[k];
  }

  // Counts on from the forward subframes into the backward ones, because the indices are stored in
  // that order. In mode 30 with start 2 there are 3 forward and 1 backward, which use up the 4
  // sets.
  int subcount = 0;
  const int Nfor = l.nsub - start - 1;
  if (Nfor > 0) {
    std::fill(mem, mem + CB_MEML - STATE_LEN, 0.0f);
    std::memcpy(mem + CB_MEML - STATE_LEN, decresidual + (start - 1) * SUBL, sizeof(float) * STATE_LEN);
    for (int sf = 0; sf < Nfor; ++sf) {
      float* dst = decresidual + (start + 1 + sf) * SUBL;
      iCBConstruct(dst, p.cb_index + subcount * CB_NSTAGES, p.gain_index + subcount * CB_NSTAGES,
                   mem + CB_MEML - memLfTbl[subcount], memLfTbl[subcount], SUBL, CB_NSTAGES);
      // The decoded subframe becomes the newest memory and the oldest 40 samples drop out, so the
      // next subframe can predict from it.
      std::memmove(mem, mem + SUBL, sizeof(float) * (CB_MEML - SUBL));
      std::memcpy(mem + CB_MEML - SUBL, dst, sizeof(float) * SUBL);
      ++subcount;
    }
  }
  const int Nback = start - 1;
  if (Nback > 0) {
    // Everything from the state to the end of the block is known by now. Mode 30 with start 2
    // offers 40 * 5 = 200 samples, cut to the 147 the memory holds.
    int got = SUBL * (l.nsub + 1 - start);
    if (got > CB_MEML) got = CB_MEML;
    for (int k = 0; k < got; ++k) mem[CB_MEML - 1 - k] = decresidual[(start - 1) * SUBL + k];
    std::fill(mem, mem + CB_MEML - got, 0.0f);
    for (int sf = 0; sf < Nback; ++sf) {
      // Subframe 0 here is the one next to the state, and later ones lie further back in time.
      float* dst = reverse + sf * SUBL;
      iCBConstruct(dst, p.cb_index + subcount * CB_NSTAGES, p.gain_index + subcount * CB_NSTAGES,
                   mem + CB_MEML - memLfTbl[subcount], memLfTbl[subcount], SUBL, CB_NSTAGES);
      std::memmove(mem, mem + SUBL, sizeof(float) * (CB_MEML - SUBL));
      std::memcpy(mem + CB_MEML - SUBL, dst, sizeof(float) * SUBL);
      ++subcount;
    }
    // Turns the whole backward stretch round at once, so reverse[0] lands just before the state.
    for (int i = 0; i < SUBL * Nback; ++i) decresidual[SUBL * Nback - i - 1] = reverse[i];
  }
}

}  // namespace ilbc

using namespace ilbc;

extern "C" {

// call_once makes a concurrent caller wait until the tables are complete, so they can be used as
// soon as this returns.
void initILBC(void) { std::call_once(g_once, BuildTables); }

// Nothing to free: the tables are static, and coding still works after this call.
void uniniILBC(void) {}

int cbSize(int lMem, int cbveclen) { return cbSizeImpl(lMem, cbveclen); }

// ---- bitstream ------------------------------------------------------------

extern "C++" {
namespace {

// Visits every parameter of a frame in bitstream order with its ULP row.
template <typename F>
void ForEachParam(const Layout& l, F&& f) {
  // The call order is the bitstream order, so pack and unpack agree by sharing it. The first
  // number is the ULP table row, the second the kind ParamSlot understands. Rows for the gains
  // start at 28 in both modes, although mode 20 uses only 6 of the 12 codebook rows before them.
  for (int k = 0; k < 3 * l.lpc_n; ++k) f(k, 0, k);
  f(6, 1, 0);
  f(7, 2, 0);
  f(8, 3, 0);
  for (int k = 0; k < l.state_short_len; ++k) f(9, 4, k);
  for (int k = 0; k < CB_NSTAGES; ++k) f(10 + k, 5, k);
  for (int k = 0; k < CB_NSTAGES; ++k) f(13 + k, 6, k);
  for (int k = 0; k < l.nasub * CB_NSTAGES; ++k) f(16 + k, 7, k);
  for (int k = 0; k < l.nasub * CB_NSTAGES; ++k) f(28 + k, 8, k);
}

// The three ULP-class passes: for every parameter with bits in the class,
// f(kind, k, bits, shift), shift placing the class's bits in the value.
template <typename F>
void ForEachClassPart(const Layout& l, F&& f) {
  for (int cls = 0; cls < 3; ++cls) {
    ForEachParam(l, [&](int row, int kind, int k) {
      const int* r = l.ulp + row * 5;
      const int bits = r[cls];
      if (bits == 0) return;
      // A value's top bits go to the first class. For a row of 1, 2 and 5 bits, the shifts are 8 -
      // 1 = 7, 8 - 3 = 5 and 8 - 8 = 0.
      int done = 0;
      for (int c = 0; c <= cls; ++c) done += r[c];
      f(kind, k, bits, r[0] + r[1] + r[2] - done);
    });
  }
}

int* ParamSlot(iLBC_Frame_Params* p, int kind, int k) {
  switch (kind) {
    case 0: return &p->lsf_i[k];
    case 1: return &p->start;
    case 2: return &p->state_first;
    case 3: return &p->idxForMax;
    case 4: return &p->idxVec[k];
    case 5: return &p->extra_cb_index[k];
    case 6: return &p->extra_gain_index[k];
    case 7: return &p->cb_index[k];
    default: return &p->gain_index[k];
  }
}

}  // namespace
}  // extern "C++"

void iLBC_pack(unsigned char* bytes, const iLBC_Frame_Params* params, int mode) {
  Layout l;
  if (!LayoutFor(mode, l)) return;
  // put only sets bits, so the bytes have to start at zero.
  std::memset(bytes, 0, static_cast<size_t>(l.bytes));
  int bit = 0;
  auto put = [&](int value, int bits) {
    for (int b = bits - 1; b >= 0; --b) {
      if ((value >> b) & 1) bytes[bit >> 3] |= static_cast<unsigned char>(0x80 >> (bit & 7));
      ++bit;
    }
  };
  // ParamSlot hands out writable pointers, so the const input is copied first.
  iLBC_Frame_Params copy = *params;
  ForEachClassPart(l, [&](int kind, int k, int bits, int shift) {
    // The mask keeps a value too large for its field from spilling into the neighbouring
    // parameters.
    put((*ParamSlot(&copy, kind, k) >> shift) & ((1 << bits) - 1), bits);
  });
  put(0, 1);  // empty-frame bit
}

int iLBC_unpack(const unsigned char* bytes, iLBC_Frame_Params* params, int mode) {
  Layout l;
  // An unknown mode gives the same answer as a set empty-frame bit, with params untouched.
  if (!LayoutFor(mode, l)) return 1;
  // Each class ORs its part into the value, so the fields must start at zero.
  std::memset(params, 0, sizeof(*params));
  const unsigned char* cursor = bytes;
  int pos = 0;
  ForEachClassPart(l, [&](int kind, int k, int bits, int shift) {
    int part = 0;
    unpack(&cursor, &part, bits, &pos);
    *ParamSlot(params, kind, k) |= part << shift;
  });
  int last = 0;
  unpack(&cursor, &last, 1, &pos);
  return last;
}

void unpack(const unsigned char** bitstream, int* index, int bitno, int* pos) {
  int value = 0;
  while (bitno > 0) {
    // Position 8 means the byte is used up. The step to the next byte waits until another bit is
    // wanted, so reading the frame's last bit does not touch the byte after it.
    if (*pos == 8) {
      *pos = 0;
      ++(*bitstream);
    }
    // Takes what the current byte still has. With *pos 6 and 5 bits wanted, 2 come from this byte
    // and 3 from the top of the next.
    const int take = std::min(8 - *pos, bitno);
    const int shifted = (**bitstream >> (8 - *pos - take)) & ((1 << take) - 1);
    value = (value << take) | shifted;
    *pos += take;
    bitno -= take;
  }
  *index = value;
}

// Squeezes the indices of stages 1 and 2 below 128: 108 to 171 become 44 to 107, and 236 to 255
// become 108 to 127. So 150 is sent as 86 and 240 as 112. Stage 0 stays as it is.
void index_conv_enc(int* cb_index) {
  for (int k = 1; k < CB_NSTAGES; ++k) {
    if (cb_index[k] >= 108 && cb_index[k] < 172) {
      cb_index[k] -= 64;
    } else if (cb_index[k] >= 236) {
      cb_index[k] -= 128;
    }
  }
}

// Inverse of index_conv_enc for indices 0 to 43, 108 to 171 and 236 to 255. Others do not survive
// the round trip: 50 is sent as 50 and comes back as 114.
void index_conv_dec(int* cb_index) {
  for (int k = 1; k < CB_NSTAGES; ++k) {
    if (cb_index[k] >= 44 && cb_index[k] < 108) {
      cb_index[k] += 64;
    } else if (cb_index[k] >= 108 && cb_index[k] < 128) {
      cb_index[k] += 128;
    }
  }
}

// ---- filters and analysis ------------------------------------------------

namespace {

void SecondOrderSection(const float* in, int len, float* out, float* mem, const float* b, const float* a) {
  // The state is two past inputs, then two past outputs, newest first in each pair. The input is
  // read before the output is written, so in and out may be the same array.
  float x1 = mem[0], x2 = mem[1], y1 = mem[2], y2 = mem[3];
  for (int n = 0; n < len; ++n) {
    const float x = in[n];
    const float y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    out[n] = y;
  }
  mem[0] = x1;
  mem[1] = x2;
  mem[2] = y1;
  mem[3] = y2;
}

}  // namespace

void hpInput(const float* in, int len, float* out, float* mem) {
  // A nearly silent block comes out as exact zeros and also clears the filter state. 240 samples
  // of size 0.2 have energy 9.6 and take this path; 240 of size 0.25 have 15 and are filtered.
  if (recursive_C(in, len) < 10.0f) {
    std::fill(out, out + len, 0.0f);
    std::fill(mem, mem + 4, 0.0f);
    return;
  }
  SecondOrderSection(in, len, out, mem, hpi_zero_coefsTbl, hpi_pole_coefsTbl);
}

void hpOutput(const float* in, int len, float* out, float* mem) {
  SecondOrderSection(in, len, out, mem, hpo_zero_coefsTbl, hpo_pole_coefsTbl);
}

void autocorr_opt(float* r, const float* x, int n) {
  // Lags that reach past the data are set to 0, so a short input still fills all 11 entries.
  for (int lag = 0; lag <= LPC_FILTERORDER; ++lag) r[lag] = n > lag ? crossdot_C(x, x + lag, n - lag) : 0.0f;
}

void levdurb(float* a, float* k, const float* r, int order) {
  for (int i = 0; i <= order; ++i) a[i] = 0.0f;
  a[0] = 1.0f;
  // With almost no energy the divisions below would fail, so the result is the pass-through filter
  // 1, 0, ..., 0.
  if (r[0] < 2.220446e-16f) {
    for (int i = 0; i < order; ++i) k[i] = 0.0f;
    return;
  }
  a[1] = k[0] = -r[1] / r[0];
  float alpha = r[0] + r[1] * k[0];
  for (int m = 1; m < order; ++m) {
    float sum = r[m + 1];
    for (int i = 0; i < m; ++i) sum += a[i + 1] * r[m - i];
    k[m] = -sum / alpha;
    // Equals alpha * (1 - k[m] * k[m]), the prediction error left for the next order.
    alpha += sum * k[m];
    // Coefficients are updated in place as mirrored pairs, so the old value is held in tmp. For
    // odd m the middle one pairs with itself, and storing tmp last keeps it from being updated
    // twice.
    const int mh = (m + 1) >> 1;
    for (int i = 0; i < mh; ++i) {
      const float tmp = a[i + 1] + k[m] * a[m - i];
      a[m - i] += k[m] * a[i + 1];
      a[i + 1] = tmp;
    }
    a[m + 1] = k[m];
  }
}

extern "C++" {
namespace {

constexpr int kNewtonLimit = 100;

// A fifth-degree polynomial in x = cos(w) with its first three derivatives. Its coefficients come
// from writing the cosines of multiples of w as powers of x.
struct Quintic {
  double A, B, C, D, E;
  double f(double x) const { return (((((16 * x + 8 * A) * x + 4 * B) * x + 2 * C) * x + D) * x) + E; }
  double f1(double x) const { return (((80 * x + 32 * A) * x + 12 * B) * x + 4 * C) * x + D; }
  double f2(double x) const { return ((320 * x + 96 * A) * x + 24 * B) * x + 4 * C; }
  double f3(double x) const { return (960 * x + 192 * A) * x + 24 * B; }
};

// Newton on g/g' from x; false on a zero derivative, a non-finite value or
// when the step limit runs out.
template <typename G, typename G1>
bool Newton(double& x, G g, G1 g1) {
  for (int step = 0; step < kNewtonLimit; ++step) {
    const double d = g1(x);
    if (d == 0.0 || !std::isfinite(d)) return false;
    const double s = g(x) / d;
    if (!std::isfinite(s)) return false;
    x -= s;
    // Accepts once the last step was under about 0.032. That step has already been applied, so the
    // root is usually closer than this.
    if (s * s < 0.001) return std::isfinite(x);
  }
  return false;
}

// Finds the five roots of one polynomial. The zeros of its second derivative separate the regions
// to search, and they and the two ends of the cosine range serve as Newton starts.
bool computeLSF(const float* k, float* out) {
  Quintic q{k[0], k[1] - 5.0, k[2] - 4.0 * k[0], k[3] - 3.0 * k[1] + 5.0, k[0] - k[2] + k[4]};
  auto f = [&](double x) { return q.f(x); };
  auto f1 = [&](double x) { return q.f1(x); };
  auto f2 = [&](double x) { return q.f2(x); };
  auto f3 = [&](double x) { return q.f3(x); };
  double lo = -1.0, hi = 1.0;
  if (!Newton(lo, f2, f3) || !Newton(hi, f2, f3)) return false;
  const double denom = 320.0 * lo * hi;
  if (denom == 0.0) return false;
  // The product of a cubic's roots is minus its last coefficient over its first, so the third zero
  // follows from the other two without a search.
  const double mid = (-4.0 * q.C) / denom;
  if (!std::isfinite(mid)) return false;
  // The starts run from high to low cosine, which corresponds to rising frequency.
  double starts[5] = {1.0, hi, mid, lo, -1.0};
  for (int i = 0; i < 5; ++i) {
    if (!Newton(starts[i], f, f1)) return false;
    out[i] = tandor_arcos(static_cast<float>(starts[i]));
  }
  return true;
}

}  // namespace
}  // extern "C++"

// A series around x = 0. For x between -1 and 1 the result runs from about 2.92 down to 0.22, so
// it does not reach 0 or pi.
float tandor_arcos(float x) {
  const float x2 = x * x;
  return kPiHalf - x * (1.0f + x2 * (0.16666667f + x2 * (0.0749999f + x2 * 0.10755555f)));
}

float tandor_cos(float x) {
  auto c = [](float t) { return 0.9999933f + t * (-0.49991244f + t * (0.041487746f - 0.0012712094f * t)); };
  if (x < kPiHalf) return c(x * x);
  // Uses cos(x) = -cos(pi - x), so for x from 0 to pi the polynomial sees only angles up to pi /
  // 2.
  const float y = 3.1415927f - x;
  return -c(y * y);
}

int a2lsf(float* freq, const float* a) {
  float p[5], q[5];
  // Forms the sum and difference polynomials of the filter and divides out their known roots at -1
  // and 1. What remains is symmetric, so five coefficients describe each.
  p[0] = a[1] + a[10] - 1.0f;
  p[1] = a[2] + a[9] - p[0];
  p[2] = a[3] + a[8] - p[1];
  p[3] = a[4] + a[7] - p[2];
  // The middle coefficient has no mirror partner, while the others stand for two equal terms;
  // hence the half.
  p[4] = (a[5] + a[6] - p[3]) / 2.0f;
  q[0] = a[1] - a[10] + 1.0f;
  q[1] = q[0] + a[2] - a[9];
  q[2] = q[1] + a[3] - a[8];
  q[3] = q[2] + a[4] - a[7];
  q[4] = (q[3] + a[5] - a[6]) / 2.0f;
  float pr[5], qr[5];
  if (!computeLSF(p, pr) || !computeLSF(q, qr)) return 0;
  // The roots of the two polynomials alternate for a stable filter, so interleaving them gives
  // ascending frequencies.
  for (int i = 0; i < 5; ++i) {
    freq[2 * i] = pr[i];
    freq[2 * i + 1] = qr[i];
  }
  return 1;
}

void lsf2a(float* a, float* freq) {
  // Converts radians to fractions of the sampling rate by 1 / (2 * pi). This overwrites the
  // caller's array.
  for (int i = 0; i < LPC_FILTERORDER; ++i) freq[i] *= 0.15915494f;
  if (freq[0] <= 0.0f || freq[LPC_FILTERORDER - 1] >= 0.5f) {
    if (freq[0] <= 0.0f) freq[0] = 0.022f;
    if (freq[LPC_FILTERORDER - 1] >= 0.5f) freq[LPC_FILTERORDER - 1] = 0.499f;
    // An end out of range discards the inner values too and spaces all ten evenly. With both ends
    // replaced the step is (0.499 - 0.022) / 9 = 0.053. Only the ends are tested here; the order
    // of the inner values is up to the caller.
    const float hlp = (freq[LPC_FILTERORDER - 1] - freq[0]) / static_cast<float>(LPC_FILTERORDER - 1);
    for (int i = 1; i < LPC_FILTERORDER; ++i) freq[i] = freq[i - 1] + hlp;
  }
  auto c1 = [](float t) { return 0.9999933f + t * (-0.49991244f + t * (0.041487746f - 0.0012712094f * t)); };
  float cosw[LPC_FILTERORDER];
  for (int i = 0; i < LPC_FILTERORDER; ++i) {
    const float w = 2.0f * kPi * freq[i];
    // The first two and last two values take their half of the cosine by position, whatever their
    // size; the middle six choose by value.
    if (i < 2) {
      cosw[i] = c1(w * w);
    } else if (i >= LPC_FILTERORDER - 2) {
      const float y = 3.1415927f - w;
      cosw[i] = -c1(y * y);
    } else {
      cosw[i] = tandor_cos(w);
    }
  }
  // (1 + z^-1) times the even-indexed sections, (1 - z^-1) times the odd ones.
  double P[12] = {1.0, 1.0}, Q[12] = {1.0, -1.0};
  int lenP = 2, lenQ = 2;
  // Multiplies by 1 - 2c z^-1 + z^-2. Each call adds two coefficients, so five calls take the
  // length from 2 to 12, the full array.
  auto mul = [](double* poly, int& len, double c) {
    double out[12] = {};
    for (int i = 0; i < len; ++i) {
      out[i] += poly[i];
      out[i + 1] += -2.0 * c * poly[i];
      out[i + 2] += poly[i];
    }
    len += 2;
    for (int i = 0; i < len; ++i) poly[i] = out[i];
  };
  for (int i = 0; i < LPC_FILTERORDER; i += 2) mul(P, lenP, cosw[i]);
  for (int i = 1; i < LPC_FILTERORDER; i += 2) mul(Q, lenQ, cosw[i]);
  a[0] = 1.0f;
  // Averaging the two gives the filter back; their terms of order 11 are 1 and -1 and cancel.
  for (int k = 1; k <= LPC_FILTERORDER; ++k) a[k] = static_cast<float>((P[k] + Q[k]) / 2.0);
}

int LSF_check(float* lsf, int dim, int count) {
  constexpr float eps = 0.039f, eps2 = 0.0195f, minlsf = 0.01f, maxlsf = 3.14f;
  int changed = 0;
  // Widening one pair can narrow the gap to the value below, which was already checked, so a
  // second pass follows.
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = 0; n < count; ++n) {
      float* v = lsf + n * dim;
      for (int k = 0; k < dim - 1; ++k) {
        if (v[k + 1] - v[k] < eps) {
          // A pair in the wrong order is swapped as well as spread: 0.51 and 0.50 end as 0.4805
          // and 0.5295, just as 0.50 and 0.51 do.
          if (v[k] > v[k + 1]) {
            const float lo = v[k + 1], hi = v[k];
            v[k] = lo - eps2;
            v[k + 1] = hi + eps2;
          } else {
            v[k] -= eps2;
            v[k + 1] += eps2;
          }
          changed = 1;
        }
        if (v[k] < minlsf) {
          v[k] = minlsf;
          changed = 1;
        }
        if (v[k] > maxlsf) {
          v[k] = maxlsf;
          changed = 1;
        }
      }
    }
  }
  return changed;
}

void SimpleAnalysis(float* lsf, const float* data, iLBC_Enc_Inst_t* enc) {
  const int blockl = enc->blockl;
  float* buf = enc->lpc_buffer;
  // The new block always ends the 300-sample buffer: it starts at 60 in mode 30 and at 140 in mode
  // 20.
  std::memcpy(buf + LPC_LOOKBACK + BLOCKL_MAX - blockl, data, sizeof(float) * blockl);
  for (int n = 0; n < enc->lpc_n; ++n) {
    float windowed[BLOCKL_MAX];
    // The last analysis covers the newest 240 samples. In mode 30 an earlier one covers the 240
    // samples that start 60 before them.
    const bool last = n == enc->lpc_n - 1;
    const float* src = last ? buf + LPC_LOOKBACK : buf;
    const float* win = last ? lpc_asymwinTbl : lpc_winTbl;
    for (int i = 0; i < BLOCKL_MAX; ++i) windowed[i] = src[i] * win[i];
    float r[kOrder1], k[LPC_FILTERORDER], a[kOrder1], lp[kOrder1];
    autocorr_opt(r, windowed, BLOCKL_MAX);
    for (int i = 0; i < kOrder1; ++i) r[i] *= lpc_lagwinTbl[i];
    levdurb(a, k, r, LPC_FILTERORDER);
    bwexpandTable(lp, a, 0);
    if (!a2lsf(lsf + n * LPC_FILTERORDER, lp)) {
      // When the root search fails, the set in lsfold is used instead. This function does not
      // update lsfold.
      std::memcpy(lsf + n * LPC_FILTERORDER, enc->lsfold, sizeof(float) * LPC_FILTERORDER);
    }
  }
  // Keeps the newest 300 - blockl samples at the front, which leaves the end free for the next
  // block.
  std::memmove(buf, buf + blockl, sizeof(float) * (LPC_LOOKBACK + BLOCKL_MAX - blockl));
}

// ---- quantisers ------------------------------------------------------------

namespace {

// Finds the codebook row nearest to x without scanning the whole table. It starts at the flag row
// with the closest sum and moves outwards both ways until the sums alone rule out anything better.
int SearchSplit(const float* x, int dim, const float* table, int size, const float* flags, int nflags) {
  const int width = dim + 2;
  float s = 0.0f;
  for (int j = 0; j < dim; ++j) s += x[j];
  auto dist = [&](int pos) {
    const float* e = table + pos * width;
    float d = 0.0f;
    for (int j = 0; j < dim; ++j) {
      const float t = x[j] - e[1 + j];
      d += t * t;
    }
    // The squared difference of two sums is never more than dim times the squared distance.
    // Scaling by dim makes the two comparable: a difference of 0.1 in each of 3 components gives 3
    // * 0.03 = 0.09, equal to 0.3 squared.
    return static_cast<float>(dim) * d;
  };
  int flag = 0;
  float bestFlag = (s - flags[1]) * (s - flags[1]);
  for (int k = 1; k < nflags; ++k) {
    const float d = (s - flags[2 * k + 1]) * (s - flags[2 * k + 1]);
    if (d < bestFlag) {
      bestFlag = d;
      flag = k;
    }
  }
  // Undoes the flag spacing of SortedSearchTable: flag 2 stands for row 23.
  const int startPos = 8 * flag + 7;
  int bestPos = startPos;
  float best = dist(startPos);
  int up = startPos + 1, down = startPos - 1;
  bool upOn = true, downOn = true;
  auto sumGap = [&](int pos) {
    const float g = s - table[pos * width + 1 + dim];
    return g * g;
  };
  while (upOn || downOn) {
    if (upOn) {
      // Rows are sorted by sum, so once the gap exceeds the best distance every further row on
      // this side is worse too, and the side is closed.
      if (up >= size || sumGap(up) > best) {
        upOn = false;
      } else {
        const float d = dist(up);
        if (d < best) {
          best = d;
          bestPos = up;
        }
        ++up;
      }
    }
    if (downOn) {
      if (down < 0 || sumGap(down) > best) {
        downOn = false;
      } else {
        const float d = dist(down);
        if (d < best) {
          best = d;
          bestPos = down;
        }
        --down;
      }
    }
  }
  return static_cast<int>(table[bestPos * width]);
}

void SplitVQ(float* qX, int* index, const float* X) {
  index[0] = SearchSplit(X, 3, lsfCB0, 64, lsfCB0FlagPoint, 7);
  index[1] = SearchSplit(X + 3, 3, lsfCB1, 128, lsfCB1FlagPoint, 15);
  index[2] = SearchSplit(X + 6, 4, lsfCB2Unweighted, 128, lsfCB2UnweightedFlagPoint, 15);
  // The quantised values are read back through the decoder's own function, so both ends work with
  // identical numbers.
  SimplelsfDEQ(qX, index, 1);
}

}  // namespace

void SimplelsfQ(float* lsfdeq, int* index, const float* lsf, int lpc_n) {
  for (int n = 0; n < lpc_n; ++n) SplitVQ(lsfdeq + n * LPC_FILTERORDER, index + n * 3, lsf + n * LPC_FILTERORDER);
}

// Copies the chosen entries of the 3, 3 and 4 component splits into sets of ten. Each index must
// be below its split's size, as it is not checked here.
void SimplelsfDEQ(float* lsfdeq, const int* index, int lpc_n) {
  for (int n = 0; n < lpc_n; ++n) {
    int offset = 0, pos = 0;
    for (int s = 0; s < 3; ++s) {
      const int dim = dim_lsfCbTbl[s];
      for (int j = 0; j < dim; ++j) {
        lsfdeq[n * LPC_FILTERORDER + pos + j] = lsfCbTbl[offset + index[n * 3 + s] * dim + j];
      }
      offset += dim * size_lsfCbTbl[s];
      pos += dim;
    }
  }
}

void sort_sq(float* xq, int* index, float x, const float* cb, int cb_size) {
  if (cb_size == 8 && cb == state_sq3Tbl) {
    auto mid = [&](int i) { return 0.5f * (cb[i] + cb[i + 1]); };
    // Direct guess from the level spacing (about one unit), then the
    // nearest level; a value on a midpoint takes the upper level.
    int r = 0;
    // The limits are tested before the cast, so a huge x or a NaN is not converted to int.
    if (x + 4.0f >= 1.0f) r = x + 4.0f >= 7.0f ? 7 : static_cast<int>(x + 4.0f);
    // The direct guess stays within one level of the nearest.
    while (r > 0 && x < mid(r - 1)) --r;
    while (r < 7 && x >= mid(r)) ++r;
    *index = r;
    *xq = cb[r];
    return;
  }
  if (!(x > cb[0])) {
    *index = 0;
    *xq = cb[0];
    return;
  }
  int i = 0;
  while (i < cb_size - 1 && x > cb[i]) ++i;
  // In this general path a value exactly on a midpoint takes the lower level. i is at least 1
  // here, because x is above cb[0].
  if (x > 0.5f * (cb[i] + cb[i - 1])) {
    *index = i;
  } else {
    *index = i - 1;
  }
  *xq = cb[*index];
}

// The level nearest x; an exact midpoint takes the upper one.
void sort_sq_opt1(float* xq, int* index, float x, const float* cb, int cb_size) {
  // An empty codebook leaves both outputs unwritten.
  if (cb_size <= 0) return;
  int r = 0;
  while (r < cb_size - 1 && x >= 0.5f * (cb[r] + cb[r + 1])) ++r;
  *index = r;
  *xq = cb[r];
}

void sort_sq_opt2(float* xq, int* index, float x, const float* cb, int cb_size) {
  if (cb_size <= 0) return;
  // First level whose upper midpoint lies above x.
  int lo = 0, hi = cb_size - 1;
  while (lo < hi) {
    // m stays below hi, so cb[m + 1] is inside the codebook. Ascending levels have ascending
    // midpoints, so halving finds the level the plain scan would.
    const int m = (lo + hi) / 2;
    if (x >= 0.5f * (cb[m] + cb[m + 1])) {
      lo = m + 1;
    } else {
      hi = m;
    }
  }
  *index = lo;
  *xq = cb[lo];
}

void AllZeroFilter(const float* in, const float* coef, int len, float* out) {
  for (int n = 0; n < len; ++n) {
    float s = 0.0f;
    // Inputs are read again for later outputs, so out must not overlap in.
    for (int k = 0; k <= LPC_FILTERORDER; ++k) s += coef[k] * in[n - k];
    out[n] = s;
  }
}

namespace {

const float* GainTable(int cblen) {
  switch (cblen) {
    case 8: return gain_sq3Tbl;
    case 16: return gain_sq4Tbl;
    case 32: return gain_sq5Tbl;
    default: return nullptr;
  }
}

}  // namespace

float gainquant(float in, float maxIn, int cblen, int* index) {
  const float* cb = GainTable(cblen);
  if (cb == nullptr) {
    *index = 0;
    return 0.0f;
  }
  float scale = maxIn;
  // The negated test also sends a NaN to 0.1. A negative maxIn becomes 0.1 as well, whereas
  // gaindequant takes its magnitude, so pass a magnitude here to keep both scales equal.
  if (!(scale >= 0.1f)) scale = 0.1f;
  const float q = in / scale;
  int i = 0;
  while (i < cblen && !(cb[i] > q)) ++i;
  int pick;
  if (i == 0) {
    pick = 0;
  } else if (i == cblen) {
    pick = cblen - 1;
  } else {
    // q lies between two levels here; an equal distance takes the upper one.
    const float dUp = cb[i] - q, dDown = q - cb[i - 1];
    pick = dUp <= dDown ? i : i - 1;
  }
  *index = pick;
  return scale * cb[pick];
}

float gaindequant(int index, float maxIn, int cblen) {
  const float* cb = GainTable(cblen);
  // An index out of range or an unknown codebook size yields gain 0, which silences that stage.
  if (cb == nullptr || index < 0 || index >= cblen) return 0.0f;
  float scale = std::fabs(maxIn);
  if (scale < 0.1f) scale = 0.1f;
  return scale * cb[index];
}

}  // extern "C"
