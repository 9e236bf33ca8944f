// A scripted stand-in for the codec bundles. Every entry point and object
// operation appends a line to a log and answers what the test scripted
// (0 by default); which entry points exist is chosen per build by the
// bundle's export list.
//   QvxFakeCodecSet(key, value): the answer of "CreateSVCVHDController",
//     "CreateSVCDecoder", "decoder.<position>", "vp.5" ...; "decoder.3.null"
//     answers the decode call that takes the picture out; "option.<id>" is
//     what get-option writes; "info.<field>" fills the output info of that
//     call (kind, status, width, height, strideY, strideUV); "nullobject"
//     makes the Create functions give no object.
//   QvxFakeCodecLog(): the calls so far, one per line.
//   QvxFakeCodecReset(): forgets log and script.
//   QvxFakeEncoderSetOutput(info): what the encoder's encode and pause
//     operations write.
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "platform/base/export.h"

namespace {

// Guards the script, the log and the encoder's output record. It isn't recursive, so Call and
// Value must not be used while it is held. These globals have internal linkage: each loaded bundle
// keeps its own script and log.
std::mutex g_mutex;
std::map<std::string, int32_t> g_script;
std::string g_log;

// The detail goes into the log alone; the answer is looked up by what. A decode of 1200 octets
// logs "decoder.3 1200" but is scripted as "decoder.3".
int32_t Call(const std::string& what, const std::string& detail = "") {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_log += what + detail + "\n";
  auto it = g_script.find(what);
  return it == g_script.end() ? 0 : it->second;
}

// Reads the script without logging. The fallback serves absent keys only: a scripted 0 comes back
// as 0.
int32_t Value(const std::string& key, int32_t fallback = 0) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_script.find(key);
  return it == g_script.end() ? fallback : it->second;
}

// Independent of the return code, so a test can script a Create call that reports success and
// still gives no object.
bool NullObject() { return Value("nullobject") != 0; }

// Dumps octets in memory order, two digits each; on a little-endian machine an int32 of 1 reads
// 01000000.
std::string Hex(const void* p, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<const unsigned char*>(p)[i]);
    out += b;
  }
  return out;
}

class FakeVHD : public ICadexVhdController {
 public:
  // Whatever the id, a non-null value is read as a whole SvcDecodeParam, so it must point to at
  // least that many octets.
  int32_t Control(int32_t id, void* value) override {
    return Call("vhd.0", " " + std::to_string(id) + " " + (value ? Hex(value, sizeof(SvcDecodeParam)) : "null"));
  }
};

// The one controller this bundle hands out. It is static, hence never deleted, and its address is
// what the decoder's option 12 is compared with.
FakeVHD g_vhd;

