/*
 * Runs the video engine's send side on a clock moved by hand and records what it lets out. The
 * constructor takes over the process clock, the manual pacer tick and the module image path, then
 * builds the engine and its source channel. Send steps time up to the picture's moment and hands
 * the picture in; while PaceUntil steps, the pacer delivers packets to Transport, which stores
 * them with the current now_ms_. The destructor gives the process-wide settings back.
 */
#include "tools/qvxcams/camera_sender.h"

#include <dlfcn.h>

#include <chrono>

#include "platform/base/process_clock.h"
#include "tools/qvxcams/camera_scene.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_send_controller.h"
#include "video/SvcClientEngine/vlx_video_source_channel.h"
#include "video/common/vlx_module.h"
#include "video/rtp/vlx_rtp_util.h"

namespace qvxcams {

namespace {
constexpr std::chrono::milliseconds kClockStart{10000};
// Bounds how finely leaving times are recorded: pacing from 0 to 66 stops at 5, 10 and so on to
// 65, then at 66.
constexpr uint32_t kPaceStepMs = 5;
// No receiver reports to a recording: the FEC is set for a fixed 5 % loss.
constexpr int kLossPerThousand = 50;
// The RTP sequence starts come from this seed, not the time: the packets
// are the same bytes on every run.
constexpr unsigned int kSequenceSeed = 20270104;
}  // namespace

class CameraSender::Transport : public IVlxTransportSink {
 public:
  explicit Transport(CameraSender& sender) : sender_(sender) {}
  int SendRtpPacket(int, unsigned char* data, int len) override {
    // The bytes are copied, and the time is that of the pacing step under way, so packets let out
    // in one step share it.
    sender_.sent_.push_back({sender_.now_ms_, std::vector<uint8_t>(data, data + len)});
    return len;
  }
  // Reported as sent but not recorded: the recording takes only RTP.
  int SendRtcpPacket(unsigned char*, int len, bool) override { return len; }

 private:
  CameraSender& sender_;
};

CameraSender::CameraSender(const std::string& app_dir, uint32_t ssrc, const std::vector<CameraLayer>& layers)
    : transport_(std::make_unique<Transport>(*this)), layers_(layers) {
  // This and each early return below leave ok_ false, and Send and ForceKeyFrame then refuse.
  if (layers_.empty() || layers_.size() > 4) return;
  clock_.Set(kClockStart);
  // Installed before the engine exists, so what it reads from the process clock is the sender's
  // time from the start.
  platform::SetProcessClock(&clock_);
  // The engine's sessions are those of the shared RTP library, whose own
  // copy of the seeding is found by name; this one seeds the copy linked in.
  using Seed = void (*)(unsigned int);
  if (auto shared = reinterpret_cast<Seed>(dlsym(RTLD_DEFAULT, "vlx_rtp_seed_random"))) shared(kSequenceSeed);
  // Both copies are seeded before the channel is created, since sequence starts drawn earlier
  // would differ between runs.
  vlx_rtp_seed_random(kSequenceSeed);
  CMmVlxSendController::SetManualTickForTesting(true);
  const std::string image = app_dir + "/libvlxclientorvik.so";
  vlx_set_module_image_for_testing(image.c_str());
  if (VlxCreateEngine(&engine_) != 0 || engine_ == nullptr) return;
  IVlxVideoSourceChannel* out = nullptr;
  if (engine_->CreateVideoSourceChannel(ssrc, VlxVideoCodecType(1), transport_.get(), &out) != 0 || out == nullptr)
    return;
  source_ = static_cast<CVlxVideoSourceChannel*>(out);
  // The pictures' own times are the packets' time stamps.
  source_->SetFlag(CVlxVideoSourceChannel::kFlagKeepTimeStamps);
  tagVlxEncodeParam param{};
  param.nCodecType = 1;
  param.eCaptureVideoType = VlxI420;
  param.svc.nModeNum = int32_t(layers_.size());
  // The network limits below are multiples of all layers' bit rates together, so they grow with
  // the layers.
  uint32_t total = 0;
  for (size_t i = 0; i < layers_.size(); ++i) {
    param.svc.nWidth[i] = layers_[i].width;
    param.svc.nHeight[i] = layers_[i].height;
    param.svc.fFrameRate[i] = float(kCameraFps);
    param.svc.nBitRate[i] = layers_[i].bitrate;
    param.svc.nLayerFlag[i] = 1;
    total += uint32_t(layers_[i].bitrate);
  }
  if (source_->SetEncodeParam(&param) != 0 || source_->Encoder() == nullptr) return;
  StNetworkSetting udp = {total * 16, total / 4, total * 8, 2};
  if (source_->SetNetworkOption(udp) != 0) return;
  source_->SetFecLevel(kLossPerThousand, true);
  // Set last, once every step before it has succeeded.
  ok_ = source_->StartSend() == 0;
}

CameraSender::~CameraSender() {
  // Released first, while the transport and the clock it was given are still alive; members are
  // destroyed only after this body.
  if (engine_ != nullptr) engine_->Release();
  CMmVlxSendController::SetManualTickForTesting(false);
  vlx_set_module_image_for_testing(nullptr);
  platform::SetProcessClock(nullptr);
}

void CameraSender::PaceUntil(uint32_t ms) {
  if (source_ == nullptr) return;
  auto* pacer = static_cast<CMmVlxSendController*>(source_->SendControl());
  // Time only moves forward: an ms already reached does nothing.
  while (now_ms_ < ms) {
    // Time and clock move before DeliveryData, because Transport stamps packets with now_ms_
    // during that call.
    now_ms_ = std::min(ms, now_ms_ + kPaceStepMs);
    clock_.Set(kClockStart + std::chrono::milliseconds(now_ms_));
    if (pacer != nullptr) pacer->DeliveryData();
  }
}

bool CameraSender::ForceKeyFrame() { return ok_ && source_ != nullptr && source_->ForceKeyFrame() == 0; }

bool CameraSender::Send(std::vector<uint8_t>& i420, uint32_t ms) {
  if (!ok_) return false;
  // Lets earlier pictures' packets leave at their own times before this one joins the queue.
  PaceUntil(ms);
  const CameraLayer& top = layers_.back();
  // The stamp is the play time: with StampFrom(66), the picture at 133 ms arrives with ms 67 and
  // is stamped 133.
  video_frame_struct_ format{VlxI420, uint32_t(top.width), uint32_t(top.height), float(kCameraFps),
                             stamp_from_ms_ + ms};
  return source_->InputMediaFrame(format, i420.data(), unsigned(i420.size())) == 0;
}

}  // namespace qvxcams
