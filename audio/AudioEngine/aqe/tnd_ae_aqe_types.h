// Numbers shared by the quality pipeline's modules: parameter and
// information types, module kinds and places, block durations and the
// pipeline's result codes.
#pragma once

#include <cstdint>

#include "audio/AudioEngine/common/tnd_ae_types.h"  // TNDAE_SUCCESS

// Settings, addressed by number for every module.
enum ParaType : int32_t {
  STATUS = 0,          // one byte: 1 on, 0 off
  PLACE = 1,           // PlaceType
  SAMPLERATE = 2,      // working rate in Hz
  LEVEL = 3,
  SUBLEVEL = 4,
  INTERVALTIME = 5,    // block length in ms
  MIC_IN_SAMPRATE = 6, // 6 to 9: the pipeline's own, stored by no parameter object
  NET_IN_SAMPRATE = 7,
  SPK_OUT_SAMPRATE = 8,
  NET_OUT_SAMPRATE = 9,
  CAPTURE_DELAY = 10,
  PLAYBACK_DELAY = 11,
};

// Measured values; 0 and 1 belong to no parameter class.
enum InfoType : int32_t {
  INFO_SNR = 2,
  INFO_NOISE_LEVEL = 3,
  INFO_AUDIO_LEVEL = 4,
  INFO_VAD_FIG = 5,
  INFO_ZERO_FIG = 6,
  INFO_SATURATE_FIG = 7,
  INFO_BUFFER_LEN = 8,
  INFO_ANA_AGC_REV_VAL = 9,
  INFO_INPUT_LEVEL = 10,
  INFO_OUTPUT_LEVEL = 11,
  INFO_CUR_GAIN = 12,
  INFO_SRC_NOISE_LEV = 13,
  INFO_RES_NOISE_LEV = 14,
  INFO_SRC_ECHO_LEV = 15,
  INFO_RES_ECHO_LEV = 16,
};

// A sample rate in Hz; the value is the rate itself.
enum TNDAE_SAMPLE_RATE : int32_t {};

enum ModuleType : int32_t {
  SA_MODULE = 0,
  NR_MODULE = 1,
  AEC_MODULE = 2,
  DAGC_MODULE = 3,
  AAGC_MODULE = 4,
  BUFFER_MODULE = 5,
  PREPARE_AEC_MODULE = 6,
  AQE_MODULE = 7,
};

// POST: playback side (far end to the speaker); PRE: capture side.
enum PlaceType : int32_t {
  POST_PROC_BEFORE_AEC = 0,
  POST_PROC_AFTER_AEC = 1,
  PRE_PROC_BEFORE_AEC = 2,
  PRE_PROC_AFTER_AEC = 3,
  BEFORE_AEC = 4,
  IN_AEC = 5,
  IN_AQE = 6,
};

// Owned by the pipeline, shared by the analog gain decision and the echo
// canceller: micVolume is the microphone volume on the 0..65535 scale.
struct ModuleInfoShared {
  int32_t reserved;  // 8; read by no module
  int32_t micVolume;
};

// Block durations in ms: 10, 20 and 30 are valid.
constexpr int AQE_LOW_INTERVAL_TIMER = 10;
constexpr int AQE_MAX_INTERVAL_TIMER = 30;

constexpr bool AqeIsValidInterval(int ms) {
  return ms % AQE_LOW_INTERVAL_TIMER == 0 && ms >= AQE_LOW_INTERVAL_TIMER && ms <= AQE_MAX_INTERVAL_TIMER;
}

// Results of the pipeline and its modules.
constexpr int TNDAE_AQE_ERR_FAILED = 20001;         // refused, state conflict, failed
constexpr int TNDAE_AQE_ERR_NULL_POINTER = 20002;   // after an assertion report
constexpr int TNDAE_AQE_ERR_INTERVAL = 20003;       // block duration not 10, 20 or 30 ms
constexpr int TNDAE_AQE_ERR_NOT_FLOAT = 20004;      // block not in float samples
constexpr int TNDAE_AQE_ERR_NO_PAIR = 20020;        // stopped, no buffers, or no complete pair
constexpr int TNDAE_AQE_ERR_RESAMPLE_EX = 20044;    // no destination, or the conversion failed
constexpr int TNDAE_AQE_ERR_RESAMPLE = 20045;       // too little input or room, rate 0, short conversion
constexpr int TNDAE_AQE_ERR_PROCESS_DATA = 20046;   // fewer unread bytes than the duration needs
constexpr int TNDAE_AQE_ERR_NO_COLLECTOR = 20010;   // no information collector, or a thread without a queue
constexpr int TNDAE_AQE_ERR_NO_MAIN_THREAD = 20026; // the thread manager knows no main thread
constexpr int TNDAE_AQE_ERR_AEC_PROCESS = 20055;    // rates differ, too little data or room, the canceller refused
constexpr int TNDAE_AQE_ERR_CREATE_THREAD = 10003;  // a module's thread could not be made
