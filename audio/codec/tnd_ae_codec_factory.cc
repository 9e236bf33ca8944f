/*
 * Creates and destroys the codecs behind a C-style interface and lists the supported ones from a
 * fixed table. The per-codec functions share two small helpers that turn null pointers and failed
 * allocation into result codes. CreateTndAECodecInstance checks a caller's record against the
 * table and then picks one of those functions by payload type. A caller normally fills that record
 * with EnumerateTndAECodec, and releases the codec through a destroy function when done.
 */
#include "audio/codec/tnd_ae_codec_factory.h"

#include <new>

#include "audio/codec/tnd_ae_codec_g711.h"
#include "audio/codec/tnd_ae_codec_ilbc.h"
#include "audio/codec/tnd_ae_codec_isac.h"
#include "audio/codec/tnd_ae_codec_opus.h"
#include "audio/codec/tnd_ae_codec_trace.h"

// The last number of each row equals its position. Keep it so when adding or moving rows:
// CreateTndAECodecInstance uses the caller's codecIndex to find the row whose name must match.
const tagTndAECodecInst g_SupportedCodec[MAX_SUPPORTED_CODEC_NUM] = {
    {0, "TNDAE_G711_ULAW", 8000, 160, 1, 64000, 0},
    {8, "TNDAE_G711_ALAW", 8000, 160, 1, 64000, 1},
    {102, "TNDAE_iLBC", 8000, 240, 1, 133000, 2},
    {101, "TNDAE_OPUS", 48000, 960, 1, 25000, 3},
    {103, "WebRTC_ISAC_WB", 16000, 480, 1, 32000, 4},
    {104, "WebRTC_ISAC_SWB", 32000, 960, 1, 56000, 5},
    {13, "WebRTC_CNG_RFC3389", 8000, 240, 1, 32000, 6},
    {98, "WebRTC_CNG_16K", 16000, 480, 1, 32000, 7},
    {99, "WebRTC_CNG_32K", 32000, 960, 1, 56000, 8},
    {127, "WebRTC_Redundancy", 8000, 0, 1, 0, 9},
};

namespace {

// Writes the caller's pointer only on success, so a refusal leaves it as it was. The nothrow form
// reports a lack of memory as a null pointer, which becomes TNDAE_CODEC_REFUSED. The caller owns
// the new object.
template <typename Codec, typename... Args>
int CreateCodec(ITndAeCodec** out, Args... args) {
  if (out == nullptr) return TNDAE_CODEC_REFUSED;
  ITndAeCodec* codec = new (std::nothrow) Codec(args...);
  if (codec == nullptr) return TNDAE_CODEC_REFUSED;
  *out = codec;
  return TNDAE_CODEC_OK;
}

// Deleting through the interface reaches the right class because ITndAeCodec has a virtual
// destructor. Null is refused here, while DestroyTndAECodecInstance accepts it.
int DestroyCodec(ITndAeCodec* codec) {
  if (codec == nullptr) return TNDAE_CODEC_REFUSED;
  delete codec;
  return TNDAE_CODEC_OK;
}

}  // namespace

