// The supported-codec table and the plain functions the audio engine calls
// to enumerate it and to create and destroy codec objects.
#pragma once

#include <string>

#include "audio/codec/tnd_ae_codec.h"

inline constexpr int MAX_SUPPORTED_CODEC_NUM = 10;

struct QVX_EXPORT tagTndAECodecInst {
  int pltype = 0;
  std::string plname;
  int plfreq = 0;
  int pacsize = 0;
  int channels = 0;
  int rate = 0;
  int codecIndex = 0;
};

// The ten rows, built when the library loads; read-only afterwards.
QVX_EXPORT extern const tagTndAECodecInst g_SupportedCodec[MAX_SUPPORTED_CODEC_NUM];

extern "C" {
QVX_EXPORT int CreateTndAECodecInstance(ITndAeCodec** ppAudioCodec, const tagTndAECodecInst& codec);
QVX_EXPORT int DestroyTndAECodecInstance(ITndAeCodec* pAudioCodec);
QVX_EXPORT int TndAEGetSupportedCodecNum(int* pNum);
QVX_EXPORT int EnumerateTndAECodec(tagTndAECodecInst* pCodec, unsigned int ulIndex);

QVX_EXPORT int CreateG711Codec(ITndAeCodec** ppCodec, bool bUlaw);
QVX_EXPORT int DestroyG711Codec(ITndAeCodec* pCodec);
QVX_EXPORT int CreateiLBCodec(ITndAeCodec** ppCodec);
QVX_EXPORT int DestroyiLBCCodec(ITndAeCodec* pCodec);
QVX_EXPORT int CreateOpusCodec(ITndAeCodec** ppCodec);
QVX_EXPORT int DestroyOpusCodec(ITndAeCodec* pCodec);
QVX_EXPORT int CreateISACCodec(ITndAeCodec** ppCodec, bool bSuperWideband);
QVX_EXPORT int DestroyISACCodec(ITndAeCodec* pCodec);
}
