// Doubles for the video source channel's tests: an encoder that records
// what it is asked and replays scripted access units, an encode controller
// that answers set values, a picture, and sinks that record.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "video/SvcClientEngine/vlx_encode_controller.h"
#include "video/SvcClientEngine/vlx_video_source_channel.h"
#include "video/common/vlx_result.h"

namespace vlx_source_test {

using Bytes = std::vector<unsigned char>;

// One encoded layer: its NAL units in Annex B form, back to back.
struct Layer {
  // Each unit carries its own start code, since Emit joins the units without adding anything.
  std::vector<Bytes> units;
  // Passed on with the layer; set it to false for a layer that is followed by another of the same
  // picture.
  bool frameEnd = true;
};

// Stands in for the encoder without encoding. EncodeFrame notes each picture and can be held up
// inside the call, and output appears when a test calls Emit, directly or from onEncode. The
// remaining setters accept their input and ignore it.
class FakeEncoder : public IVlxEncoder, public CYwUnknown {
 public:
  // Both bases declare the reference-counting calls, so each is forwarded to the implementation in
  // CYwUnknown.
  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override { return CYwUnknown::QueryInterface(iid, out); }

  int32_t Init(tagVlxEncodeParam*, IVlxEncoderSink* s) override {
    ++inits;
    // A plain pointer without a reference: the sink must outlive its use here.
    sink = s;
    return 0;
  }
  int32_t EncodeFrame(video_frame_struct_& format, unsigned char* data, int len) override {
    {
      std::unique_lock<std::mutex> lock(mu);
      // The picture is recorded before the wait, so WaitFor can return while this call is still
      // held.
      stamps.push_back(format.time_stamp);
      firstOctets.push_back(len > 0 ? data[0] : 0);
      cv.notify_all();
      cv.wait(lock, [&] { return !hold; });
    }
    // Runs after the lock is released, so the hook may call Emit, Stamps or Hold without
    // deadlocking on mu.
    if (onEncode) onEncode(format);
    return 0;
  }
  int32_t GetPauseFrame(video_frame_struct_&, unsigned char*, int, unsigned char**, unsigned int&) override {
    return 0;
  }
  int32_t EncodeKeyFrame() override { return ++keyFrames, 0; }
  // Counts the call even when setParamResult scripts a failure.
  int32_t SetEncodeParam(tagVlxEncodeParam*) override { return ++paramSets, setParamResult; }
  int32_t SetVideoFormat(video_frame_struct_*) override { return 0; }
  int32_t SetEncodeSink(IVlxEncoderSink* s) override {
    sink = s;
    return 0;
  }
  int32_t SetP2Pmode(bool) override { return 0; }
  bool GetP2Pmode() override { return false; }
  int32_t SetLTRRecoverRequest(void*) override { return 0; }
  int32_t SetLTRMarkingFeedback(void*) override { return 0; }
  int32_t SetSpecialType(long) override { return 0; }
  int32_t GetCodecType() override { return 1; }
  int32_t SetBandwidth(int) override { return 0; }
  int32_t EnableCrop(bool) override { return 0; }
  int32_t SetInitCaptureFrameRate(float) override { return 0; }

  // Hands the layers to the sink as the real encoder does.
  void Emit(unsigned long timeStamp, const std::vector<Layer>& layers) {
    // Makes one sink call per layer. Units of 5 and 9 octets become one buffer of 14 with lengths
    // {5, 9}, from which the receiver finds the boundaries. The buffer lives just for the call,
    // and sink must be set beforehand.
    for (const Layer& layer : layers) {
      Bytes joined;
      std::vector<int> lengths;
      for (const Bytes& u : layer.units) {
        joined.insert(joined.end(), u.begin(), u.end());
        lengths.push_back(static_cast<int>(u.size()));
      }
      sink->OnFrameEncoded(timeStamp, joined.data(), lengths.data(), static_cast<int>(lengths.size()), layer.frameEnd);
    }
  }

  std::vector<uint32_t> Stamps() {
    std::lock_guard<std::mutex> lock(mu);
    return stamps;
  }
  std::vector<unsigned char> FirstOctets() {
    std::lock_guard<std::mutex> lock(mu);
    return firstOctets;
  }
  // While held, EncodeFrame blocks with no time limit, so a test has to call Hold(false) before it
  // joins the encoding thread.
  void Hold(bool on) {
    std::lock_guard<std::mutex> lock(mu);
    hold = on;
    cv.notify_all();
  }
  // Waits until n pictures have reached the encoder.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mu);
    // Gives up after 10 seconds and returns false. Pictures that arrived earlier count towards n.
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return stamps.size() >= n; });
  }

  IVlxEncoderSink* sink = nullptr;
  std::atomic<int> inits{0};
  std::atomic<int> keyFrames{0};
  std::atomic<int> paramSets{0};
  int32_t setParamResult = 0;
  // Read without the lock, so set it before pictures start to arrive.
  std::function<void(video_frame_struct_&)> onEncode;

 private:
  std::mutex mu;
  // Shared by held EncodeFrame calls and by WaitFor, which wait for different conditions; this is
  // why notify_all is used.
  std::condition_variable cv;
  std::vector<uint32_t> stamps;
  std::vector<unsigned char> firstOctets;
  bool hold = false;
};