extern "C" {

int CreateG711Codec(ITndAeCodec** ppCodec, bool bUlaw) {
  return CreateCodec<CTndAeCodecG711>(ppCodec, bUlaw ? TNDAE_G711_ULAW : TNDAE_G711_ALAW);
}

int DestroyG711Codec(ITndAeCodec* pCodec) { return DestroyCodec(pCodec); }

int CreateiLBCodec(ITndAeCodec** ppCodec) {
  // Comes before the codec is constructed, and runs even if ppCodec then turns out to be null.
  InitIlbcOnce();
  return CreateCodec<CTndAeCodeciLBC>(ppCodec);
}

int DestroyiLBCCodec(ITndAeCodec* pCodec) { return DestroyCodec(pCodec); }

int CreateOpusCodec(ITndAeCodec** ppCodec) { return CreateCodec<CTndAeCodecOpus>(ppCodec); }

int DestroyOpusCodec(ITndAeCodec* pCodec) { return DestroyCodec(pCodec); }

int CreateISACCodec(ITndAeCodec** ppCodec, bool bSuperWideband) {
  return CreateCodec<CTndAeCodeciSAC>(ppCodec, bSuperWideband ? ISAC_SUPER_WIDEBAND : ISAC_WIDEBAND);
}

int DestroyISACCodec(ITndAeCodec* pCodec) { return DestroyCodec(pCodec); }

// A codec is created only if the index is in range, the name equals that of the table row and the
// payload type has a case below. For example, codecIndex 3 with "TNDAE_OPUS" and pltype 101 gives
// an Opus codec.
int CreateTndAECodecInstance(ITndAeCodec** ppAudioCodec, const tagTndAECodecInst& codec) {
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, "CreateTndAECodecInstance, channels:" << codec.channels
                                                 << ", plfreq:" << codec.plfreq << ", pacsize:" << codec.pacsize
                                                 << ", pltype:" << codec.pltype << ", rate:" << codec.rate);
  // As unsigned, a negative index becomes huge, so one comparison rejects both ends of the range.
  const unsigned int index = static_cast<unsigned int>(codec.codecIndex);
  if (index >= static_cast<unsigned int>(MAX_SUPPORTED_CODEC_NUM)) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, "CreateTndAECodecInstance, codecIndex:" << codec.codecIndex
                                                    << " out of range");
    return TNDAE_CODEC_REFUSED;
  }
  const bool sameName = codec.plname == g_SupportedCodec[index].plname;
  if (sameName) {
    switch (codec.pltype) {
      case 0: return CreateG711Codec(ppAudioCodec, true);
      case 8: return CreateG711Codec(ppAudioCodec, false);
      case 101: return CreateOpusCodec(ppAudioCodec);
      case 102:
        // At 8000 Hz these are the 20 ms and 30 ms frames that iLBC defines; no codec is created
        // for other sizes.
        if (codec.pacsize == 160 || codec.pacsize == 240) return CreateiLBCodec(ppAudioCodec);
        break;
      case 103: return CreateISACCodec(ppAudioCodec, false);
      case 104: return CreateISACCodec(ppAudioCodec, true);
      default: break;
    }
  }
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, "CreateTndAECodecInstance, end");
  return TNDAE_CODEC_OK;
}

int DestroyTndAECodecInstance(ITndAeCodec* pAudioCodec) {
  // Deleting null does nothing, so null also returns TNDAE_CODEC_OK.
  delete pAudioCodec;
  return TNDAE_CODEC_OK;
}

int TndAEGetSupportedCodecNum(int* pNum) {
  if (pNum != nullptr) *pNum = MAX_SUPPORTED_CODEC_NUM;
  return TNDAE_CODEC_OK;
}

// Callers can count up from 0 until the result is TNDAE_CODEC_NOT_SUPPORTED, or get the limit from
// TndAEGetSupportedCodecNum first.
int EnumerateTndAECodec(tagTndAECodecInst* pCodec, unsigned int ulIndex) {
  if (pCodec == nullptr) return TNDAE_CODEC_NOT_SUPPORTED;
  if (ulIndex >= static_cast<unsigned int>(MAX_SUPPORTED_CODEC_NUM)) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, "EnumerateTndAECodec, ulIndex:" << ulIndex
                                                    << ", MAX_SUPPORTED_CODEC_NUM:" << MAX_SUPPORTED_CODEC_NUM);
    // No table row has payload type -1, so the record cannot be taken for a real codec even if the
    // result is ignored.
    pCodec->pltype = -1;
    pCodec->plfreq = 0;
    pCodec->pacsize = 0;
    pCodec->channels = 0;
    pCodec->rate = 0;
    pCodec->plname.clear();
    return TNDAE_CODEC_NOT_SUPPORTED;
  }
  const tagTndAECodecInst& row = g_SupportedCodec[ulIndex];
  pCodec->pltype = row.pltype;
  pCodec->plfreq = row.plfreq;
  pCodec->pacsize = row.pacsize;
  pCodec->channels = row.channels;
  pCodec->rate = row.rate;
  pCodec->plname = row.plname;
  // Has to travel with the name, since CreateTndAECodecInstance compares the two; a record filled
  // here passes that check unchanged.
  pCodec->codecIndex = row.codecIndex;
  return TNDAE_CODEC_OK;
}

}  // extern "C"