class FakeDecoder final : public ICadexDecoder {
 public:
  int32_t Initialize(SvcDecodeParam* param, int32_t) override {
    return Call("decoder.0", " " + (param ? Hex(param, sizeof *param) : std::string("null")));
  }
  int32_t Uninitialize() override { return Call("decoder.1"); }
  int32_t Placeholder2() override { return Call("decoder.2"); }
  int32_t DecodeFrame(const unsigned char* src, int32_t length, unsigned char** planes,
                      SvcDecodeOutputInfo* info) override {
    // Decoding takes two calls. With a source, only the length is logged and planes and info stay
    // untouched; with a null source the scripted picture is delivered, and planes and info must be
    // valid.
    if (src != nullptr) return Call("decoder.3", " " + std::to_string(length));
    const int32_t rv = Call("decoder.3.null", " null");
    info->uiBufferKind = static_cast<uint32_t>(Value("info.kind"));
    info->uiStatus = static_cast<uint32_t>(Value("info.status"));
    info->uiWidth = static_cast<uint32_t>(Value("info.width"));
    info->uiHeight = static_cast<uint32_t>(Value("info.height"));
    // Unscripted strides mean tightly packed planes: a width of 640 gives 640 and 320. Script
    // larger ones to test padded rows.
    info->uiStrideY = static_cast<uint32_t>(Value("info.strideY", static_cast<int32_t>(info->uiWidth)));
    info->uiStrideUV = static_cast<uint32_t>(Value("info.strideUV", static_cast<int32_t>(info->uiWidth / 2)));
    const size_t rows = info->uiHeight;
    // Luma 0x10 with chroma 0x80 is black. The extra chroma row covers odd heights: 481 rows need
    // 241, which is 481 / 2 + 1. The picture is written whatever rv says.
    y_.assign(info->uiStrideY * rows, 0x10);
    u_.assign(info->uiStrideUV * (rows / 2 + 1), 0x80);
    v_.assign(info->uiStrideUV * (rows / 2 + 1), 0x80);
    planes[0] = y_.data();
    planes[1] = u_.data();
    planes[2] = v_.data();
    return rv;
  }
  int32_t DecodeFrameToBuffer(const unsigned char*, int32_t length, unsigned char*, int32_t, int32_t*, int32_t*,
                              int32_t*, int32_t*) override {
    return Call("decoder.4", " " + std::to_string(length));
  }
  int32_t SetOption(int32_t id, void* value) override {
    std::string what = " " + std::to_string(id);
    // Option 12 carries an object, not a number. The inner cast yields the same interface pointer
    // that CreateSVCVHDController gave out, so the addresses can be compared. Other options are
    // read as an int32.
    if (id == 12) {
      what += value == static_cast<void*>(static_cast<ICadexVhdController*>(&g_vhd)) ? " vhd" : " other";
    } else if (value != nullptr) {
      what += " " + std::to_string(*static_cast<int32_t*>(value));
    }
    return Call("decoder.5", what);
  }
  int32_t GetOption(int32_t id, void* value) override {
    // The scripted value, or 0, is written even when the scripted result is an error.
    const int32_t rv = Call("decoder.6", " " + std::to_string(id));
    *static_cast<int32_t*>(value) = Value("option." + std::to_string(id));
    return rv;
  }

 private:
  // Storage behind the planes handed out; it stays valid until the next null-source decode or the
  // decoder's destruction.
  std::vector<unsigned char> y_, u_, v_;
};

class FakeVp final : public ICadexVp {
 public:
  int32_t Placeholder0() override { return Call("vp.0"); }
  int32_t Placeholder1() override { return Call("vp.1"); }
  int32_t Placeholder2() override { return Call("vp.2"); }
  int32_t Placeholder3() override { return Call("vp.3"); }
  int32_t Placeholder4() override { return Call("vp.4"); }
  // Logs the destination as the caller laid it out: colour code, size,
  // strides and the planes' offsets from the first.
  int32_t Process(int32_t method, VpPictureDesc* src, VpPictureDesc* dst) override {
    // Nothing is converted: the call records the layout and leaves the pixels of dst as they were.
    std::string what = " " + std::to_string(method) + " src " + std::to_string(src->iColorFormat) + " " +
                       std::to_string(src->iWidth) + "x" + std::to_string(src->iHeight) + " dst " +
                       std::to_string(static_cast<uint32_t>(dst->iColorFormat)) + " " + std::to_string(dst->iWidth) +
                       "x" + std::to_string(dst->iHeight);
    for (int i = 0; i < 3; ++i) what += " " + std::to_string(dst->iStride[i]);
    // Offsets instead of addresses keep the log the same from run to run. A contiguous 640x480
    // 4:2:0 picture gives +307200 +384000.
    for (int i = 1; i < 3; ++i) what += " +" + std::to_string(dst->pPlane[i] - dst->pPlane[0]);
    return Call("vp.5", what);
  }
};

// The encoder: initialise and option 2 log the whole parameter record in
// hex; encode and pause copy the output record a test set with
// QvxFakeEncoderSetOutput ("encoder.3" scripts the frame type, 3 unless
// set; "encoder.6" the pause result).
FrameBSInfo g_encoderOutput{};

