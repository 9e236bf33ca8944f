// Codec core: the encoder.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/ilbc/ilbc_internal.h"

using namespace ilbc;

namespace {

// Bound on the size of an unquantised codebook gain. iCBSearch passes over candidates whose gain
// reaches it, in each stage, and clamps the first-stage gain to it before quantising.
constexpr float kMaxGain = 1.3f;
constexpr float kEnergyEps = 2.220446e-16f;

// Fills one synthesis and one weighting filter of kOrder1 coefficients per sub-block, and the LSF
// indices for the bitstream. The synthesis side has to come from quantised values, since those are
// what a decoder can rebuild.
void LPCencode(float* syntdenum, float* weightdenum, int* lsf_i, const float* data, iLBC_Enc_Inst_t* enc) {
  float lsf[LPC_FILTERORDER * LPC_N_MAX];
  float lsfdeq[LPC_FILTERORDER * LPC_N_MAX];
  SimpleAnalysis(lsf, data, enc);
  SimplelsfQ(lsfdeq, lsf_i, lsf, enc->lpc_n);
  LSF_check(lsfdeq, LPC_FILTERORDER, enc->lpc_n);
  // Synthesis filters from the quantised LSF, weighting filters from the
  // unquantised ones.
  InterpolateFilters(syntdenum, nullptr, lsfdeq, enc->lsfdeqold, enc->mode, enc->nsub);
  InterpolateFilters(nullptr, weightdenum, lsf, enc->lsfold, enc->mode, enc->nsub);
  // Just the newest LSF set is carried over, as the starting point for the next frame's
  // interpolation. With lpc_n 2 and order 10, last is 10, the second set. The copies have to
  // follow both InterpolateFilters calls, which still read the previous frame's values.
  const int last = (enc->lpc_n - 1) * LPC_FILTERORDER;
  std::memcpy(enc->lsfold, lsf + last, sizeof(float) * LPC_FILTERORDER);
  std::memcpy(enc->lsfdeqold, lsfdeq + last, sizeof(float) * LPC_FILTERORDER);
}

// Quantises the scaled state samples one by one in a closed loop, so each decision takes earlier
// quantisation errors into account. weightDenum must point at two consecutive filters, because the
// segment spans two sub-blocks.
void AbsQuantW(const iLBC_Enc_Inst_t* enc, float* in, const float* syntDenum, const float* weightDenum, int* out,
               int len, int state_first) {
  (void)syntDenum;
  // The leading zeros are the filter history: the all-pole kernel takes no memory argument and
  // reads earlier outputs from just before the pointer it is given.
  float inbuf[LPC_FILTERORDER + STATE_LEN] = {};
  float* x = inbuf + LPC_FILTERORDER;
  std::memcpy(x, in, sizeof(float) * len);
  float syntOutBuf[LPC_FILTERORDER + STATE_LEN] = {};
  float* syntOut = syntOutBuf + LPC_FILTERORDER;
  // Sample at which the second sub-block's filter takes over. A state that begins on a sub-block
  // edge crosses after SUBL samples; otherwise it begins partway in, for example 57 - 40 = 17
  // samples before the edge.
  const int boundary = state_first ? SUBL : enc->state_short_len - SUBL;
  K().AllPoleFilter(x, weightDenum, boundary);
  for (int n = 0; n < len; ++n) {
    if (n == boundary) {
      weightDenum += kOrder1;
      // The tail is filtered only now because it needs the already filtered samples before the
      // boundary as history, and the new sub-block's coefficients.
      K().AllPoleFilter(x + n, weightDenum, len - n);
    }
    syntOut[n] = 0.0f;
    // Filtering a zero leaves the pure prediction from earlier quantised output, so toQ is the
    // part this sample still has to supply.
    K().AllPoleFilter(syntOut + n, weightDenum, 1);
    const float toQ = x[n] - syntOut[n];
    float xq;
    sort_sq(&xq, &out[n], toQ, state_sq3Tbl, 8);
    // The slot is overwritten with the quantised excitation and filtered again, which turns it
    // into the reconstructed sample that later predictions build on.
    syntOut[n] = state_sq3Tbl[out[n]];
    K().AllPoleFilter(syntOut + n, weightDenum, 1);
  }
}

// Codes the start state as one logarithmic peak index plus a 3-bit index per sample. The residual
// first goes through an all-pass filter, which changes phases but not the magnitude spectrum, and
// is then scaled by the quantised peak.
void StateSearchW(const iLBC_Enc_Inst_t* enc, const float* residual, const float* syntDenum,
                  const float* weightDenum, int* idxForMax, int* idxVec, int len, int state_first) {
  float numerator[kOrder1];
  // Reversing the denominator coefficients gives the numerator that makes the filter all-pass.
  for (int k = 0; k < kOrder1; ++k) numerator[k] = syntDenum[LPC_FILTERORDER - k];
  float tmpbuf[LPC_FILTERORDER + 2 * STATE_LEN] = {};
  float* tmp = tmpbuf + LPC_FILTERORDER;
  std::memcpy(tmp, residual, sizeof(float) * len);
  float fout[2 * STATE_LEN];
  // The input is followed by len zeros, so the second half of the output is the filter's ringing.
  // Adding it back onto the first half below makes the filtering circular over len samples.
  K().ZeroPoleFilter(tmp, numerator, syntDenum, 2 * len, fout);
  float maxVal = 0.0f;
  for (int k = 0; k < len; ++k) {
    fout[k] += fout[k + len];
    if (std::fabs(fout[k]) > maxVal) maxVal = std::fabs(fout[k]);
  }
  // The floor keeps the logarithm at 1 or more, so a silent segment neither takes the log of zero
  // nor gets a huge scale.
  if (!(maxVal >= 10.0f)) maxVal = 10.0f;
  if (!std::isfinite(maxVal)) maxVal = 10.0f;
  float q;
  sort_sq(&q, idxForMax, std::log10(maxVal), state_frgqTbl, 64);
  // The scale uses the table value rather than the true peak, since only the index is transmitted.
  // If the peak is 1000 and the chosen entry is 3.0, scal is 0.0045 and the peak becomes 4.5.
  const float scal = 4.5f / std::pow(10.0f, state_frgqTbl[*idxForMax]);
  for (int k = 0; k < len; ++k) fout[k] *= scal;
  AbsQuantW(enc, fout, syntDenum, weightDenum, idxVec, len, state_first);
}

// Augmented vector of lag n from the end of a (weighted) memory.
void createAugmentedVec(int n, const float* bufferEnd, float* cbVec) {
  const float* m = bufferEnd;
  for (int j = 0; j < n - 5; ++j) cbVec[j] = m[-n + j];
  float alfa = 0.0f;
  // The last five samples of the first lag cross-fade into the samples one lag earlier, with
  // weights 0, 0.2, 0.4, 0.6 and 0.8, to soften the joint where the lag repeats. For n = 20 these
  // are outputs 15 to 19, and output 20 starts again at m[-20].
  for (int j = n - 5; j < n; ++j) {
    cbVec[j] = (1.0f - alfa) * m[-n + j] + alfa * m[-2 * n + j];
    alfa += 0.2f;
  }
  for (int j = n; j < SUBL; ++j) cbVec[j] = m[-2 * n + j];
}

// Approximates intarget by a sum of CB_NSTAGES scaled vectors from the memory, each stage coding
// what the previous ones left over. Index i means the window that ends i samples before the end of
// mem. zeros tells how much of the memory's start is still empty.
void iCBSearch(const iLBC_Enc_Inst_t* enc, int* index, int* gain_index, const float* intarget, const float* mem,
               int lMem, int lTarget, const float* weightDenum, int block, int zeros) {
  (void)enc;
  const int plain = lMem - lTarget + 1;
  // For full sub-blocks the augmented vectors are numbered after the plain windows. With lMem 147
  // and lTarget 40, plain is 108 and base 128, so lag 20 gets index 108.
  const int base = plain + (lTarget == SUBL ? SUBL / 2 : 0);
  float buf[LPC_FILTERORDER + CB_MEML + SUBL] = {};
  std::memcpy(buf + LPC_FILTERORDER, mem, sizeof(float) * lMem);
  std::memcpy(buf + LPC_FILTERORDER + lMem, intarget, sizeof(float) * lTarget);
  // Memory and target are weighted in one pass, so the target's filtering continues from the
  // memory's last outputs.
  K().AllPoleFilter(buf + LPC_FILTERORDER, weightDenum, lMem + lTarget);
  const float* wmem = buf + LPC_FILTERORDER;
  float target[SUBL];
  std::memcpy(target, wmem + lMem, sizeof(float) * lTarget);
  const float tene = K().recursive(target, lTarget);

  // Energies of the plain windows by a running update, kept for all stages.
  float energy[CB_MEML], invenergy[CB_MEML];
  energy[0] = K().recursive(wmem + lMem - lTarget, lTarget);
  for (int i = 1; i < plain; ++i) {
    const float in = wmem[lMem - lTarget - i];
    const float outv = wmem[lMem - i];
    // Moving one sample back adds the new oldest sample and drops the newest, which saves a full
    // sum per window. Rounding can leave a tiny negative result, hence the positive test before
    // inverting.
    energy[i] = energy[i - 1] + in * in - outv * outv;
  }
  for (int i = 0; i < plain; ++i) invenergy[i] = energy[i] > 0.0f ? 1.0f / (energy[i] + kEnergyEps) : 0.0f;
  float augVec[SUBL];
  float augEnergy = 0.0f, augInv = 0.0f;
  if (lTarget == SUBL) {
    // One augmented vector serves all stages, because only the target changes between them and the
    // weighted memory stays fixed.
    createAugmentedVec(20, wmem + lMem, augVec);
    augEnergy = K().recursive(augVec, SUBL);
    augInv = augEnergy > 0.0f ? 1.0f / (augEnergy + kEnergyEps) : 0.0f;
  }

  float cvec[SUBL] = {};
  float gains[CB_NSTAGES] = {};
  for (int stage = 0; stage < CB_NSTAGES; ++stage) {
    int range = search_rangeTbl[block][stage];
    // Long ranges are cut so that windows made mostly of empty memory are not searched. With lMem
    // 147, lTarget 40 and zeros 67, cut is 56. zeros can turn negative as the memory fills, which
    // the clamp to plain absorbs.
    const int cut = lMem + 16 - lTarget - zeros;
    if (range > 44 && range > cut) range = cut;
    range = std::clamp(range, 1, plain);
    float best = -10000000.0f;
    int bestIndex = 0;
    float bestGain = 0.0f;
    for (int i = 0; i < range; ++i) {
      const float c = K().crossdot(target, wmem + lMem - lTarget - i, lTarget);
      // The first-stage gain is quantised as non-negative, so a negative correlation is useless
      // there. If no candidate qualifies, index 0 with gain 0 stands.
      if (stage == 0 && !(c > 0.0f)) continue;
      const float g = c * invenergy[i];
      // The measure is the energy this vector removes from the target. A correlation of 2 with a
      // window energy of 4 gives gain 0.5 and measure 1.
      const float measure = c * g;
      if (measure > best && std::fabs(g) < kMaxGain) {
        best = measure;
        bestIndex = i;
        bestGain = g;
      }
    }
    if (lTarget == SUBL && augEnergy > 0.0f) {
      const float c = K().crossdot(target, augVec, SUBL);
      if (stage != 0 || c > 0.0f) {
        const float g = c * augInv;
        const float measure = c * g;
        if (measure > best && std::fabs(g) < kMaxGain) {
          best = measure;
          bestIndex = base - 20;
          bestGain = g;
        }
      }
    }
    index[stage] = bestIndex;
    float gain;
    if (stage == 0) {
      gain = std::clamp(bestGain, 0.0f, kMaxGain);
      gain = gainquant(gain, 1.0f, 32, &gain_index[stage]);
    } else {
      // Later gains are signed and quantised relative to the size of the previous quantised gain,
      // with fewer levels per stage.
      gain = gainquant(bestGain, std::fabs(gains[stage - 1]), stage == 1 ? 16 : 8, &gain_index[stage]);
    }
    gains[stage] = gain;
    const float* vec = bestIndex < plain ? wmem + lMem - lTarget - bestIndex : augVec;
    // The quantised gain is subtracted, not the ideal one, so the next stage also corrects this
    // stage's quantisation error.
    for (int j = 0; j < lTarget; ++j) {
      target[j] -= gain * vec[j];
      cvec[j] += gain * vec[j];
    }
  }

  // Energy matching of the first-stage gain.
  const float cene = K().recursive(cvec, lTarget);
  const int j0 = gain_index[0];
  const float g0 = gain_sq5Tbl[j0];
  int t = j0;
  // Raises the first gain while the coded vector, scaled by the gain ratio, stays below the
  // target's energy. The doubling limit looks at the last accepted index, so the result may pass
  // it by one step. gain_sq5Tbl_sq is filled by initILBC(), which therefore has to run first.
  for (int j = j0; j <= 31 && cene * gain_sq5Tbl_sq[j] < tene * g0 * g0 && gain_sq5Tbl[t] < 2.0f * g0; ++j) t = j;
  gain_index[0] = t;
}

}  // namespace