// Answers the channel's questions from public fields that a test sets, and records what the
// channel reports. Both controller interfaces are served by one object, so they share these fields
// and one reference count.
class FakeController : public IVlxEncodeController, public IVlxEncodeControllerForEngine, public CYwUnknown {
 public:
  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override { return CYwUnknown::QueryInterface(iid, out); }

  int32_t SetCaptureCameraCapability(int, VlxCameraCapability*, VlxCameraPerformanceType) override { return 0; }
  int32_t GetCaptureCapability(int, VlxCameraCapability*, VlxCameraPerformanceType, VlxCameraCapability*) override {
    return 0;
  }
  int32_t SetSubscription(int, video_subscription_struct_*) override { return 0; }
  int32_t SetMeetingVideoQuality(VlxMeetingVideoQualityType) override { return 0; }
  int32_t SetP2Pmode(bool) override { return 0; }
  int32_t SetProbingBandwidth(int) override { return 0; }
  int32_t SetStaticPerformanceProfile(VlxPerformanceProfileType) override { return 0; }
  int32_t SetPerformanceStatus(int) override { return 0; }
  int32_t SetEncodeControllerSink(IVlxEncodeControllerSink*) override { return 0; }
  int32_t UpdateUpLinkStat(tagUpLinkNetStat*, int) override { return 0; }
  int32_t EnablePeriodicIntraCoding(unsigned long) override { return 0; }
  int32_t SetHDVideoFlag(long) override { return 0; }
  int32_t SetSVSSourceID(unsigned long) override { return 0; }
  int32_t UpdateFilterInfo(long, tagVlxFilterInfo*) override { return 0; }

  // Appends to two lists under one lock, so entry i of redundancies and of paddings belong to the
  // same call. The last argument is not recorded.
  int32_t SetFecRedunancy(float r, bool padding, bool) override {
    std::lock_guard<std::mutex> lock(mu);
    redundancies.push_back(r);
    paddings.push_back(padding);
    return 0;
  }
  int32_t SetPaddingStat(tagPaddingStat*) override { return 0; }
  int32_t SetSourceBitrate(long bps) override { return sourceBitrate = bps, 0; }
  int32_t SetEncodeUpdateParamSink(IVlxEncodeUpdateParamSink* s) override { return updateSink = s, 0; }
  int32_t SetSourceInfo(tagVideoSourceInfo*) override { return 0; }
  int32_t IsReachMaxMode(bool& reached) override { return reached = reachedMax, 0; }
  int32_t IsReachMinMode(bool& reached) override { return reached = reachedMin, 0; }
  int32_t GetEncodeConfiguration(tagVlxEncodeParam* param) override {
    // Failed requests are counted too, and on failure the caller's param is left as it was.
    ++configurationAsks;
    if (configurationResult == 0) *param = configuration;
    return configurationResult;
  }
  int32_t GetMinMaxLevelBitrate(unsigned long& minBps, unsigned long& maxBps) override {
    minBps = levelMin;
    maxBps = levelMax;
    return 0;
  }
  // Keeps the type and the FEC flag at matching indexes; time, length and priority are discarded.
  int32_t UpdateStat(unsigned long, VlxFilterType type, int, unsigned char, bool isFec) override {
    std::lock_guard<std::mutex> lock(mu);
    stats.push_back(type);
    fec.push_back(isFec);
    return 0;
  }
  int32_t SetActualCaptureSize(video_frame_struct_&) override { return ++captureSizes, 0; }
  int32_t GetEncodedSptatial(unsigned char& mask, void*) override { return mask = encodedMask, 0; }

  // Guards the four vectors below. The scripted answers that are neither atomic nor guarded should
  // be set before another thread can ask for them.
  std::mutex mu;
  std::vector<float> redundancies;
  std::vector<bool> paddings;
  std::vector<VlxFilterType> stats;
  std::vector<bool> fec;
  std::atomic<long> sourceBitrate{0};
  std::atomic<IVlxEncodeUpdateParamSink*> updateSink{nullptr};
  bool reachedMax = true;
  bool reachedMin = false;
  std::atomic<int> configurationAsks{0};
  int32_t configurationResult = 0;
  tagVlxEncodeParam configuration{};
  // The default level range is 100,000 to 400,000 bit/s, returned unchanged by
  // GetMinMaxLevelBitrate.
  unsigned long levelMin = 100000;
  unsigned long levelMax = 400000;
  std::atomic<int> captureSizes{0};
  unsigned char encodedMask = 1;
};

