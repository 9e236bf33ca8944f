// Narrow-band speech codec core: 8000 samples a second, 20 ms frames of 38
// bytes or 30 ms frames of 50 bytes. Plain functions over caller-owned state
// records; samples are floats on the 16-bit scale. initILBC() must have run
// in the process before the first frame is coded.
#pragma once

#include <cstdint>

#include "audio/codec/ilbc/ilbc_tables.h"
#include "platform/base/export.h"

inline constexpr int LPC_FILTERORDER = 10;
inline constexpr int SUBL = 40;
inline constexpr int STATE_LEN = 80;
inline constexpr int CB_NSTAGES = 3;
inline constexpr int CB_MEML = 147;
inline constexpr int LPC_LOOKBACK = 60;
inline constexpr int BLOCKL_MAX = 240;
inline constexpr int NSUB_MAX = 6;
inline constexpr int NASUB_MAX = 4;
inline constexpr int LPC_N_MAX = 2;
inline constexpr int STATE_SHORT_LEN_MAX = 58;
inline constexpr int ENH_BUFL = 640;
inline constexpr int ENH_NBLOCKS_TOT = 8;
inline constexpr int NO_OF_BYTES_20MS = 38;
inline constexpr int NO_OF_BYTES_30MS = 50;

extern "C" {

struct iLBC_Enc_Inst_t {
  int32_t secondSectionSearch;
  int32_t mode;
  int32_t blockl;
  int32_t nsub;
  int32_t nasub;
  int32_t no_of_bytes;
  int32_t no_of_words;
  int32_t lpc_n;
  int32_t state_short_len;
  const int* ULP_inst;
  float anaMem[LPC_FILTERORDER];
  float lsfold[LPC_FILTERORDER];
  float lsfdeqold[LPC_FILTERORDER];
  float lpc_buffer[LPC_LOOKBACK + BLOCKL_MAX];
  float hpimem[4];
};

struct iLBC_Dec_Inst_t {
  int32_t mode;
  int32_t blockl;
  int32_t nsub;
  int32_t nasub;
  int32_t no_of_bytes;
  int32_t no_of_words;
  int32_t lpc_n;
  int32_t state_short_len;
  const int* ULP_inst;
  float syntMem[LPC_FILTERORDER];
  float lsfdeqold[LPC_FILTERORDER];
  int32_t last_lag;
  int32_t prevLag;
  int32_t consPLICount;
  int32_t prevPLI;
  int32_t prev_enh_pl;
  float prevLpc[LPC_FILTERORDER + 1];
  float prevResidual[BLOCKL_MAX];
  float per;
  uint32_t seed;
  float old_syntdenum[(LPC_FILTERORDER + 1) * NSUB_MAX];
  float hpomem[4];
  int32_t use_enhancer;
  float enh_buf[ENH_BUFL];
  float enh_period[ENH_NBLOCKS_TOT];
};

// Every parameter of one frame as the bitstream carries it (the codebook
// indices in their converted form: index_conv_enc applied).
struct iLBC_Frame_Params {
  int lsf_i[3 * LPC_N_MAX];
  int start;
  int state_first;
  int idxForMax;
  int idxVec[STATE_SHORT_LEN_MAX];
  int extra_cb_index[CB_NSTAGES];
  int extra_gain_index[CB_NSTAGES];
  int cb_index[CB_NSTAGES * NASUB_MAX];
  int gain_index[CB_NSTAGES * NASUB_MAX];
};

// Fills the derived tables; safe to call any number of times, from any
// thread (the work is done once).
QVX_EXPORT void initILBC(void);
QVX_EXPORT void uniniILBC(void);

// Set a record up for mode 20 or 30. Any other mode is refused with 0 and
// leaves the record untouched; otherwise no_of_bytes / blockl.
QVX_EXPORT short initEncode(iLBC_Enc_Inst_t* enc, int mode);
QVX_EXPORT short initDecode(iLBC_Dec_Inst_t* dec, int mode, int use_enhancer);

// blockl samples in, no_of_bytes bytes out.
QVX_EXPORT void iLBC_encode(unsigned char* bytes, const float* block, iLBC_Enc_Inst_t* enc);
// mode 1 decodes no_of_bytes bytes; mode 0 conceals a missing frame (bytes
// is not read). Writes blockl samples.
QVX_EXPORT void iLBC_decode(float* decblock, const unsigned char* bytes, iLBC_Dec_Inst_t* dec, int mode);

// Bitstream: the three ULP-class passes and the empty-frame bit (written 0).
QVX_EXPORT void iLBC_pack(unsigned char* bytes, const iLBC_Frame_Params* p, int mode);
// Returns the empty-frame bit.
QVX_EXPORT int iLBC_unpack(const unsigned char* bytes, iLBC_Frame_Params* p, int mode);
QVX_EXPORT void index_conv_enc(int* cb_index);
QVX_EXPORT void index_conv_dec(int* cb_index);
// Reads `bits` bits MSB first at bit *pos of **bitstream and advances both.
QVX_EXPORT void unpack(const unsigned char** bitstream, int* index, int bitno, int* pos);

// Analysis and LSF functions shared by encoder and decoder.
QVX_EXPORT void hpInput(const float* in, int len, float* out, float* mem);
QVX_EXPORT void hpOutput(const float* in, int len, float* out, float* mem);
QVX_EXPORT void levdurb(float* a, float* k, const float* r, int order);
QVX_EXPORT void autocorr_opt(float* r, const float* x, int n);
// 1 on success; 0 when the Newton search met a non-finite value, a zero
// derivative or ran out of steps (freq is then unspecified).
QVX_EXPORT int a2lsf(float* freq, const float* a);
QVX_EXPORT void lsf2a(float* a, float* freq);
QVX_EXPORT float tandor_cos(float x);
QVX_EXPORT float tandor_arcos(float x);
QVX_EXPORT int LSF_check(float* lsf, int dim, int count);
QVX_EXPORT void SimpleAnalysis(float* lsf, const float* data, iLBC_Enc_Inst_t* enc);
QVX_EXPORT void SimplelsfQ(float* lsfdeq, int* index, const float* lsf, int lpc_n);
QVX_EXPORT void SimplelsfDEQ(float* lsfdeq, const int* index, int lpc_n);
QVX_EXPORT void sort_sq(float* xq, int* index, float x, const float* cb, int cb_size);
// The same nearest-level search over an ascending codebook: a plain scan
// (opt1) and a halving search (opt2). The codec does not call them.
QVX_EXPORT void sort_sq_opt1(float* xq, int* index, float x, const float* cb, int cb_size);
QVX_EXPORT void sort_sq_opt2(float* xq, int* index, float x, const float* cb, int cb_size);
// FIR filter of order LPC_FILTERORDER: out[n] = sum coef[k] * in[n - k];
// the LPC_FILTERORDER places before in are input history. Not called.
QVX_EXPORT void AllZeroFilter(const float* in, const float* coef, int len, float* out);
QVX_EXPORT float gainquant(float in, float maxIn, int cblen, int* index);
QVX_EXPORT float gaindequant(int index, float maxIn, int cblen);
// Codebook size (plain, augmented and filtered sections) for a vector of
// cbveclen samples over lMem samples of memory.
QVX_EXPORT int cbSize(int lMem, int cbveclen);
QVX_EXPORT void doThePLC(float* PLCresidual, float* PLClpc, int PLI, const float* decresidual, const float* lpc,
                         int inlag, iLBC_Dec_Inst_t* dec);
// Enhancer: appends the new residual in to the history, writes the enhanced
// (delayed) residual to out and returns the lag concealment starts from.
QVX_EXPORT int enhancerInterface(float* out, const float* in, iLBC_Dec_Inst_t* dec);
// Enhancer: the 80-sample segment of idata nearest in shape to the block at
// centerStartPos, searched around estSegPos; *updStartPos its refined start.
QVX_EXPORT void refiner(float* seg, float* updStartPos, const float* idata, int idatal, int centerStartPos,
                        float estSegPos);
QVX_EXPORT int FrameClassify(const iLBC_Enc_Inst_t* enc, const float* residual);

}  // extern "C"