class FakeEncoder final : public ICadexEncoder {
 public:
  int32_t Initialize(SVCEncodingParam* param, int32_t reserved) override {
    return Call("encoder.0", " " + std::to_string(reserved) + " " +
                                 (param ? Hex(param, sizeof *param) : std::string("null")));
  }
  int32_t Placeholder1() override { return Call("encoder.1"); }
  int32_t Uninitialize() override { return Call("encoder.2"); }
  // Logs the first four octets of the picture, enough to tell which one came, so it must not be
  // null. The result is read through Value because Call would answer 0 for an unscripted key, not
  // the default of 3.
  int32_t EncodeFrame(const unsigned char* picture, FrameBSInfo* info) override {
    Call("encoder.3", " " + Hex(picture, 4));
    Output(info);
    return Value("encoder.3", 3);
  }
  int32_t Placeholder4() override { return Call("encoder.4"); }
  int32_t Placeholder5() override { return Call("encoder.5"); }
  // Unlike EncodeFrame this returns Call's answer, so it is 0 unless scripted.
  int32_t PauseFrame(const unsigned char* picture, FrameBSInfo* info) override {
    const int32_t rv = Call("encoder.6", " " + Hex(picture, 4));
    Output(info);
    return rv;
  }
  int32_t ForceIntraFrame(int32_t enable) override { return Call("encoder.7", " " + std::to_string(enable)); }
  int32_t SetOption(int32_t id, void* value) override {
    return Call("encoder.8", " " + std::to_string(id) +
                                 (id == 2 && value ? " " + Hex(value, sizeof(SVCEncodingParam)) : std::string()));
  }

 private:
  // Takes the lock itself, so it may run only after Call has released it.
  static void Output(FrameBSInfo* info) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (info != nullptr) *info = g_encoderOutput;
  }
};

}  // namespace

extern "C" {

// Null puts back the zeroed record.
QVX_EXPORT void QvxFakeEncoderSetOutput(const FrameBSInfo* info) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_encoderOutput = info != nullptr ? *info : FrameBSInfo{};
}

// With a null out the call is logged and no object is made. The pointer passes through void* as
// the interface type, and DestroySVCEncoder must undo the casts in the same order.
QVX_EXPORT int32_t CreateSVCEncoder(void** out) {
  const int32_t rv = Call("CreateSVCEncoder");
  if (out != nullptr) *out = NullObject() ? nullptr : static_cast<ICadexEncoder*>(new FakeEncoder());
  return rv;
}

QVX_EXPORT int32_t DestroySVCEncoder(void* encoder) {
  // Null is accepted, as delete ignores it, and the call is still logged.
  delete static_cast<FakeEncoder*>(static_cast<ICadexEncoder*>(encoder));
  return Call("DestroySVCEncoder");
}

QVX_EXPORT void QvxFakeCodecSet(const char* key, int32_t value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script[key] = value;
}

QVX_EXPORT const char* QvxFakeCodecLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The text is copied so that later calls can't change it under the reader. The pointer holds
  // until the next QvxFakeCodecLog.
  static std::string copy;
  copy = g_log;
  return copy.c_str();
}

// Objects already created live on; they simply answer with the defaults from here on.
QVX_EXPORT void QvxFakeCodecReset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script.clear();
  g_log.clear();
  g_encoderOutput = FrameBSInfo{};
}

QVX_EXPORT int32_t CreateSVCVHDController(void** out, int32_t reserved) {
  const int32_t rv = Call("CreateSVCVHDController", " " + std::to_string(reserved));
  if (out != nullptr) *out = NullObject() ? nullptr : static_cast<ICadexVhdController*>(&g_vhd);
  return rv;
}

// Only logged, since the controller is static; a pointer obtained earlier still works afterwards.
QVX_EXPORT int32_t DestroySVCVHDController() { return Call("DestroySVCVHDController"); }

QVX_EXPORT int32_t CreateSVCDecoder(void** out) {
  const int32_t rv = Call("CreateSVCDecoder");
  if (out != nullptr) *out = NullObject() ? nullptr : static_cast<ICadexDecoder*>(new FakeDecoder());
  return rv;
}

QVX_EXPORT int32_t DestroySVCDecoder(void* decoder) {
  delete static_cast<FakeDecoder*>(static_cast<ICadexDecoder*>(decoder));
  return Call("DestroySVCDecoder");
}

// The version is logged, not checked, so a test verifies it from the log.
QVX_EXPORT int32_t CreateVpInterface(void** out, int32_t version) {
  const int32_t rv = Call("CreateVpInterface", " " + std::to_string(version));
  if (out != nullptr) *out = NullObject() ? nullptr : static_cast<ICadexVp*>(new FakeVp());
  return rv;
}

QVX_EXPORT int32_t DestroyVpInterface(void* vp, int32_t version) {
  delete static_cast<FakeVp*>(static_cast<ICadexVp*>(vp));
  return Call("DestroyVpInterface", " " + std::to_string(version));
}

}  // extern "C"