extern "C" {

// Returns the packet size in bytes, or 0 for a null record or unsupported mode. Both LSF memories
// start at the mean so that the first frame has something to interpolate from.
short initEncode(iLBC_Enc_Inst_t* enc, int mode) {
  Layout l;
  if (enc == nullptr || !LayoutFor(mode, l)) return 0;
  CopyLayout(enc, l);
  std::memset(enc->anaMem, 0, sizeof(enc->anaMem));
  std::memcpy(enc->lsfold, lsfmeanTbl, sizeof(enc->lsfold));
  std::memcpy(enc->lsfdeqold, lsfmeanTbl, sizeof(enc->lsfdeqold));
  std::memset(enc->lpc_buffer, 0, sizeof(enc->lpc_buffer));
  std::memset(enc->hpimem, 0, sizeof(enc->hpimem));
  return static_cast<short>(l.bytes);
}

// Finds the adjacent pair of sub-blocks with the most weighted energy, tapering the pair's outer
// five samples at each end. The result n runs from 1 to nsub - 1 and names sub-blocks n - 1 and n;
// a tie keeps the earlier pair.
int FrameClassify(const iLBC_Enc_Inst_t* enc, const float* residual) {
  const int nsub = enc->nsub;
  float front[NSUB_MAX] = {}, back[NSUB_MAX] = {};
  for (int n = 0; n < nsub; ++n) {
    const float* pp = residual + n * SUBL;
    float f = 0.0f, b = 0.0f;
    for (int l = 0; l < SUBL; ++l) {
      const float e = pp[l] * pp[l];
      f += l < 5 ? sampEn_win[l] * e : e;
      b += l >= SUBL - 5 ? sampEn_winRes[l - (SUBL - 5)] * e : e;
    }
    front[n] = f;
    back[n] = b;
  }
  // The shorter mode has fewer pairs, so it starts one entry into the five window weights.
  int w = enc->mode == 20 ? 1 : 0;
  float best = (front[0] + back[1]) * ssqEn_win[w];
  int bestN = 1;
  for (int n = 2; n < nsub; ++n) {
    ++w;
    const float score = (front[n - 1] + back[n]) * ssqEn_win[w];
    if (score > best) {
      best = score;
      bestN = n;
    }
  }
  return bestN;
}

// Codes one block: filters it to a residual, codes the loudest part as start state, then predicts
// outwards from it, first forwards and then backwards in time. An unknown mode returns with bytes
// untouched.
void iLBC_encode(unsigned char* bytes, const float* block, iLBC_Enc_Inst_t* enc) {
  Layout l;
  if (!LayoutFor(enc->mode, l)) return;
  const int L = l.state_short_len;
  const int diff = STATE_LEN - L;
  float data[BLOCKL_MAX];
  hpInput(block, l.blockl, data, enc->hpimem);

  float syntdenum[NSUB_MAX * kOrder1], weightdenum[NSUB_MAX * kOrder1];
  iLBC_Frame_Params p{};
  LPCencode(syntdenum, weightdenum, p.lsf_i, data, enc);

  float residual[BLOCKL_MAX];
  for (int n = 0; n < l.nsub; ++n) {
    // The filter changes per sub-block while anaMem runs on, also across frames, so sub-blocks
    // must be processed in order.
    K().anaFilter(data + n * SUBL, syntdenum + n * kOrder1, SUBL, residual + n * SUBL, enc->anaMem);
  }
  const int start = FrameClassify(enc, residual);
  p.start = start;
  const float* seg = residual + (start - 1) * SUBL;
  const float en1 = K().recursive(seg, diff);
  const float en2 = K().recursive(seg + STATE_LEN - diff, diff);
  // Only L of the STATE_LEN samples are coded sample by sample. The quieter end, diff samples
  // long, is left to the codebook.
  p.state_first = en1 > en2 ? 1 : 0;
  const int start_pos = p.state_first ? (start - 1) * SUBL : (start - 1) * SUBL + diff;

  float decresidual[BLOCKL_MAX] = {};
  StateSearchW(enc, residual + start_pos, syntdenum + (start - 1) * kOrder1, weightdenum + (start - 1) * kOrder1,
               &p.idxForMax, p.idxVec, L, p.state_first);
  // The encoder rebuilds the state from its indices because the codebook memory must hold decoded
  // samples, the same ones a decoder will have.
  StateConstructW(p.idxForMax, p.idxVec, syntdenum + (start - 1) * kOrder1, decresidual + start_pos, L);

  float mem[CB_MEML];
  float reverseResidual[BLOCKL_MAX], reverseDecresidual[BLOCKL_MAX];
  const int stMem = stMemLTbl[0];
  if (p.state_first) {
    std::fill(mem, mem + CB_MEML - L, 0.0f);
    std::memcpy(mem + CB_MEML - L, decresidual + start_pos, sizeof(float) * L);
    iCBSearch(enc, p.extra_cb_index, p.extra_gain_index, residual + start_pos + L, mem + CB_MEML - stMem, stMem,
              diff, weightdenum + start * kOrder1, 0, stMem - L);
    iCBConstruct(decresidual + start_pos + L, p.extra_cb_index, p.extra_gain_index, mem + CB_MEML - stMem, stMem,
                 diff, CB_NSTAGES);
  } else {
    // The missing samples lie before the state, so target and memory are both reversed in time and
    // the same forward search can be used.
    for (int k = 0; k < diff; ++k) reverseResidual[k] = residual[start_pos - 1 - k];
    for (int k = 0; k < L; ++k) mem[CB_MEML - 1 - k] = decresidual[start_pos + k];
    std::fill(mem, mem + CB_MEML - L, 0.0f);
    iCBSearch(enc, p.extra_cb_index, p.extra_gain_index, reverseResidual, mem + CB_MEML - stMem, stMem, diff,
              weightdenum + (start - 1) * kOrder1, 0, stMem - L);
    iCBConstruct(reverseDecresidual, p.extra_cb_index, p.extra_gain_index, mem + CB_MEML - stMem, stMem, diff,
                 CB_NSTAGES);
    for (int k = 0; k < diff; ++k) decresidual[start_pos - 1 - k] = reverseDecresidual[k];
  }

  int subcount = 0;
  // With nsub 6 and start 2, the state covers sub-blocks 1 and 2, leaving three after it and one
  // before it.
  const int Nfor = l.nsub - start - 1;
  if (Nfor > 0) {
    std::fill(mem, mem + CB_MEML - STATE_LEN, 0.0f);
    std::memcpy(mem + CB_MEML - STATE_LEN, decresidual + (start - 1) * SUBL, sizeof(float) * STATE_LEN);
    int zeros = CB_MEML - STATE_LEN;
    for (int sf = 0; sf < Nfor; ++sf) {
      const int at = (start + 1 + sf) * SUBL;
      iCBSearch(enc, p.cb_index + subcount * CB_NSTAGES, p.gain_index + subcount * CB_NSTAGES, residual + at,
                mem + CB_MEML - memLfTbl[subcount], memLfTbl[subcount], SUBL,
                weightdenum + (start + 1 + sf) * kOrder1, subcount + 1, zeros);
      iCBConstruct(decresidual + at, p.cb_index + subcount * CB_NSTAGES, p.gain_index + subcount * CB_NSTAGES,
                   mem + CB_MEML - memLfTbl[subcount], memLfTbl[subcount], SUBL, CB_NSTAGES);
      // The memory slides by one sub-block and takes in the one just decoded, so the next search
      // can use it.
      std::memmove(mem, mem + SUBL, sizeof(float) * (CB_MEML - SUBL));
      std::memcpy(mem + CB_MEML - SUBL, decresidual + at, sizeof(float) * SUBL);
      zeros -= SUBL;
      ++subcount;
    }
  }
  const int Nback = start - 1;
  if (Nback > 0) {
    for (int n = 0; n < Nback; ++n) {
      for (int k = 0; k < SUBL; ++k) {
        reverseResidual[n * SUBL + k] = residual[(start - 1) * SUBL - 1 - n * SUBL - k];
        reverseDecresidual[n * SUBL + k] = decresidual[(start - 1) * SUBL - 1 - n * SUBL - k];
      }
    }
    // The backward memory is everything decoded from the state onwards, reversed and capped at
    // CB_MEML. With nsub 6 and start 2 that is 200 samples before the cap.
    int got = SUBL * (l.nsub + 1 - start);
    if (got > CB_MEML) got = CB_MEML;
    for (int k = 0; k < got; ++k) mem[CB_MEML - 1 - k] = decresidual[(start - 1) * SUBL + k];
    std::fill(mem, mem + CB_MEML - got, 0.0f);
    int zeros = CB_MEML - got;
    for (int sf = 0; sf < Nback; ++sf) {
      // subcount continues from the forward pass, so the backward indices follow the forward ones
      // in the packet.
      iCBSearch(enc, p.cb_index + subcount * CB_NSTAGES, p.gain_index + subcount * CB_NSTAGES,
                reverseResidual + sf * SUBL, mem + CB_MEML - memLfTbl[subcount], memLfTbl[subcount], SUBL,
                weightdenum + (start - 2 - sf) * kOrder1, subcount + 1, zeros);
      iCBConstruct(reverseDecresidual + sf * SUBL, p.cb_index + subcount * CB_NSTAGES,
                   p.gain_index + subcount * CB_NSTAGES, mem + CB_MEML - memLfTbl[subcount], memLfTbl[subcount],
                   SUBL, CB_NSTAGES);
      std::memmove(mem, mem + SUBL, sizeof(float) * (CB_MEML - SUBL));
      std::memcpy(mem + CB_MEML - SUBL, reverseDecresidual + sf * SUBL, sizeof(float) * SUBL);
      zeros -= SUBL;
      ++subcount;
    }
  }
  // Converted last, since the constructions above need the indices as the search produced them.
  index_conv_enc(p.cb_index);
  iLBC_pack(bytes, &p, l.mode);
}

}  // extern "C"