// A picture with a reference count of its own; starts at 1.
class FakeSample : public IVlxVideoSample {
 public:
  // Fills all 64 octets with one value, so FakeEncoder's record of first octets and time stamps
  // shows which picture reached it.
  FakeSample(unsigned char first, uint32_t timeStamp) : data_(64, first) {
    format_ = {VlxI420, 8, 4, 15.0f, timeStamp};
  }
  int32_t AddRef() override { return ++refs; }
  // Reaching zero does not delete the object. A sample can therefore live on the stack, and a test
  // can read refs afterwards to see whether the references balance.
  int32_t Release() override { return --refs; }
  // Refuses any interface and leaves the output pointer untouched.
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t GetSize(size_t* size) override { return *size = data_.size(), 0; }
  int32_t GetPointer(unsigned char** buffer) override { return *buffer = data_.data(), 0; }
  int32_t GetDataPointer(unsigned char** data) override { return *data = data_.data(), 0; }
  int32_t GetDataLength(size_t* length) override { return *length = data_.size(), 0; }
  int32_t GetVideoFormat(video_frame_struct_* format) override { return *format = format_, 0; }
  // The data pointer and length are fixed: both setters report success and change nothing.
  // SetVideoFormat does take effect.
  int32_t SetDataPointer(unsigned char*) override { return 0; }
  int32_t SetDataLength(size_t) override { return 0; }
  int32_t SetVideoFormat(const video_frame_struct_* format) override { return format_ = *format, 0; }

  std::atomic<int32_t> refs{1};

 private:
  std::vector<unsigned char> data_;
  video_frame_struct_ format_;
};

// Collects the channel's notifications. The lists are filled under mu because calls may come from
// a thread other than the test's.
class RecordingNotify : public IVlxVideoSourceChannelNotifySink {
 public:
  struct Stat {
    int kind;
    uintptr_t value;
  };
  int OnSourceKeyFrameLost(unsigned long) override { return ++keyFrameLost, 0; }
  int OnSourceStatistic(unsigned long, int kind, uintptr_t value) override {
    std::lock_guard<std::mutex> lock(mu);
    stats.push_back({kind, value});
    return 0;
  }
  int OnSendBitrate(unsigned long kbps) override {
    std::lock_guard<std::mutex> lock(mu);
    bitrates.push_back(kbps);
    return 0;
  }
  int OnRequiredBandwidth(unsigned long minimum, unsigned long maximum) override {
    std::lock_guard<std::mutex> lock(mu);
    required.push_back({minimum, maximum});
    return 0;
  }
  // Returns copies of the statistics of one kind, in order of arrival, so the caller can inspect
  // them without holding the lock.
  std::vector<Stat> Kinds(int kind) {
    std::lock_guard<std::mutex> lock(mu);
    std::vector<Stat> out;
    for (const Stat& s : stats)
      if (s.kind == kind) out.push_back(s);
    return out;
  }
  size_t Bitrates() {
    std::lock_guard<std::mutex> lock(mu);
    return bitrates.size();
  }

  std::atomic<int> keyFrameLost{0};
  std::mutex mu;
  std::vector<Stat> stats;
  std::vector<unsigned long> bitrates;
  // Pairs of minimum and maximum, one for each OnRequiredBandwidth call.
  std::vector<std::pair<unsigned long, unsigned long>> required;
};

// Keeps a copy of each packet handed to the network side. types and packets grow together under
// the lock, so the same index refers to the same packet.
class RecordingTransport : public IVlxTransportSink {
 public:
  int SendRtpPacket(int type, unsigned char* data, int len) override {
    std::lock_guard<std::mutex> lock(mu);
    types.push_back(type);
    packets.emplace_back(data, data + len);
    // Called with mu still held, which keeps forwarded packets in recorded order. The hook must
    // not call Count or send through this same transport, because the mutex is not recursive.
    if (forward) forward(data, len);
    return 0;
  }
  int SendRtcpPacket(unsigned char* data, int len, bool) override {
    std::lock_guard<std::mutex> lock(mu);
    rtcp.emplace_back(data, data + len);
    return 0;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mu);
    return packets.size();
  }
  std::mutex mu;
  std::vector<int> types;
  std::vector<Bytes> packets;
  std::vector<Bytes> rtcp;
  // Optional: when empty, packets are just recorded. Set it before sending begins.
  std::function<void(unsigned char*, int)> forward;
};

}  // namespace vlx_source_test
