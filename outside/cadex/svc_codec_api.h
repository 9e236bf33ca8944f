// What the video engine and the codec bundles "cadexdec.bundle",
// "cadexvp.bundle" and "cadexenc.bundle" agree on: the C entry points each
// bundle exports, the records passed to them, and the objects they make.
//
// The objects are driven through their tables of virtual operations, so the
// order of the virtuals below is the contract: a placeholder keeps every
// unused slot. There is no virtual destructor: the Destroy entry points free
// the objects. Records that hold no pointer keep 32-bit little-endian words;
// the picture descriptor carries native pointers (it only crosses between
// our own components).
#pragma once

#include <cstddef>
#include <cstdint>

// Given to the decoder's initialise operation and to the VHD controller.
#pragma pack(push, 1)
struct SvcDecodeParam {
  uint32_t uiFileName;         // always 0: no file name
  int32_t iOutputColorFormat;  // codec colour code of the output
  uint32_t uiReserved0;        // 0
  uint8_t uiMarker;            // 0xFF
  uint8_t uiOne;               // 1
  int32_t iCaller;             // 8 from the video engine, 0 from the video plug-in
  int32_t iBitStreamKind;      // 0, 1 or 2
};
#pragma pack(pop)
static_assert(sizeof(SvcDecodeParam) == 22, "the decoder reads 22 packed bytes");

// Filled by the decode operation.
struct SvcDecodeOutputInfo {
  uint32_t uiBufferKind;  // 0 memory planes, 1 shared handle
  uint32_t uiStatus;      // 1: a picture is ready
  uint32_t uiReserved2;
  uint32_t uiWidth;
  uint32_t uiHeight;
  uint32_t uiReserved5;
  uint32_t uiStrideY;    // luma row stride in bytes
  uint32_t uiStrideUV;   // chroma row stride in bytes
};
static_assert(sizeof(SvcDecodeOutputInfo) == 32, "eight 32-bit words");

// One side of a processing call. Single-plane layouts repeat the same
// pointer and stride three times.
struct VpPictureDesc {
  unsigned char* pPlane[3];
  int32_t iConstant8;  // always 8
  int32_t iStride[3];  // bytes
  int32_t iTop;        // 0
  int32_t iLeft;       // 0
  int32_t iWidth;      // pixels
  int32_t iHeight;     // pixels
  int32_t iColorFormat;
  int32_t iReserved;   // 0
};

// Given to the decoder bundle's option 12 and created by it.
class ICadexVhdController {
 public:
  // Called with (17, decode parameters) once per decoder initialisation.
  virtual int32_t Control(int32_t id, void* value) = 0;
};

class ICadexDecoder {
 public:
  virtual int32_t Initialize(SvcDecodeParam* param, int32_t reserved) = 0;  // 0 success
  virtual int32_t Uninitialize() = 0;
  virtual int32_t Placeholder2() = 0;
  // Once with the access unit, once more with null and 0 to collect the
  // picture. 0 success, else a set of bits (0x10 key frame lost).
  virtual int32_t DecodeFrame(const unsigned char* src, int32_t length, unsigned char** planes,
                              SvcDecodeOutputInfo* info) = 0;
  // capacity: in, the destination's size; out, the bytes written. A picture
  // is present when width and height are both above 0.
  virtual int32_t DecodeFrameToBuffer(const unsigned char* src, int32_t length, unsigned char* dst,
                                      int32_t reserved, int32_t* capacity, int32_t* width,
                                      int32_t* height, int32_t* unused) = 0;
  // id 12 takes the VHD controller itself as the value.
  virtual int32_t SetOption(int32_t id, void* value) = 0;
  virtual int32_t GetOption(int32_t id, void* value) = 0;
};

class ICadexVp {
 public:
  virtual int32_t Placeholder0() = 0;
  virtual int32_t Placeholder1() = 0;
  virtual int32_t Placeholder2() = 0;
  virtual int32_t Placeholder3() = 0;
  virtual int32_t Placeholder4() = 0;
  // method 1: colour-space conversion. 0 success, else a failure code.
  virtual int32_t Process(int32_t method, VpPictureDesc* src, VpPictureDesc* dst) = 0;
};

