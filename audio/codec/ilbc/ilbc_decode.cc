// Codec core: the decoder, its enhancer and the concealment of lost frames.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/ilbc/ilbc_internal.h"

using namespace ilbc;

namespace {

// Enhancer geometry, in samples: the residual is smoothed in 80-sample blocks, each compared with
// ENH_HL pitch-shifted neighbours on either side, so seven segments in all. ENH_SLOP is how far a
// neighbour may move from its estimate, which gives the five positions of ENH_CORRDIM.
constexpr int ENH_BLOCKL = 80;
constexpr int ENH_BLOCKL_HALF = 40;
constexpr int ENH_HL = 3;
constexpr int ENH_SLOP = 2;
constexpr int ENH_FL0 = 3;
constexpr int ENH_UPS0 = 4;
constexpr int ENH_OVERHANG = 2;
// Three extra samples at each end let a 7-tap filter yield a full block: 86 - 7 + 1 = 80.
constexpr int ENH_VECTL = ENH_BLOCKL + 2 * ENH_FL0;
constexpr int ENH_CORRDIM = 2 * ENH_SLOP + 1;
constexpr float ENH_ALPHA0 = 0.05f;

// Measure of one lag: c^2 / e for positive c, else 0; e is kept so the next
// lag (regressor one sample earlier) can update it. The running energy is
// carried in double: in float, a loud sample leaving the window takes the
// low bits of the quiet ones with it and the measure drifts from the truth.
float xCorrCoef_C(double* energy, const float* target, const float* regressor, int n) {
  const float c = K().crossdot(target, regressor, n);
  *energy = K().recursive(regressor, n);
  return c > 0.0f && *energy > 0.0 ? static_cast<float>(static_cast<double>(c) * c / *energy) : 0.0f;
}

// Valid only straight after a call for the lag one smaller with the same n, since it updates that
// call's energy instead of summing the window again.
float xCorrCoef_rest_C(double* energy, const float* target, const float* regressor, int n) {
  const float c = K().crossdot(target, regressor, n);
  // The window has moved one sample back, so regressor[0] has just entered it and regressor[n] has
  // just left.
  const double in = regressor[0], out = regressor[n];
  *energy += in * in - out * out;
  return c > 0.0f && *energy > 0.0 ? static_cast<float>(static_cast<double>(c) * c / *energy) : 0.0f;
}

// Linear search by squared distance. array[0] is read unconditionally, so arlength must be at
// least 1; a tie keeps the lower index.
void NearestNeighbor(int* index, const float* array, float value, int arlength) {
  float best = (array[0] - value) * (array[0] - value);
  *index = 0;
  for (int i = 1; i < arlength; ++i) {
    const float d = (array[i] - value) * (array[i] - value);
    if (d < best) {
      best = d;
      *index = i;
    }
  }
}

// Upsampling by 4 of exactly ENH_CORRDIM values with the polyphase filters
// shortened to 5 taps.
void enh_upsample(float* useq1, const float* seq1) {
  constexpr int dim1 = ENH_CORRDIM;
  constexpr int hfl = 2;
  constexpr int filterlength = 2 * hfl + 1;
  const float* polyp[ENH_UPS0];
  // Each table row has 7 taps; the offset of ENH_FL0 - hfl = 1 skips the outer tap, leaving the
  // middle five.
  for (int j = 0; j < ENH_UPS0; ++j) polyp[j] = polyphaserTbl + j * (2 * ENH_FL0 + 1) + ENH_FL0 - hfl;
  float* pu = useq1;
  // Starting at i = 2 centres the filter on seq1[0]. Taps that would reach before the array are
  // dropped, and this loop gives 3 * 4 = 12 values.
  for (int i = hfl; i < filterlength; ++i) {
    for (int j = 0; j < ENH_UPS0; ++j) {
      float s = 0.0f;
      for (int k = 0; k <= i; ++k) s += seq1[i - k] * polyp[j][k];
      *pu++ = s;
    }
  }
  // The last two inputs have too few samples after them, so the leading q taps are dropped. This
  // adds 8 values, for 20 in all.
  for (int q = 1; q <= hfl; ++q) {
    for (int j = 0; j < ENH_UPS0; ++j) {
      float s = 0.0f;
      for (int k = 0; k < filterlength - q; ++k) s += seq1[dim1 - 1 - k] * polyp[j][q + k];
      *pu++ = s;
    }
  }
}

// Builds the seven segments that smath combines, with the untouched current block in the middle.
// It walks outwards one pitch period at a time, first back and then forward, and each step starts
// from the position the previous one settled on. periodl must not exceed ENH_NBLOCKS_TOT, the size
// of plocs2.
void getsseq(float* sseq, const float* idata, int idatal, int centerStartPos, const float* period,
             const float* plocs, int periodl) {
  constexpr int hl = ENH_HL;
  float blockStartPos[2 * hl + 1];
  int lagBlock[2 * hl + 1];
  const int centerEndPos = centerStartPos + ENH_BLOCKL - 1;
  NearestNeighbor(lagBlock + hl, plocs, 0.5f * static_cast<float>(centerStartPos + centerEndPos), periodl);
  blockStartPos[hl] = static_cast<float>(centerStartPos);
  std::memcpy(sseq + ENH_BLOCKL * hl, idata + centerStartPos, sizeof(float) * ENH_BLOCKL);
  for (int q = hl - 1; q >= 0; --q) {
    blockStartPos[q] = blockStartPos[q + 1] - period[lagBlock[q + 1]];
    NearestNeighbor(lagBlock + q, plocs, blockStartPos[q] + ENH_BLOCKL_HALF - period[lagBlock[q + 1]], periodl);
    if (blockStartPos[q] - ENH_OVERHANG >= 0) {
      // refiner overwrites blockStartPos[q] with the position it found, so the next step back
      // starts from the refined value. The estimate is passed separately by value.
      refiner(sseq + q * ENH_BLOCKL, blockStartPos + q, idata, idatal, centerStartPos, blockStartPos[q]);
    } else {
      // A segment too near the buffer's edge becomes silence and adds nothing to the weighted sum
      // in smath.
      std::fill(sseq + q * ENH_BLOCKL, sseq + (q + 1) * ENH_BLOCKL, 0.0f);
    }
  }
  float plocs2[ENH_NBLOCKS_TOT];
  // Going forward, the period wanted is that of the block being stepped into. Moving each block
  // centre back by its own period lets the search compare it directly with the centre of the
  // current segment.
  for (int i = 0; i < periodl; ++i) plocs2[i] = plocs[i] - period[i];
  for (int q = hl + 1; q <= 2 * hl; ++q) {
    NearestNeighbor(lagBlock + q, plocs2, blockStartPos[q - 1] + ENH_BLOCKL_HALF, periodl);
    blockStartPos[q] = blockStartPos[q - 1] + period[lagBlock[q]];
    if (blockStartPos[q] + ENH_BLOCKL + ENH_OVERHANG < idatal) {
      refiner(sseq + ENH_BLOCKL * q, blockStartPos + q, idata, idatal, centerStartPos, blockStartPos[q]);
    } else {
      std::fill(sseq + q * ENH_BLOCKL, sseq + (q + 1) * ENH_BLOCKL, 0.0f);
    }
  }
}

// Replaces the block by the weighted sum of its neighbours, scaled to the block's energy. If that
// differs too much, it mixes sum and block so that the error energy is held to alpha0 of the
// block's, 5% with ENH_ALPHA0.
void smath(float* odata, const float* sseq, float alpha0) {
  constexpr int hl = ENH_HL;
  // The middle weight is 0 because the current block enters only through cur.
  static const float wt[2 * hl + 1] = {0.146447f, 0.5f, 0.853553f, 0.0f, 0.853553f, 0.5f, 0.146447f};
  float surround[ENH_BLOCKL] = {};
  for (int k = 0; k <= 2 * hl; ++k) {
    if (k == hl) continue;
    for (int i = 0; i < ENH_BLOCKL; ++i) surround[i] += sseq[k * ENH_BLOCKL + i] * wt[k];
  }
  const float* cur = sseq + hl * ENH_BLOCKL;
  float w00 = 0.0f, w10 = 0.0f, w11 = 0.0f;
  for (int i = 0; i < ENH_BLOCKL; ++i) {
    w00 += cur[i] * cur[i];
    w11 += surround[i] * surround[i];
    w10 += surround[i] * cur[i];
  }
  // The floor keeps the division below defined when the surrounding segments are silent.
  if (std::fabs(w11) < 1.0f) w11 = 1.0f;
  const float C = std::sqrt(w00 / w11);
  float errs = 0.0f;
  for (int i = 0; i < ENH_BLOCKL; ++i) {
    odata[i] = C * surround[i];
    const float err = cur[i] - odata[i];
    errs += err * err;
  }
  if (errs > alpha0 * w00) {
    if (w00 < 1.0f) w00 = 1.0f;
    const float denom = (w11 * w00 - w10 * w10) / (w00 * w00);
    float A, B;
    // denom falls to zero as the two vectors become proportional, where A would blow up; the block
    // is then passed through unchanged. Otherwise A and B give an error energy of alpha0 * w00 and
    // keep the output energy at w00, as long as the floor on w00 did not act.
    if (denom > 0.0001f) {
      A = std::sqrt((alpha0 - alpha0 * alpha0 / 4.0f) / denom);
      B = 1.0f - alpha0 / 2.0f - A * w10 / w00;
    } else {
      A = 0.0f;
      B = 1.0f;
    }
    for (int i = 0; i < ENH_BLOCKL; ++i) odata[i] = A * surround[i] + B * cur[i];
  }
}

void enhancer(float* odata, const float* idata, int idatal, int centerStartPos, const float* period,
              const float* plocs, int periodl) {
  float sseq[(2 * ENH_HL + 1) * ENH_BLOCKL];
  getsseq(sseq, idata, idatal, centerStartPos, period, plocs, periodl);
  smath(odata, sseq, ENH_ALPHA0);
}

// Best lag lo..hi of target against target-lag (strictly largest measure).
int LagSearch(const float* target, int lo, int hi, int n) {
  double energy = 0.0;
  float maxcc = xCorrCoef_C(&energy, target, target - lo, n);
  int lag = lo;
  for (int ilag = lo + 1; ilag <= hi; ++ilag) {
    const float cc = xCorrCoef_rest_C(&energy, target, target - ilag, n);
    if (cc > maxcc) {
      maxcc = cc;
      lag = ilag;
    }
  }
  return lag;
}

// Correlates the last sRange samples of buffer with those lag earlier. Since cc uses c squared, a
// strong negative correlation scores as well as a positive one, unlike in xCorrCoef_C.
void compCorr(float* cc, float* gc, float* pm, const float* buffer, int lag, int bLen, int sRange) {
  // Shortens the window so that the lagged read stays inside buffer: with bLen 160, lag 120 and
  // sRange 60 it becomes 40. If lag reaches bLen, the loop does not run and all results are 0.
  if (bLen - sRange - lag < 0) sRange = bLen - lag;
  float c = 0.0f, e1 = 0.0f, e2 = 0.0f;
  for (int i = 0; i < sRange; ++i) {
    const float x = buffer[bLen - sRange + i];
    const float y = buffer[bLen - sRange + i - lag];
    c += x * y;
    e1 += y * y;
    e2 += x * x;
  }
  if (e1 > 0.0f) {
    *cc = c * c / e1;
    *gc = std::fabs(c / e1);
    *pm = std::fabs(c) / (std::sqrt(e1) * std::sqrt(e2));
  } else {
    *cc = 0.0f;
    *gc = 0.0f;
    *pm = 0.0f;
  }
}

// Every index within its codebook; a frame that fails is concealed.
bool IndicesValid(const Layout& l, const iLBC_Frame_Params& p) {
  // The extra codebook covers the part of the state that the short state leaves out, so its size
  // depends on that length. The indices must already have been through index_conv_dec.
  const int diff = STATE_LEN - l.state_short_len;
  const int extraSize = cbSize(stMemLTbl[0], diff);
  for (int k = 0; k < CB_NSTAGES; ++k) {
    if (p.extra_cb_index[k] < 0 || p.extra_cb_index[k] >= extraSize) return false;
  }
  for (int s = 0; s < l.nasub; ++s) {
    const int size = cbSize(memLfTbl[s], SUBL);
    for (int k = 0; k < CB_NSTAGES; ++k) {
      const int i = p.cb_index[s * CB_NSTAGES + k];
      if (i < 0 || i >= size) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

// Appends the new residual to the history, estimates its pitch, repairs the join after a concealed
// frame and writes the enhanced blocks. Output lags input by 80 samples in 30 ms mode and 40 in 20
// ms mode, because smoothing needs samples after the block; iLBC_decode shifts its synthesis
// filters to match.
int enhancerInterface(float* out, const float* in, iLBC_Dec_Inst_t* dec) {
  float* enh_buf = dec->enh_buf;
  float* enh_period = dec->enh_period;
  const int blockl = dec->blockl;
  std::memmove(enh_buf, enh_buf + blockl, sizeof(float) * (ENH_BUFL - blockl));
  std::memcpy(enh_buf + ENH_BUFL - blockl, in, sizeof(float) * blockl);
  const bool is30 = dec->mode == 30;
  const int plc_blockl = is30 ? ENH_BLOCKL : 40;
  const int shift = is30 ? 3 : 2;
  std::memmove(enh_period, enh_period + shift, sizeof(float) * (ENH_NBLOCKS_TOT - shift));

  const int inLen = is30 ? 360 : 280;
  float downsampled[180 + 1];
  const float* input = enh_buf + ENH_BUFL - inLen;
  K().DownSample(input, lpFilt_coefsTbl, inLen, input - 6, downsampled);

  const int nblocks = is30 ? 3 : 2;
  const int firstEntry = is30 ? 5 : 6;
  int lag = 10;
  for (int b = 0; b < nblocks; ++b) {
    // The search runs at half rate, so 40 samples here span one 80-sample block. The 60 samples in
    // front leave room for the largest lag, 59. Lags of 10 to 59 are stored doubled, as 20 to 118.
    const float* target = downsampled + 60 + b * ENH_BLOCKL_HALF;
    lag = LagSearch(target, 10, 59, ENH_BLOCKL_HALF);
    enh_period[firstEntry + b] = static_cast<float>(lag * 2);
  }

  // The flag still describes the previous frame here, as iLBC_decode updates it only after
  // synthesis.
  if (dec->prev_enh_pl == 1) {
    const int inlag = static_cast<int>(enh_period[firstEntry]);
    double energy = 0.0;
    lag = inlag - 1;
    float maxcc = xCorrCoef_C(&energy, in, in + lag, plc_blockl);
    for (int ilag = inlag; ilag <= inlag + 1; ++ilag) {
      // The regressor lies ahead of the target and moves forward, so the one-sample energy update
      // does not apply and each lag is computed in full.
      const float cc = xCorrCoef_C(&energy, in, in + ilag, plc_blockl);
      if (cc > maxcc) {
        maxcc = cc;
        lag = ilag;
      }
    }
    enh_period[firstEntry - 1] = static_cast<float>(lag);

    // Predict the old look-ahead backwards from the new frame and blend it in.
    float plc_pred[ENH_BLOCKL];
    float* p1 = plc_pred + plc_blockl - 1;
    const float* inPtr = in + lag - 1;
    const int startN = lag > plc_blockl ? plc_blockl : lag;
    // Fills plc_pred from its end with the first pitch period of the new frame. With lag 50 and an
    // 80-sample block, in[0..49] goes to plc_pred[30..79], and the loop after next fills the other
    // 30 from the end of the old signal.
    for (int s = startN; s > 0; --s) *p1-- = *inPtr--;
    const float* p2 = enh_buf + ENH_BUFL - 1 - blockl;
    for (int s = plc_blockl - 1 - lag; s >= 0; --s) *p1-- = *p2--;
    float e2 = 0.0f, e1 = 0.0f;
    for (int i = 0; i < plc_blockl; ++i) {
      const float o = enh_buf[ENH_BUFL - 1 - blockl - i];
      e2 += o * o;
      e1 += plc_pred[i] * plc_pred[i];
    }
    e1 = std::sqrt(e1 / static_cast<float>(plc_blockl));
    e2 = std::sqrt(e2 / static_cast<float>(plc_blockl));
    // Limits the prediction to twice the RMS of the signal it is blended into. With e1 = 400 and
    // e2 = 100, r is 0.5; over the last 10 samples the factor climbs from 0.5 to 0.95, so the
    // level nearly meets the new frame.
    if (e1 > 2.0f * e2 && e1 > 0.0f) {
      const float r = 2.0f * e2 / e1;
      for (int i = 0; i < plc_blockl - 10; ++i) plc_pred[i] *= r;
      for (int i = plc_blockl - 10; i < plc_blockl; ++i) {
        plc_pred[i] *= static_cast<float>(i - plc_blockl + 10) * (1.0f - r) / 10.0f + r;
      }
    }
    float* o = enh_buf + ENH_BUFL - 1 - blockl;
    for (int i = 0; i < plc_blockl; ++i) {
      // Runs backwards from the join: the sample next to the new frame is almost all prediction (w
      // = 1/81 for an 80-sample block), the farthest almost all old signal (80/81).
      const float w = static_cast<float>(i + 1) / static_cast<float>(plc_blockl + 1);
      *o = *o * w + (1.0f - w) * plc_pred[plc_blockl - 1 - i];
      --o;
    }
  }

  if (is30) {
    for (int b = 0; b < 3; ++b) {
      enhancer(out + b * ENH_BLOCKL, enh_buf, ENH_BUFL, (4 + b) * ENH_BLOCKL, enh_period, enh_plocsTbl,
               ENH_NBLOCKS_TOT);
    }
  } else {
    for (int b = 0; b < 2; ++b) {
      enhancer(out + b * ENH_BLOCKL, enh_buf, ENH_BUFL, (5 + b) * ENH_BLOCKL + 40, enh_period, enh_plocsTbl,
               ENH_NBLOCKS_TOT);
    }
  }
  return lag * 2;
}


// Finds where, near estSegPos, idata best matches the centre block, to a quarter of a sample, and
// writes that segment to seg. For an estimate of 100 it tries starts 97 to 101; a peak at tloc = 8
// is reported as 97 + 2 + 1 = 100.
void refiner(float* seg, float* updStartPos, const float* idata, int idatal, int centerStartPos, float estSegPos) {
  const int rounded = static_cast<int>(estSegPos - 0.5f);
  int searchStart = rounded - ENH_SLOP;
  if (searchStart < 0) searchStart = 0;
  int searchEnd = rounded + ENH_SLOP;
  if (searchEnd + ENH_BLOCKL >= idatal) searchEnd = idatal - ENH_BLOCKL - 1;
  const int corrdim = std::clamp(searchEnd - searchStart + 1, 1, ENH_CORRDIM);
  // A range cut at the buffer's start leaves the last correlation at 0.
  float corrVec[ENH_CORRDIM] = {};
  K().mycorr1(corrVec, idata + searchStart, corrdim + ENH_BLOCKL - 1, idata + centerStartPos, ENH_BLOCKL);
  float corrVecUps[ENH_CORRDIM * ENH_UPS0];
  enh_upsample(corrVecUps, corrVec);
  int tloc = 0;
  float maxv = corrVecUps[0];
  // Only the values belonging to positions really searched are considered, which matters when the
  // range was cut.
  for (int i = 1; i < ENH_UPS0 * corrdim; ++i) {
    if (corrVecUps[i] > maxv) {
      tloc = i;
      maxv = corrVecUps[i];
    }
  }
  *updStartPos = static_cast<float>(searchStart) + static_cast<float>(tloc) / ENH_UPS0 + 1.0f;
  // Rounds the peak up to a whole sample and lets the filter move back by the remainder: tloc = 9
  // gives tloc2 = 3 and fraction = 3, that is 3 - 3/4 = 2.25.
  int tloc2 = tloc / ENH_UPS0;
  if (tloc > tloc2 * ENH_UPS0) ++tloc2;
  const int st = searchStart + tloc2 - ENH_FL0;
  float vect[ENH_VECTL];
  for (int i = 0; i < ENH_VECTL; ++i) {
    const int src = st + i;
    // The filter margin can reach past either end of the buffer; those samples count as zero.
    vect[i] = src >= 0 && src < idatal ? idata[src] : 0.0f;
  }
  const int fraction = tloc2 * ENH_UPS0 - tloc;
  K().mycorr1(seg, vect, ENH_VECTL, polyphaserTbl + (2 * ENH_FL0 + 1) * fraction, 2 * ENH_FL0 + 1);
}

// Returns the frame length in samples, or 0 for a null instance or a mode LayoutFor rejects. The
// state is set so that a loss on the very first frame gives silence: the residual history is zero
// and the stored filters pass their input through.
short initDecode(iLBC_Dec_Inst_t* dec, int mode, int use_enhancer) {
  Layout l;
  if (dec == nullptr || !LayoutFor(mode, l)) return 0;
  CopyLayout(dec, l);
  std::memset(dec->syntMem, 0, sizeof(dec->syntMem));
  std::memcpy(dec->lsfdeqold, lsfmeanTbl, sizeof(dec->lsfdeqold));
  std::memset(dec->old_syntdenum, 0, sizeof(dec->old_syntdenum));
  for (int i = 0; i < NSUB_MAX; ++i) dec->old_syntdenum[i * kOrder1] = 1.0f;
  dec->last_lag = 20;
  dec->prevLag = 120;
  dec->per = 0.0f;
  dec->consPLICount = 0;
  dec->prevPLI = 0;
  dec->prev_enh_pl = 0;
  std::memset(dec->prevLpc, 0, sizeof(dec->prevLpc));
  dec->prevLpc[0] = 1.0f;
  std::memset(dec->prevResidual, 0, sizeof(dec->prevResidual));
  dec->seed = 777;
  std::memset(dec->hpomem, 0, sizeof(dec->hpomem));
  dec->use_enhancer = use_enhancer;
  std::memset(dec->enh_buf, 0, sizeof(dec->enh_buf));
  for (float& p : dec->enh_period) p = 40.0f;
  return static_cast<short>(l.blockl);
}

// Has to run for good frames too: with PLI 0 it copies its input through and records the residual
// and filter that a later loss is built from. With PLI 1 it extends the recorded residual, mixing
// pitch repetition with noise.
void doThePLC(float* PLCresidual, float* PLClpc, int PLI, const float* decresidual, const float* lpc, int inlag,
              iLBC_Dec_Inst_t* dec) {
  const int blockl = dec->blockl;
  int lag = 20;
  float max_per = 0.0f;
  if (PLI == 1) {
    dec->consPLICount += 1;
    // Only the first loss in a row searches, within 3 samples of inlag. Later ones reuse the
    // stored lag and periodicity, since the history by then is itself synthetic.
    if (dec->prevPLI != 1) {
      float maxcc, gain;
      lag = inlag - 3;
      compCorr(&maxcc, &gain, &max_per, dec->prevResidual, lag, blockl, 60);
      for (int i = inlag - 2; i <= inlag + 3; ++i) {
        float cc, gc, per;
        compCorr(&cc, &gc, &per, dec->prevResidual, i, blockl, 60);
        if (cc > maxcc) {
          maxcc = cc;
          lag = i;
          max_per = per;
        }
      }
    } else {
      lag = dec->prevLag;
      max_per = dec->per;
    }
    // The count includes this frame, so the damping starts at the third loss in a row with
    // 160-sample frames (480 > 320) and at the second with 240.
    const float use_gain = dec->consPLICount * blockl > 320 ? 0.9f : 1.0f;
    const float s = std::sqrt(max_per);
    float pitchfact;
    // Strongly periodic signals are repeated, weakly periodic ones become noise, with a linear mix
    // between: s = 0.55 gives half of each.
    if (s > 0.7f) {
      pitchfact = 1.0f;
    } else if (s > 0.4f) {
      pitchfact = (s - 0.4f) / (0.7f - 0.4f);
    } else {
      pitchfact = 0.0f;
    }
    // Short lags are doubled, so 30 becomes 60 and two pitch periods are repeated instead of one.
    const int use_lag = lag < 80 ? 2 * lag : lag;
    float randvec[BLOCKL_MAX];
    float energy = 0.0f;
    for (int i = 0; i < blockl; ++i) {
      dec->seed = (dec->seed * 69069u + 1u) & 0x7FFFFFFFu;
      // Gives 50 to 119, so the noise is drawn from the recent residual, and from randvec's own
      // earlier samples once i passes the offset.
      const int randlag = 50 + static_cast<int>(dec->seed % 70u);
      int pick = i - randlag;
      randvec[i] = pick < 0 ? dec->prevResidual[blockl + pick] : randvec[pick];
      // After a concealed frame the lag can exceed the residual kept; what
      // lies before it counts as silence (such a lag has no correlation, so
      // the noise carries the frame).
      pick = i - use_lag;
      PLCresidual[i] = pick >= 0 ? PLCresidual[pick] : blockl + pick >= 0 ? dec->prevResidual[blockl + pick] : 0.0f;
      float v = use_gain * (pitchfact * PLCresidual[i] + (1.0f - pitchfact) * randvec[i]);
      if (i >= 160) {
        v *= 0.9f;
      } else if (i >= 80) {
        v *= 0.95f;
      }
      // Stored in place, so later samples that repeat this one start from the damped value and the
      // decay builds up from period to period.
      PLCresidual[i] = v;
      energy += v * v;
    }
    // At a low level the mix is dropped for the plain noise vector, which carries none of the
    // gains above.
    if (std::sqrt(energy / static_cast<float>(blockl)) < 30.0f) {
      std::memcpy(PLCresidual, randvec, sizeof(float) * blockl);
    }
    std::memcpy(PLClpc, dec->prevLpc, sizeof(float) * kOrder1);
  } else {
    std::memcpy(PLCresidual, decresidual, sizeof(float) * blockl);
    std::memcpy(PLClpc, lpc, sizeof(float) * kOrder1);
    dec->consPLICount = 0;
  }
  if (PLI) {
    dec->prevLag = lag;
    dec->per = max_per;
  }
  dec->prevPLI = PLI;
  std::memcpy(dec->prevLpc, PLClpc, sizeof(float) * kOrder1);
  std::memcpy(dec->prevResidual, PLCresidual, sizeof(float) * blockl);
}

// The mode argument says whether the frame arrived; the frame length comes from dec->mode. A frame
// that fails validation is handled as a lost one, and the checks come before any decoder state is
// changed.
void iLBC_decode(float* decblock, const unsigned char* bytes, iLBC_Dec_Inst_t* dec, int mode) {
  Layout l;
  if (!LayoutFor(dec->mode, l)) return;
  // Zero-filled because the lag search without the enhancer reads the last 80 of 240 places, which
  // a 20 ms frame does not fill.
  float decresidual[BLOCKL_MAX] = {};
  float syntdenum[NSUB_MAX * kOrder1];
  float PLCresidual[BLOCKL_MAX], PLClpc[kOrder1];
  if (mode > 0 && bytes != nullptr) {
    iLBC_Frame_Params p;
    const int last_bit = iLBC_unpack(bytes, &p, l.mode);
    const int maxStart = l.mode == 20 ? 3 : 5;
    if (last_bit == 1 || p.start < 1 || p.start > maxStart) mode = 0;
    if (mode == 1) {
      index_conv_dec(p.cb_index);
      if (!IndicesValid(l, p)) mode = 0;
    }
    if (mode == 1) {
      float lsfdeq[LPC_FILTERORDER * LPC_N_MAX];
      SimplelsfDEQ(lsfdeq, p.lsf_i, l.lpc_n);
      LSF_check(lsfdeq, LPC_FILTERORDER, l.lpc_n);
      // Needs the previous frame's LSFs, so lsfdeqold may be replaced only afterwards.
      InterpolateFilters(syntdenum, nullptr, lsfdeq, dec->lsfdeqold, l.mode, l.nsub);
      std::memcpy(dec->lsfdeqold, lsfdeq + (l.lpc_n - 1) * LPC_FILTERORDER, sizeof(dec->lsfdeqold));
      DecodeResidual(l, decresidual, p, syntdenum);
      doThePLC(PLCresidual, PLClpc, 0, decresidual, syntdenum + (l.nsub - 1) * kOrder1, dec->last_lag, dec);
      std::memcpy(decresidual, PLCresidual, sizeof(float) * l.blockl);
    }
  } else {
    mode = 0;
  }
  // Tested again rather than joined as an else, since the checks above can clear mode.
  if (mode == 0) {
    static const float zeros[BLOCKL_MAX] = {};
    float one[kOrder1] = {1.0f};
    doThePLC(PLCresidual, PLClpc, 1, zeros, one, dec->last_lag, dec);
    std::memcpy(decresidual, PLCresidual, sizeof(float) * l.blockl);
    for (int i = 0; i < l.nsub; ++i) std::memcpy(syntdenum + i * kOrder1, PLClpc, sizeof(PLClpc));
  }

  float data[BLOCKL_MAX];
  if (dec->use_enhancer == 1) {
    dec->last_lag = enhancerInterface(data, decresidual, dec);
    // The enhanced signal starts 40 or 80 samples before this frame, so its first one or two
    // subframes need the previous frame's last filters. With six subframes, 0 and 1 use old
    // filters 4 and 5, and 2 to 5 use new filters 0 to 3.
    const int delayed = l.mode == 20 ? 1 : 2;
    for (int i = 0; i < delayed; ++i) {
      K().syntFilter(data + i * SUBL, dec->old_syntdenum + (i + l.nsub - delayed) * kOrder1, SUBL, dec->syntMem);
    }
    for (int i = delayed; i < l.nsub; ++i) {
      K().syntFilter(data + i * SUBL, syntdenum + (i - delayed) * kOrder1, SUBL, dec->syntMem);
    }
  } else {
    // The frame's last 80 places of the 240-sample residual (zeros beyond a
    // 20 ms frame) against the lagged residual.
    const float* target = decresidual + BLOCKL_MAX - 80;
    dec->last_lag = LagSearch(target, 20, 119, 80);
    std::memcpy(data, decresidual, sizeof(float) * l.blockl);
    for (int i = 0; i < l.nsub; ++i) {
      K().syntFilter(data + i * SUBL, syntdenum + i * kOrder1, SUBL, dec->syntMem);
    }
  }
  hpOutput(data, l.blockl, decblock, dec->hpomem);
  // Saved only after synthesis, which still needed the previous frame's filters.
  std::memcpy(dec->old_syntdenum, syntdenum, sizeof(float) * l.nsub * kOrder1);
  dec->prev_enh_pl = mode == 0 ? 1 : 0;
}

}  // extern "C"
