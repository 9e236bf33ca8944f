// Result codes and the small value types of the audio engine's interfaces.
// Enumerations whose values no caller here names carry no enumerators; the
// values are those the owning component gives.
#pragma once

#include <cstdint>

constexpr int TNDAE_SUCCESS = 0;

// 0 while the device runs, 1 while it does not.
using CAPTUREPLAYBACKSTATUS = int32_t;

// Sample type of a media block's property record: the sample width in bits.
enum TNDAE_DATA_TYPE : int32_t { AE_SHORT_16_TYPE = 16, AE_FLOAT_32_TYPE = 32 };

enum TND_NSLevel : int32_t { TNDAE_NS_NONE = 0, TNDAE_NS_HIGH = 3 };
enum TND_AGCMode : int32_t {};             // 1 digital, 2 analog
enum TND_ECmode : int32_t {};              // the echo canceller's modes
enum TndAeTraceLevel : int32_t {};         // ignored by the engine
enum TNDAE_QosType : int32_t {};           // 1 sender network status, 1000 ignored
enum TNDAE_QoE_CTL_CMD : int32_t {};       // 0 report period, 1 reset, 2 start, 3 stop
enum TNDAE_QoE_state : int32_t {};         // 0 reset, 1 started, 2 stopped
enum TNDAE_ProcessingTypes : int32_t {};   // 0 playback channel, 1 mixer, 2 microphone, 3 record channel
enum TNDAE_QoE_FLOW_CHANNEL_CTL : int32_t {};  // 0 created, 1 deleted, 2 stopped

// Defined by the components that own them.
struct tagTndAECodecInst;
struct TNDAE_QoEParams;
class ITndAeTransport;
class ITndAe_Encryptor;
class ITndQoESink;
class ITNDDeviceEnumerator;
class CTndAePerform;
class CTndAeMediaBlock;