// One spatial layer of the encoder's parameter record (172 packed bytes).
#pragma pack(push, 1)
struct SVCSpatialLayerParam {
  int32_t iWidth;
  int32_t iHeight;
  float fFrameRate;
  int32_t iBitRate;     // bits per second
  int32_t iReserved16;
  int32_t iSliceMode;   // 0 one slice, 1 several
  uint8_t uReserved24[140];
  int32_t iSliceCount;  // written only for several slices
  int32_t iReserved168;
};

// The encoder's parameter record: 747 packed little-endian bytes, up to
// four spatial layers, lowest first.
struct SVCEncodingParam {
  int32_t iPicWidth;
  int32_t iPicHeight;
  int32_t iReserved8;
  int32_t bit_rate;     // sum of the layers' bit rates
  int32_t t_layer_num;  // 1 to 3
  int32_t spatial_num;  // 1 to 4
  int32_t iReserved24;
  float frame_rate;
  int32_t iColorFormat;
  int32_t iIntraPeriod;
  uint8_t uReserved40;
  uint8_t uFlag41;
  uint8_t uFlag42;
  uint8_t denoise;
  uint8_t background_detection;
  uint8_t adaptive_quant;
  uint8_t uCrop;
  uint8_t rc_mode;
  uint8_t padding;
  uint8_t uReserved49;
  uint8_t enable_long_term_reference;
  int32_t ltr_mark_period;
  int32_t iReserved55;
  SVCSpatialLayerParam sSpatialLayers[4];
};
static_assert(sizeof(SVCSpatialLayerParam) == 172, "a layer record is 172 packed bytes");
static_assert(sizeof(SVCEncodingParam) == 747, "the encoder reads 747 packed bytes");

// One coded layer of an encoded picture: its NAL units back to back, each
// beginning with a start code. The native pointer makes the record larger
// than 525 bytes on 64-bit hosts.
struct FrameBSLayerInfo {
  uint32_t uiReserved0;
  uint8_t uiLayerKind;  // 1: a layer that carries picture data
  int32_t iNalCount;
  int32_t iNalLengthInByte[128];
  unsigned char* pBsBuf;
};

// The encoder's output for one picture: up to 128 layers.
struct FrameBSInfo {
  uint32_t uiReserved0;
  uint8_t uiReserved4;
  int32_t iLayerNum;
  FrameBSLayerInfo sLayerInfo[128];
};
#pragma pack(pop)
static_assert(offsetof(FrameBSLayerInfo, pBsBuf) == 521, "the layer's bytes follow 128 NAL lengths");
static_assert(offsetof(FrameBSInfo, sLayerInfo) == 9, "layer records start at byte 9");

class ICadexEncoder {
 public:
  virtual int32_t Initialize(SVCEncodingParam* param, int32_t reserved) = 0;  // 0 success
  virtual int32_t Placeholder1() = 0;
  virtual int32_t Uninitialize() = 0;
  // The frame type: 0 failure, 4 skipped, else layers are present.
  virtual int32_t EncodeFrame(const unsigned char* picture, FrameBSInfo* info) = 0;
  virtual int32_t Placeholder4() = 0;
  virtual int32_t Placeholder5() = 0;
  virtual int32_t PauseFrame(const unsigned char* picture, FrameBSInfo* info) = 0;  // 0 success
  virtual int32_t ForceIntraFrame(int32_t enable) = 0;
  // id 2: reconfigure with an SVCEncodingParam pointer.
  virtual int32_t SetOption(int32_t id, void* value) = 0;
};

// The version the processing object is asked for and freed with.
constexpr int32_t kVpInterfaceVersion = 0x8101;

// The bundles' C entry points, as looked up by name.
extern "C" {
typedef int32_t (*PFN_CreateSVCDecoder)(void** out);
typedef int32_t (*PFN_DestroySVCDecoder)(void* decoder);
typedef int32_t (*PFN_CreateSVCVHDController)(void** out, int32_t reserved);
typedef int32_t (*PFN_DestroySVCVHDController)();
typedef int32_t (*PFN_CreateVpInterface)(void** out, int32_t version);
typedef int32_t (*PFN_DestroyVpInterface)(void* vp, int32_t version);
typedef int32_t (*PFN_CreateSVCEncoder)(void** out);
typedef int32_t (*PFN_DestroySVCEncoder)(void* encoder);
}
