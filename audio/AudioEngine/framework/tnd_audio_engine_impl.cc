/*
 * Wires capture, mixing, playback and the processing pipeline (m_pAQE) together and routes the
 * host's calls to them. Init builds the parts and ends by discarding channels made earlier, so
 * channels are created after it; Terminate and a failed Init both go through TearDown. Captured
 * sound runs from the capture engine through the pipeline to the single record channel. Incoming
 * packets enter playback channels, which the mixer pulls through GetSource and hands to the
 * pipeline. GetSource reads the channels under m_ChannelLock, and error reports go out under
 * m_ReportLock.
 */
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#include "audio/AudioEngine/aqe/tnd_ae_aqe.h"
#include "audio/AudioEngine/capture/tnd_ae_audio_capture.h"
#include "audio/AudioEngine/capture/tnd_ae_record_channel.h"
#include "audio/AudioEngine/common/i_tnd_ae_qos_sink.h"
#include "audio/AudioEngine/common/i_tnd_audio_engine_sink.h"
#include "audio/AudioEngine/common/i_tnd_device_enumerator.h"
#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"
#include "audio/AudioEngine/framework/tnd_ae_voice_mixer.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback.h"
#include "audio/AudioEngine/playback/tnd_ae_playback_channel.h"
#include "audio/AudioEngine/qoe/tnd_qoe_monitor.h"
#include "audio/AudioEngine/qoe/tnd_qoe_types.h"
#include "outside/util/cm_mutex_guard_t.h"
#include "outside/util/wall_clock_policy.h"

namespace {
constexpr const char* kSource = "AudioEngine/src/framework/TndAudioEngineImpl";
constexpr const char* kVersion = "1.1.0";
constexpr int kKindRecord = 1;
constexpr int kKindPlayback = 2;
constexpr int kQoECreated = 0;
constexpr int kQoEDeleted = 1;
constexpr int kQoEStopped = 2;

// Step 0 matches no step that InitSteps checks, so nothing is forced until FailInitStepForTesting
// sets another number.
std::atomic<int> g_failStep{0};
std::atomic<int> g_failCode{0};

using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;

// Describes 16-bit mono, where one sample is one 2-byte block: 16000 Hz gives 32000 bytes a
// second.
TNDWAVEFORMAT MonoFormat(uint32_t rate) {
  TNDWAVEFORMAT f{};
  f.dwSize = 20;
  f.nChannels = 1;
  f.nSamplesPerSec = rate;
  f.nAvgBytesPerSec = rate * 2;
  f.nBlockAlign = 2;
  f.wBitsPerSample = 16;
  return f;
}

// Converts the monitor to its snoop base, so that the reference counting below goes through
// TndAeMediaSnoop.
TndAeMediaSnoop* Snoop(TndQoEMonitorProcess* qoe) { return qoe; }

// Volume controls are owned: Destroy stops their notifications, then they go.
void FreeVolumeControl(ITNDVolumeControl*& control) {
  if (!control) return;
  control->Destroy();
  delete control;
  control = nullptr;
}

// Releases the snoop reference a channel holds; true when it held one.
template <class Channel>
bool DropSnoop(Channel* channel) {
  TndAeMediaSnoop* snoop = channel->GetMediaSnoop();
  if (!snoop) return false;
  // The channel forgets the pointer before the reference goes, since this Release may be the last
  // one and free the monitor.
  channel->SetMediaSnoop(nullptr, 0);
  snoop->Release();
  return true;
}
}  // namespace

// The setting is process-wide and stays in force for later Init calls until it is changed. The
// code is stored before the step, so an Init that sees the new step also sees its code.
void CTndAudioEngineImpl::FailInitStepForTesting(int step, int code) {
  g_failCode = code;
  g_failStep = step;
}

// Only the formats and the device enumerator exist after construction: 16 kHz towards the network,
// 48 kHz towards the devices. The processing parts wait for Init, but devices can already be
// listed.
CTndAudioEngineImpl::CTndAudioEngineImpl() {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::CTndAudioEngineImpl, version = " << kVersion << " this="
                                                                          << static_cast<void*>(this));
  m_NetworkFormat = MonoFormat(16000);
  m_CaptureDeviceFormat = MonoFormat(48000);
  m_PlaybackDeviceFormat = MonoFormat(48000);
  CreateDeviceEnumerator(&m_pDeviceEnum);
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::CTndAudioEngineImpl, end "
                   << " this=" << static_cast<void*>(this));
}

CTndAudioEngineImpl::~CTndAudioEngineImpl() {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::CTndAudioEngineImpl, ~CTndAudioEngineImpl begin!m_pAQE:"
                   << static_cast<void*>(m_pAQE) << ", m_pCaptureEng:" << static_cast<void*>(m_pCaptureEng)
                   << ",m_pPlaybackEng :" << static_cast<void*>(m_pPlaybackEng)
                   << ", m_pDeviceEnum:" << static_cast<void*>(m_pDeviceEnum)
                   << ", m_pMicVolumeCtrl:" << static_cast<void*>(m_pMicVolumeCtrl)
                   << ", m_pSpeakerVolumeCtrl:" << static_cast<void*>(m_pSpeakerVolumeCtrl)
                   << ", m_pVoiceMixer:" << static_cast<void*>(m_pVoiceMixer)
                   << ", m_pQosSink:" << static_cast<void*>(m_pQosSink)
                   << ", m_pAESink:" << static_cast<void*>(m_pAESink) << " this=" << static_cast<void*>(this));
  {
    // The sinks are cleared first, under the lock that SetErrorMessage and SetQosInfo hold while
    // calling them. A callback in progress on another thread is waited for, and the teardown below
    // can no longer reach the host.
    Guard g(m_ReportLock);
    m_pQosSink = nullptr;
    m_pAESink = nullptr;
  }
  Terminate();
  // Terminate leaves the volume controls alone, so they are freed here, before the enumerator that
  // created them.
  FreeVolumeControl(m_pSpeakerVolumeCtrl);
  FreeVolumeControl(m_pMicVolumeCtrl);
  // TearDown already deletes the mixer and clears the pointer, so after a normal Terminate this
  // branch does nothing.
  if (m_pVoiceMixer) {
    m_pVoiceMixer->CleanReceiver();
    m_pVoiceMixer->Destroy();
    delete m_pVoiceMixer;
    m_pVoiceMixer = nullptr;
  }
  if (m_pDeviceEnum) {
    DestroyDeviceEnumerator(m_pDeviceEnum);
    m_pDeviceEnum = nullptr;
  }
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::CTndAudioEngineImpl, ~CTndAudioEngineImpl end! m_pAQE:"
                   << static_cast<void*>(m_pAQE) << ", m_pDeviceEnum:" << static_cast<void*>(m_pDeviceEnum)
                   << " this=" << static_cast<void*>(this));
}

// Lifecycle.

int CTndAudioEngineImpl::GetDeviceEnumeratorInst(ITNDDeviceEnumerator*& out) {
  out = m_pDeviceEnum;
  return 0;
}

// There is no performance object to give out: the caller gets null and the code 10000.
int CTndAudioEngineImpl::GetPerformanceInst(CTndAePerform*& out) {
  out = nullptr;
  return 10000;
}

int CTndAudioEngineImpl::SetAudioEngineSink(ITndAudioEngineSink* sink) {
  m_pAESink = sink;
  return 0;
}

int CTndAudioEngineImpl::SetTraceFileName(const char*, bool) { return 0; }
int CTndAudioEngineImpl::SetTraceFilter(TndAeTraceLevel) { return 0; }

// The host hears of the error before anything is taken down. TearDown is called directly, and the
// flag is cleared afterwards, so the next Init does not return early.
int CTndAudioEngineImpl::InitFailure(int rv) {
  SetErrorMessage(rv, "", -1);
  TndAeAssertFailed(kSource, __LINE__, "rv == TNDAE_SUCCESS");
  // Nothing made so far is kept: a later Init starts afresh.
  TearDown();
  m_bInitialised = false;
  return rv;
}

int CTndAudioEngineImpl::Init() {
  if (m_bInitialised) return 0;
  // Set before the steps run, so a nested Init call returns 0 at once instead of building the
  // parts twice.
  m_bInitialised = true;
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::Init()"
                   << " this=" << static_cast<void*>(this));
  const int rv = InitSteps();
  if (rv != 0) return InitFailure(rv);
  return 0;
}

// Builds the chain from the pipeline outwards and returns the first error, leaving the clean-up to
// InitFailure. Each part is made only if its pointer is null, and the pipeline starts work only
// after receivers, sinks and timers are connected.
int CTndAudioEngineImpl::InitSteps() {
  // Replaces a step's success with the test code when that step is selected. A real failure keeps
  // its own code, because only rv == 0 is replaced.
  auto forced = [](int step, int rv) { return (rv == 0 && g_failStep.load() == step) ? g_failCode.load() : rv; };
  if (!m_pAQE) m_pAQE = new CTNDAE_AQE();
  int rv = forced(2, m_pAQE->Initial());
  if (rv != 0) return rv;
  int32_t netRate = static_cast<int32_t>(m_NetworkFormat.nSamplesPerSec);
  rv = forced(3, m_pAQE->SetModulePara(AQE_MODULE, NET_OUT_SAMPRATE, IN_AQE, &netRate));
  if (rv != 0) return rv;
  m_pAQE->SetSinkInfoCollector(this);
  if (!m_pCaptureEng) m_pCaptureEng = new CTndAeAudioCapture();
  if (!m_pPlaybackEng) m_pPlaybackEng = new CTndAeAudioPlayback();
  // The engine itself is the mixer's source, so every mixing pass comes back into GetSource below.
  if (!m_pVoiceMixer) m_pVoiceMixer = new CTndAeVoiceMixer(this, m_NetworkFormat);
  // The mixer's output goes into the pipeline, not straight to the playback engine, which takes
  // its data from the pipeline through SetSinkPlaybackData.
  m_pVoiceMixer->AddReceiver(m_pAQE);
  rv = forced(7, m_pCaptureEng->AddCaptureReceiver(m_pAQE));
  if (rv != 0) return rv;
  rv = m_pAQE->SetSinkCaptureStatus(m_pCaptureEng);
  if (rv == 0) rv = m_pAQE->SetSinkPlaybackStatus(m_pPlaybackEng);
  if (rv == 0) rv = m_pAQE->SetSinkPlaybackData(m_pPlaybackEng);
  if (rv == 0) rv = m_pPlaybackEng->SetAQE(m_pAQE);
  // Step 8 stands for the whole run of sink calls above, where the first failure skips the rest.
  rv = forced(8, rv);
  if (rv != 0) return rv;
  // The pipeline's playback timer drives the mixer and its capture timer drives the capture
  // engine, so neither needs a clock of its own here.
  m_pAQE->AddPlaybackTimer(m_pVoiceMixer);
  m_pAQE->AddCaptureTimer(m_pCaptureEng);
  if (!m_pQoE) {
    m_pQoE = new TndQoEMonitorProcess(this);
    // This reference belongs to the engine and is dropped in TearDown.
    Snoop(m_pQoE)->AddRef();
  }
  // A second reference is for the mixer, whose destructor releases it. The monitor therefore
  // outlives TearDown's own Release until the mixer and the channels have let go.
  Snoop(m_pQoE)->AddRef();
  m_pVoiceMixer->SetMediaSnoop(m_pQoE);
  rv = forced(12, m_pVoiceMixer->Start());
  if (rv != 0) return rv;
  rv = forced(13, m_pAQE->StartWork());
  if (rv != 0) return rv;
  // Channels created before Init do not survive it, and their ids stop being valid. They also
  // never received the monitor, which did not exist when they were made.
  DeleteAllChannels();
  m_bPlaybackStarted = false;
  m_bCaptureStarted = false;
  // Applies a choice that SetWriteDebugInfo may have stored while there was no pipeline.
  m_pAQE->SetWriteDebugInfo(m_bWriteDebugInfo);
  return 0;
}

int CTndAudioEngineImpl::Terminate() {
  if (!m_bInitialised) return 0;
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::Terminate()"
                   << " this=" << static_cast<void*>(this));
  m_bInitialised = false;
  TearDown();
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::Terminate() end"
                   << " this=" << static_cast<void*>(this));
  return 0;
}

// Takes down whatever exists, so it also serves an Init that stopped halfway. Data sources stop
// first, then timers and sinks are disconnected, and only then are the parts deleted; each pointer
// is cleared so that a second call finds nothing to do.
void CTndAudioEngineImpl::TearDown() {
  if (m_pQoE) {
    m_pQoE->Stop();
    Snoop(m_pQoE)->Release();
    // Once this is null, TellQoE does nothing, so the rest of the teardown sends the monitor no
    // channel events.
    m_pQoE = nullptr;
  }
  // The pipeline stops before its timers are removed and before the mixer and capture engine,
  // which those timers call, are deleted.
  if (m_pAQE && m_pAQE->IsStarted()) m_pAQE->StopWork();
  if (m_pVoiceMixer) m_pVoiceMixer->Stop();
  if (m_pCaptureEng) m_pCaptureEng->StopCapture();
  if (m_pAQE) {
    if (m_pVoiceMixer) m_pAQE->RmvPlaybackTimer(m_pVoiceMixer);
    if (m_pCaptureEng) m_pAQE->RmvCaptureTimer(m_pCaptureEng);
  }
  if (m_pPlaybackEng) m_pPlaybackEng->StopRender();
  if (m_pVoiceMixer) {
    // The receiver is the pipeline, so the mixer lets go of it before either object is deleted.
    m_pVoiceMixer->CleanReceiver();
    m_pVoiceMixer->EndMixerThread();
    delete m_pVoiceMixer;
    m_pVoiceMixer = nullptr;
  }
  if (m_pCaptureEng) {
    // The capture engine and the pipeline refer to each other, so both links are cut while both
    // objects still exist.
    if (m_pAQE) m_pAQE->RemoveSinkCaptureStatus(m_pCaptureEng);
    m_pCaptureEng->RemoveCaptureReceiver(m_pAQE);
    delete m_pCaptureEng;
    m_pCaptureEng = nullptr;
  }
  if (m_pAQE) {
    // The record channel is still registered as the pipeline's capture sink if it was sending. It
    // is unregistered here because DeleteAllChannels runs only after the pipeline is gone.
    if (m_pRecordChannels[0]) m_pAQE->RemoveSinkCaptureData(m_pRecordChannels[0]);
    m_pAQE->RemoveSinkPlaybackData(m_pPlaybackEng);
    m_pAQE->RemoveSinkInfoCollector(this);
    m_pAQE->RemoveMediaProcessAll();
    m_pAQE->RemoveSinkPlaybackStatus(m_pPlaybackEng);
    m_pAQE->Unload();
    delete m_pAQE;
    m_pAQE = nullptr;
  }
  // Deleted after the pipeline, which had it registered as a sink for data and status until the
  // calls above.
  if (m_pPlaybackEng) {
    delete m_pPlaybackEng;
    m_pPlaybackEng = nullptr;
  }
  DeleteAllChannels();
  m_bPlaybackStarted = false;
  m_bCaptureStarted = false;
}

// Channels are deleted without telling the QoE monitor.
void CTndAudioEngineImpl::DeleteAllChannels() {
  for (int i = 0; i < MAX_PLAYBACK_CHANNEL_NUM; ++i) {
    if (!m_pPlaybackChannels[i]) continue;
    DropSnoop(m_pPlaybackChannels[i]);
    delete m_pPlaybackChannels[i];
    m_pPlaybackChannels[i] = nullptr;
  }
  if (m_pRecordChannels[0]) {
    DropSnoop(m_pRecordChannels[0]);
    delete m_pRecordChannels[0];
    m_pRecordChannels[0] = nullptr;
  }
}

// Needs room for 5 characters and reports that length. No terminating null is written, so the
// caller must use length and not treat the buffer as a C string.
int CTndAudioEngineImpl::GetVersion(char* buffer, unsigned int& length) {
  if (buffer && length > 4) {
    std::memcpy(buffer, kVersion, 5);
    length = 5;
    return 0;
  }
  length = 0;
  SetErrorMessage(10005, "Buffer size too small", -1);
  return 10005;
}

// Reading the error does not clear it, and calls that succeed do not reset it, so the value may
// come from a much earlier call.
int CTndAudioEngineImpl::GetLastError() {
  Guard g(m_ReportLock);
  return m_nLastError;
}

// The sink is called with the report lock held. The lock is recursive, so the sink can call
// GetLastError from inside the callback on the same thread. The return value is 0 whatever the
// code was, so callers return their own error.
int CTndAudioEngineImpl::SetErrorMessage(int code, const char* text, int channel) {
  Guard g(m_ReportLock);
  m_nLastError = code;
  if (m_pAESink) m_pAESink->OnErrorMessage(code, text, channel);
  return 0;
}

// Channels.

int CTndAudioEngineImpl::BadId(int id, int channel, const char* expression) {
  SetErrorMessage(10010, "", channel);
  (void)id;
  TndAeAssertFailed(kSource, __LINE__, expression);
  return 10010;
}

// The kind tells record ids from playback ids, which are numbered separately. Without a monitor
// the event is dropped.
void CTndAudioEngineImpl::TellQoE(int ctl, int id, int kind) {
  if (m_pQoE)
    m_pQoE->OnFlowMediaChannelCtl(static_cast<TNDAE_QoE_FLOW_CHANNEL_CTL>(ctl), id, nullptr,
                                  static_cast<unsigned long>(kind));
}

// The lock covers only the lookup. After it returns another thread may delete the channel, so use
// the result as a test for existence and read the slot again under the lock before working with
// it, as StopPlayback does.
CTndAePlaybackChannel* CTndAudioEngineImpl::GetPlaybackChannel(int id) {
  Guard g(m_ChannelLock);
  return IsPlaybackId(id) ? m_pPlaybackChannels[id] : nullptr;
}

// There is one record slot. A second call while it is taken leaves the existing channel alone,
// reports 10008 and returns -1.
int CTndAudioEngineImpl::CreateRecordChannel(unsigned int ssrc) {
  int id = -1;
  if (!m_pRecordChannels[0]) {
    id = TNDAE_RECORD_CHANNEL_ID;
    m_pRecordChannels[0] = new CTndAeRecordChannel(id, m_NetworkFormat, ssrc);
  }
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::CreateRecordChannel(),channelId = " << id);
  if (id == -1) {
    SetErrorMessage(10008, "CreateRecordChannel() failed", -1);
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::CreateRecordChannel() failed, no channel can be used"
                      << " this=" << static_cast<void*>(this));
    return -1;
  }
  if (m_pQoE) {
    // The reference is taken for the channel, and DropSnoop gives it back when the channel is
    // deleted.
    Snoop(m_pQoE)->AddRef();
    m_pRecordChannels[0]->SetMediaSnoop(m_pQoE, kKindRecord);
    TellQoE(kQoECreated, id, kKindRecord);
  }
  return id;
}

int CTndAudioEngineImpl::DeleteRecordChannel(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::DeleteRecordChannel,channelID = " << id << " this="
                                                                           << static_cast<void*>(this));
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  if (!m_pRecordChannels[0]) return 0;
  // Stopping first removes the channel from the pipeline's capture sink, so no captured frame can
  // be sent to it after the delete. The monitor thus sees the stop before the deletion.
  StopSend(id);
  if (DropSnoop(m_pRecordChannels[0])) TellQoE(kQoEDeleted, id, kKindRecord);
  delete m_pRecordChannels[0];
  m_pRecordChannels[0] = nullptr;
  return 0;
}

int CTndAudioEngineImpl::PauseRecordChannel(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::PauseRecordChannel,channelID = " << id << " this="
                                                                          << static_cast<void*>(this));
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  // A valid id with no channel returns 10010 quietly, whereas a wrong id is also reported to the
  // host through BadId.
  return m_pRecordChannels[0] ? m_pRecordChannels[0]->Pause() : 10010;
}

int CTndAudioEngineImpl::UnPauseRecordChannel(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::UnPauseRecordChannel,channelID = " << id << " this="
                                                                            << static_cast<void*>(this));
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  return m_pRecordChannels[0] ? m_pRecordChannels[0]->UnPause() : 10010;
}

int CTndAudioEngineImpl::SetSendTransport(int id, ITndAeTransport* transport) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetSendTransport,channelId = " << id << ",transport = "
                                                                        << static_cast<void*>(transport));
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq!=0xFFFFFFFF)");
  // Without a channel the transport is dropped, not remembered, and the call still returns 0.
  // SetSendCodec and EnableRedCoding behave the same way, so create the channel first.
  if (m_pRecordChannels[0]) m_pRecordChannels[0]->SetTranport(transport);
  return 0;
}

// Starts the channel, then the microphone if it is not yet running, and connects the two last.
// State 1 means already sending, so repeating the call changes nothing.
int CTndAudioEngineImpl::StartSend(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::StartSend,channelID = " << id << " this=" << static_cast<void*>(this));
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  CTndAeRecordChannel* channel = m_pRecordChannels[0];
  if (!channel || channel->GetState() == 1) return 0;
  channel->Start();
  if (!m_bCaptureStarted && m_pCaptureEng) {
    // A missing volume control shows that no microphone has been set up yet, because
    // SetRecordDevice is what creates it. The system default is chosen in that case; the result is
    // not checked here, as StartCapture below decides whether sending can go on.
    if (!m_pMicVolumeCtrl && m_pDeviceEnum) {
      TndAEdeviceID device;
      std::memset(&device, 0, sizeof device);
      m_pDeviceEnum->GetSysDefaultMicrophone(device, 1);
      SetRecordDevice(&device);
    }
    if (m_pCaptureEng->StartCapture() != 0) {
      TNDAE_ERROR_TRACE("CTndAudioEngineImpl::StartSend,Start capture failed,channel = " << id);
      m_bCaptureStarted = false;
      // Takes the channel back out of the running state. Otherwise the next StartSend would return
      // 0 at the state check without trying the microphone again.
      channel->Stop();
      return 10027;
    }
    m_bCaptureStarted = true;
  }
  if (m_pAQE) {
    // The channel becomes the capture sink only now, so a failed microphone start leaves nothing
    // registered in the pipeline.
    m_pAQE->SetSinkCaptureData(channel);
    TNDAE_INFO_TRACE("CTndAudioEngineImpl::StartSend,set Sink to AQE, sink = " << static_cast<void*>(channel));
  }
  return 0;
}

int CTndAudioEngineImpl::StopSend(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::StopSend,channelID = " << id << " this=" << static_cast<void*>(this));
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq!=0xFFFFFFFF)");
  CTndAeRecordChannel* channel = m_pRecordChannels[0];
  if (!channel) return 0;
  // The monitor is told even if the channel had already stopped, so a stop followed by a delete
  // yields two stop events and one deletion.
  TellQoE(kQoEStopped, id, kKindRecord);
  if (channel->GetState() == 0) return 0;
  if (m_pAQE) {
    // Disconnected before Stop, so that the pipeline no longer feeds a channel that is shutting
    // down.
    m_pAQE->RemoveSinkCaptureData(channel);
    TNDAE_INFO_TRACE("StopSend,remove Sink from AQE, sink = " << static_cast<void*>(channel));
  }
  channel->Stop();
  // With a single record channel, its stop is also the end of capture. Clearing the flag makes the
  // next StartSend open the microphone again.
  if (channel->GetState() == 0 && m_pCaptureEng) {
    m_pCaptureEng->StopCapture();
    m_bCaptureStarted = false;
  }
  return 0;
}

int CTndAudioEngineImpl::SetSendCodec(int id, const tagTndAECodecInst& codec) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetSendCodec,channel = " << id
                                                                  << ",codec payload type = " << codec.pltype);
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, -1, "(iSeq != 0xFFFFFFFF)");
  if (m_pRecordChannels[0]) m_pRecordChannels[0]->SetSendCodec(codec);
  return 0;
}

int CTndAudioEngineImpl::GetSendCodec(int id, tagTndAECodecInst& codec) {
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq != 0xFFFFFFFF)");
  if (m_pRecordChannels[0]) m_pRecordChannels[0]->GetSendCodec(codec);
  return 0;
}

int CTndAudioEngineImpl::EnableRedCoding(int id, signed char enable) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::EnableRedCoding,channelID = " << id << " this="
                                                                       << static_cast<void*>(this));
  if (id != TNDAE_RECORD_CHANNEL_ID) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  if (m_pRecordChannels[0]) m_pRecordChannels[0]->EnableRedFeature(enable);
  return 0;
}

int CTndAudioEngineImpl::EnableDropSeconds(int id, int amount, signed char enable) {
  // This pair of calls answers -1 for a wrong id or a missing channel and makes no report to the
  // host, unlike the calls that use BadId.
  if (id != TNDAE_RECORD_CHANNEL_ID || !m_pRecordChannels[0]) return -1;
  return m_pRecordChannels[0]->EnableDropSeconds(amount, enable);
}

int CTndAudioEngineImpl::GetDropSeconds(int id, int& amount, signed char& enable) {
  if (id != TNDAE_RECORD_CHANNEL_ID || !m_pRecordChannels[0]) return -1;
  return m_pRecordChannels[0]->GetDropSeconds(amount, enable);
}

int CTndAudioEngineImpl::SetVADStatus(int id, bool enable, int level) {
  if (g_AETraceLevel >= 0)
    TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetVADStatus, channel:" << id << ", enable = " << enable
                                                                   << ",level = " << level);
  if (id != TNDAE_RECORD_CHANNEL_ID) return -1;
  if (m_pRecordChannels[0]) m_pRecordChannels[0]->SetVadStatus(enable ? 1 : 0, level);
  return 0;
}

int CTndAudioEngineImpl::GetVADStatus(int id, bool& enable, int& level) {
  if (id != TNDAE_RECORD_CHANNEL_ID) return -1;
  // With no channel, enable comes back false and level keeps the caller's value, yet the result is
  // 0. Only a flag of exactly 1 counts as enabled.
  enable = false;
  if (m_pRecordChannels[0]) {
    signed char flag = 0;
    m_pRecordChannels[0]->GetVadStatus(flag, level);
    enable = flag == 1;
  }
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::GetVADStatus,channel = " << id << ", enabled=" << enable);
  return 0;
}

// The id is the lowest free slot, so ids are reused: with 0 and 2 taken the next channel is 1, and
// a deleted id may soon name a different channel.
int CTndAudioEngineImpl::CreatePlaybackChannel() {
  Guard g(m_ChannelLock);
  int id = -1;
  for (int i = 0; i < MAX_PLAYBACK_CHANNEL_NUM; ++i) {
    if (!m_pPlaybackChannels[i]) {
      id = i;
      m_pPlaybackChannels[i] = new CTndAePlaybackChannel(i, m_NetworkFormat);
      break;
    }
  }
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::CreatePlaybackChannel(),channelId  = " << id);
  if (id == -1) {
    // This takes the report lock while the channel lock is held. Code that runs under m_ReportLock
    // must therefore not wait for m_ChannelLock, or two threads could block each other.
    SetErrorMessage(10009, "CreatePlaybackChannel() failed", -1);
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::CreatePlaybackChannel() failed, no channel can be used"
                      << " this=" << static_cast<void*>(this));
    return -1;
  }
  if (m_pQoE) {
    Snoop(m_pQoE)->AddRef();
    m_pPlaybackChannels[id]->SetMediaSnoop(m_pQoE, kKindPlayback);
    TellQoE(kQoECreated, id, kKindPlayback);
  }
  return id;
}

int CTndAudioEngineImpl::DeletePlaybackChannel(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::DeletePlaybackChannel,channelID = " << id << " this="
                                                                             << static_cast<void*>(this));
  if (!IsPlaybackId(id)) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  // Held from the lookup to the clearing of the slot, so GetSource cannot meet a channel that is
  // being deleted. StopPlayback takes the same lock again, which works only because it is
  // recursive.
  Guard g(m_ChannelLock);
  CTndAePlaybackChannel* channel = m_pPlaybackChannels[id];
  if (!channel) return 0;
  StopPlayback(id);
  if (DropSnoop(channel)) TellQoE(kQoEDeleted, id, kKindPlayback);
  delete channel;
  m_pPlaybackChannels[id] = nullptr;
  return 0;
}

int CTndAudioEngineImpl::PausePlaybackChannel(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::PausePlaybackChannel,channelID = " << id << " this="
                                                                            << static_cast<void*>(this));
  if (!IsPlaybackId(id)) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  Guard g(m_ChannelLock);
  return m_pPlaybackChannels[id] ? m_pPlaybackChannels[id]->Pause() : 10010;
}

int CTndAudioEngineImpl::UnPausePlaybackChannel(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::UnPausePlaybackChannel,channelID = " << id << " this="
                                                                              << static_cast<void*>(this));
  if (!IsPlaybackId(id)) return BadId(id, id, "(iSeq!=0xFFFFFFFF)");
  Guard g(m_ChannelLock);
  return m_pPlaybackChannels[id] ? m_pPlaybackChannels[id]->UnPause() : 10010;
}

// Unmutes the pipeline, marks the channel as running and brings up the output if needed. A missing
// or already running channel ends the call with 0, but the unmuting has happened by then.
int CTndAudioEngineImpl::StartPlayback(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::StartPlayback,channelID = " << id << " this="
                                                                     << static_cast<void*>(this));
  if (!IsPlaybackId(id)) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  if (m_pAQE) {
    TNDAE_INFO_TRACE("CTndAudioEngineImpl::StartPlayback(),   SetPlaybackMuteStatus to FALSE !");
    m_pAQE->SetPlaybackMuteStatus(0);
  }
  {
    Guard g(m_ChannelLock);
    CTndAePlaybackChannel* channel = m_pPlaybackChannels[id];
    if (!channel || channel->GetState() == 1) return 0;
    channel->Start();
  }
  // The output starts outside the channels' lock: its pull takes that lock
  // (the mixer reads the channels) on the sound server's thread, and a
  // start waits for that thread's answers (the stream, the volume
  // control), which it cannot give while its pull waits for the lock.
  if (m_bPlaybackStarted || !m_pPlaybackEng) return 0;
  // As with the microphone, no volume control means that no speaker has been set up, so the system
  // default is used. SetPlaybackDevice also tries to start the render and records the outcome in
  // m_bPlaybackStarted.
  if (!m_pSpeakerVolumeCtrl && m_pDeviceEnum) {
    TndAEdeviceID device;
    std::memset(&device, 0, sizeof device);
    m_pDeviceEnum->GetSysDefaultSpeaker(device, 1);
    SetPlaybackDevice(&device);
  }
  // Setting the device starts the render: starting it again would put a
  // new output in place of the one already pulling sound.
  if (!m_bPlaybackStarted) {
    if (m_pPlaybackEng->StartRender() != 0) {
      m_bPlaybackStarted = false;
      return 10027;
    }
    m_bPlaybackStarted = true;
  }
  return 0;
}

// Stops one channel and empties its buffers and codec. The output itself is left running and is
// only muted, and that only when no other channel is in state 1 or 2.
int CTndAudioEngineImpl::StopPlayback(int id) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::StopPlayback,channelID = " << id << " this="
                                                                    << static_cast<void*>(this));
  if (!IsPlaybackId(id)) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  // A quick test so that an empty slot sends no stop event. The channel is fetched again under the
  // lock below, because it may have gone in between.
  if (!GetPlaybackChannel(id)) return 0;
  TellQoE(kQoEStopped, id, kKindPlayback);
  bool anyPlaying = false;
  {
    Guard g(m_ChannelLock);
    CTndAePlaybackChannel* channel = m_pPlaybackChannels[id];
    if (!channel || channel->GetState() == 0) return 0;
    channel->Stop();
    channel->ClearBufferedData();
    channel->DestroyAudioCodec();
    for (CTndAePlaybackChannel* c : m_pPlaybackChannels) {
      if (c && (c->GetState() == 1 || c->GetState() == 2)) anyPlaying = true;
    }
  }
  // The mute call is made after the inner lock scope has closed, using the answer collected inside
  // it.
  if (!anyPlaying && m_pPlaybackEng && m_pAQE) {
    TNDAE_INFO_TRACE("CTndAudioEngineImpl::StopPlayback(),   SetPlaybackMuteStatus to TRUE !");
    m_pAQE->SetPlaybackMuteStatus(1);
  }
  return 0;
}

// Hands one packet to its channel under the channel lock, so a delete cannot run in the middle of
// it. A packet for an empty slot is dropped with 0, while a null or empty packet is an error
// reported to the host.
int CTndAudioEngineImpl::ReceivedRTPPacket(int id, const void* data, unsigned int length) {
  if (!data || length == 0) {
    SetErrorMessage(10003, "", id);
    TndAeAssertFailed(kSource, __LINE__, "(data && length)");
    return 10003;
  }
  if (!IsPlaybackId(id)) return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  Guard g(m_ChannelLock);
  CTndAePlaybackChannel* channel = m_pPlaybackChannels[id];
  return channel ? channel->InputRtpData(data, length) : 0;
}

// Adds the channel's own delay to the pipeline's. An empty slot yields just the pipeline's part
// with result 0, but a channel that exists and is not in state 1 yields 10022 and a delay of 0.
int CTndAudioEngineImpl::GetCurrentPlaybackDelay(int id, unsigned long& delay) {
  delay = 0;
  Guard g(m_ChannelLock);
  if (!IsPlaybackId(id)) return BadId(id, -1, "(iSeq!= 0xFFFFFFFF)");
  if (CTndAePlaybackChannel* channel = m_pPlaybackChannels[id]) {
    if (channel->GetState() != 1) return 10022;
    delay = static_cast<unsigned long>(channel->GetChannelDelay());
  }
  if (m_pAQE) delay += static_cast<unsigned long>(m_pAQE->GetPlaybackDelay());
  return 0;
}

// Estimates how long, in milliseconds, the newest packet still has to wait before it is heard: its
// hold in the channel plus the sound queued for output, less the time since the device last took
// data. The part up to the packet's play time is never shortened.
int CTndAudioEngineImpl::GetPlayoutHold(int id, unsigned long& delay) {
  delay = 0;
  if (!IsPlaybackId(id)) return BadId(id, -1, "(iSeq!= 0xFFFFFFFF)");
  int held = -1, untilPlayTime = 0;
  {
    Guard g(m_ChannelLock);
    CTndAePlaybackChannel* channel = m_pPlaybackChannels[id];
    if (!channel) return 10010;
    if (channel->GetState() != 1) return 10022;
    held = channel->GetNewestPacketHoldMs(&untilPlayTime);
  }
  // A negative hold means there is no packet to measure, which is answered like a channel that is
  // not running.
  if (held < 0) return 10022;
  // The output queue's lock is never taken inside the channels' lock.
  long queued = 0;
  int64_t since = 0;
  if (m_pPlaybackEng) {
    m_pPlaybackEng->GetPlaybackDelay(queued);
    // The sound ahead is counted from the device's last take: the
    // output's latency is the one of what it was then handed. A wait for
    // a play time counts from now.
    const int64_t taken = m_pPlaybackEng->GetLastTakeUs();
    const int64_t now = wall_clock_policy::now();
    // INT64_MIN marks that the device has taken nothing yet. The comparison also keeps since at 0
    // if the clock reads no later than the last take; the division turns microseconds into
    // milliseconds.
    if (taken != INT64_MIN && now > taken) since = (now - taken) / 1000;
  }
  // With held 60, untilPlayTime 20, 40 queued and 10 elapsed, ahead is 60 - 20 + 40 - 10 = 70 and
  // the delay is 90. With 30, 30, 5 and 10 it is -5, which counts as 0, so the delay stays 30.
  const int64_t ahead = int64_t{held} - untilPlayTime + (queued > 0 ? queued : 0) - since;
  delay = static_cast<unsigned long>(untilPlayTime + (ahead > 0 ? ahead : 0));
  return 0;
}

int CTndAudioEngineImpl::GetCurrentCaptureDelay(int, unsigned long& delay) {
  // The id is ignored because there is one capture path. Without a pipeline the caller's delay is
  // left unchanged, so it should be set beforehand.
  if (m_pAQE) delay = static_cast<unsigned long>(m_pAQE->GetCaptureDelay());
  return 0;
}

// Clears every existing channel, running or not, so no sound buffered for the old device is played
// on the new one.
void CTndAudioEngineImpl::ClearPlaybackBufferData() {
  Guard g(m_ChannelLock);
  for (CTndAePlaybackChannel* c : m_pPlaybackChannels) {
    if (c) c->ClearBufferedData();
  }
}

int CTndAudioEngineImpl::SetEncryptor(int id, ITndAe_Encryptor* encryptor) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetEncryptor,channelId = " << id << ", encryptor = "
                                                                    << static_cast<void*>(encryptor));
  CTndAeAudioChannel* channel = nullptr;
  if (IsPlaybackId(id)) {
    channel = m_pPlaybackChannels[id];
  } else if (id == TNDAE_RECORD_CHANNEL_ID) {
    channel = m_pRecordChannels[0];
  } else {
    return BadId(id, id, "(iSeq!= 0xFFFFFFFF)");
  }
  if (!channel) return 10010;
  // The encryptor can be set only while the channel is not in state 1, so it does not change in
  // the middle of a running stream.
  if (channel->GetState() == 1) return 10021;
  channel->SetEncryptor(encryptor);
  return 0;
}

int CTndAudioEngineImpl::GetNumberOfCodecs() {
  int count = 0;
  TndAEGetSupportedCodecNum(&count);
  return count;
}

int CTndAudioEngineImpl::GetCodec(int index, tagTndAECodecInst& codec) {
  EnumerateTndAECodec(&codec, static_cast<unsigned int>(index));
  return 0;
}

// The mixer's source.

int CTndAudioEngineImpl::GetSource(unsigned char** buffers, unsigned int length, CTndAeMediaBlock** blocks,
                                   unsigned int& count) {
  count = 0;
  Guard g(m_ChannelLock);
  for (CTndAePlaybackChannel* c : m_pPlaybackChannels) {
    if (!c || c->GetState() != 1) continue;
    int rv = c->PrepareRawData(length);
    if (rv != 0) {
      TndAeAssertFailed(kSource, __LINE__, "rv== TNDAE_SUCCESS");
      return rv;
    }
    buffers[count] = nullptr;
    blocks[count] = nullptr;
    rv = c->GetMixFrame(buffers[count], length, blocks[count]);
    if (rv != 0) {
      TndAeAssertFailed(kSource, __LINE__, "rv== TNDAE_SUCCESS");
      return rv;
    }
    // An entry is kept only if the channel delivered data. Otherwise the next channel overwrites
    // the same slot, so the first count entries have no gaps.
    if (buffers[count]) ++count;
  }
  return 0;
}

// Derives the frame time from the codec of the first running channel only: 320 samples at 16000 Hz
// give 20 ms, and 960 give 60, which is cut to 30. With no running channel, or a frequency of 0,
// it is 20.
int CTndAudioEngineImpl::GetFrameInterval() {
  Guard g(m_ChannelLock);
  int interval = 20;
  for (CTndAePlaybackChannel* c : m_pPlaybackChannels) {
    if (!c || c->GetState() != 1) continue;
    const tagTndAECodecInst* codec = c->GetCodecType();
    if (codec->plfreq != 0) interval = codec->pacsize * 1000 / codec->plfreq;
    break;
  }
  if (interval < 20) interval = 20;
  if (interval > 30) interval = 30;
  return interval;
}

int CTndAudioEngineImpl::AlignSourceList() {
  Guard g(m_ChannelLock);
  for (CTndAePlaybackChannel* c : m_pPlaybackChannels) {
    if (c && c->GetState() == 1) c->AlignSrcList();
  }
  return 0;
}

// Devices.

int CTndAudioEngineImpl::SetRecordDevice(TndAEdeviceID* device) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SertRecordDevice(),pDeviceId = " << static_cast<void*>(device));
  if (!device) {
    SetErrorMessage(10003, "", -1);
    TndAeAssertFailed(kSource, __LINE__, "pDeviceID");
    return 10003;
  }
  if (m_pCaptureEng) {
    // SetDevice gets a pointer it could write through, so it works on a copy and the engine's
    // preferred 48 kHz format stays as it is.
    TNDWAVEFORMAT copy = m_CaptureDeviceFormat;
    if (m_pCaptureEng->SetDevice(device, &copy) != 0) {
      SetErrorMessage(10026, "", -1);
      TndAeAssertFailed(kSource, __LINE__, "rv == TNDAE_SUCCESS");
      return 10026;
    }
  }
  if (!m_pDeviceEnum) return 0;
  FreeVolumeControl(m_pMicVolumeCtrl);
  if (m_pDeviceEnum->CreateVolumeControl(*device, m_pMicVolumeCtrl, 1) != 0) {
    SetErrorMessage(10006, "", -1);
    TndAeAssertFailed(kSource, __LINE__, "(rv == TNDAE_SUCCESS)");
    return 10006;
  }
  return 0;
}

// Moves the output to the given device and starts it there, even if no channel is playing. A
// failed render start is not returned: it shows only in m_bPlaybackStarted, which StartPlayback
// checks before trying again. The result reflects the volume control.
int CTndAudioEngineImpl::SetPlaybackDevice(TndAEdeviceID* device) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetPlaybackDevice(),pDeviceId = " << static_cast<void*>(device));
  if (!device) {
    SetErrorMessage(10003, "", -1);
    TndAeAssertFailed(kSource, __LINE__, "pDeviceID");
    return 10003;
  }
  ClearPlaybackBufferData();
  TNDWAVEFORMAT copy = m_PlaybackDeviceFormat;
  if (m_pPlaybackEng) {
    if (m_bPlaybackStarted) m_pPlaybackEng->StopRender();
    m_pPlaybackEng->SetDevice(device, &copy);
    if (m_pPlaybackEng->StartRender() != 0) {
      TNDAE_ERROR_TRACE("CTndAudioEngineImpl::SetPlaybackDevice(),StartRender failed! m_bPlaybackStarted = "
                        << m_bPlaybackStarted);
      m_bPlaybackStarted = false;
    } else {
      m_bPlaybackStarted = true;
      TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetPlaybackDevice(), StartRender successfully! m_bPlaybackStarted = "
                       << m_bPlaybackStarted);
    }
  }
  // Reads the rate from the copy after SetDevice has had it, so a rate changed during that call is
  // the one the pipeline gets.
  if (m_pAQE) SetInt(AQE_MODULE, SPK_OUT_SAMPRATE, IN_AQE, static_cast<int32_t>(copy.nSamplesPerSec));
  if (!m_pDeviceEnum) return 0;
  // The old control is destroyed before the new one is created, because the enumerator writes the
  // new pointer into the same member.
  FreeVolumeControl(m_pSpeakerVolumeCtrl);
  if (m_pDeviceEnum->CreateVolumeControl(*device, m_pSpeakerVolumeCtrl, 1) != 0) {
    SetErrorMessage(10007, "", -1);
    TndAeAssertFailed(kSource, __LINE__, "(rv == TNDAE_SUCCESS)");
    return 10007;
  }
  return 0;
}

// Processing controls: parameters of the pipeline's modules.

int CTndAudioEngineImpl::SetSwitch(int module, int para, int place, signed char value) {
  return m_pAQE->SetModulePara(static_cast<ModuleType>(module), static_cast<ParaType>(para),
                               static_cast<PlaceType>(place), &value);
}

int CTndAudioEngineImpl::SetInt(int module, int para, int place, int32_t value) {
  return m_pAQE->SetModulePara(static_cast<ModuleType>(module), static_cast<ParaType>(para),
                               static_cast<PlaceType>(place), &value);
}

// The pipeline returns a pointer to its value, which is copied out at once. On false the caller's
// value is untouched, and the getters below then fill in their own defaults.
bool CTndAudioEngineImpl::GetSwitch(int module, int para, int place, signed char& value) {
  void* p = nullptr;
  if (m_pAQE->GetModulePara(static_cast<ModuleType>(module), static_cast<ParaType>(para),
                            static_cast<PlaceType>(place), p) != 0 ||
      !p)
    return false;
  value = *static_cast<signed char*>(p);
  return true;
}

bool CTndAudioEngineImpl::GetInt(int module, int para, int place, int32_t& value) {
  void* p = nullptr;
  if (m_pAQE->GetModulePara(static_cast<ModuleType>(module), static_cast<ParaType>(para),
                            static_cast<PlaceType>(place), p) != 0 ||
      !p)
    return false;
  // Copying by bytes needs no particular alignment of the pointer, which arrives as a plain void*.
  std::memcpy(&value, p, sizeof value);
  return true;
}

int CTndAudioEngineImpl::SetNSStatus(signed char enable, TND_NSLevel level) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetNSStatus,enable = " << static_cast<int>(enable)
                                                                << ",level = " << static_cast<int>(level));
  // The unsigned comparison also refuses negative levels, since -1 becomes 4294967295.
  if (static_cast<uint32_t>(level) > static_cast<uint32_t>(TNDAE_NS_HIGH)) {
    SetErrorMessage(10004, "", -1);
    TndAeAssertFailed(kSource, __LINE__, "(level >=TNDAE_NS_NONE)&&(level <=TNDAE_NS_HIGH)");
    return 10004;
  }
  if (m_pAQE) {
    SetSwitch(NR_MODULE, STATUS, PRE_PROC_AFTER_AEC, enable);
    SetInt(NR_MODULE, LEVEL, PRE_PROC_AFTER_AEC, level);
  }
  return 0;
}

// Without a pipeline this returns 0 and leaves both arguments as they were, as the other status
// getters do; settings are not kept here between Terminate and Init. The code 10012 means that the
// module gave no answer.
int CTndAudioEngineImpl::GetNSStatus(signed char& enable, TND_NSLevel& level) {
  if (!m_pAQE) return 0;
  if (!GetSwitch(NR_MODULE, STATUS, PRE_PROC_AFTER_AEC, enable)) {
    enable = 0;
    level = TNDAE_NS_NONE;
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::GetNSStatus() failed to get enable status");
    return 10012;
  }
  int32_t value = 0;
  if (!GetInt(NR_MODULE, LEVEL, PRE_PROC_AFTER_AEC, value)) {
    level = TNDAE_NS_NONE;
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::GetNSStatus() failed to get level");
    return 10012;
  }
  level = static_cast<TND_NSLevel>(value);
  return 0;
}

// The mode selects which of two modules is switched: 1 is DAGC_MODULE and 2 is AAGC_MODULE.
// Turning one on does not turn the other off, and other modes are ignored with result 0, although
// GetMicAGCStatus answers 10013 for them.
int CTndAudioEngineImpl::SetMicAGCStatus(signed char enable, TND_AGCMode mode) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetMicAGCStatus,enable = " << static_cast<int>(enable)
                                                                    << ",mode = " << static_cast<int>(mode));
  if (m_pAQE) {
    if (mode == 1) SetSwitch(DAGC_MODULE, STATUS, PRE_PROC_AFTER_AEC, enable);
    if (mode == 2) SetSwitch(AAGC_MODULE, STATUS, PRE_PROC_AFTER_AEC, enable);
  }
  return 0;
}

int CTndAudioEngineImpl::GetMicAGCStatus(signed char& enable, TND_AGCMode mode) {
  if (!m_pAQE) return 0;
  const int module = mode == 1 ? DAGC_MODULE : mode == 2 ? AAGC_MODULE : -1;
  // The -1 test comes first, so an unknown mode never reaches the pipeline as a module number.
  if (module < 0 || !GetSwitch(module, STATUS, PRE_PROC_AFTER_AEC, enable)) {
    enable = 0;
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::GetMicAGCStatus() failed");
    return 10013;
  }
  return 0;
}

int CTndAudioEngineImpl::SetSpeakerDVolumeScale(unsigned int scale) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetSpeakerVolumeScale,volume = " << scale);
  if (scale > 300) {
    SetErrorMessage(10004, "", -1);
    TndAeAssertFailed(kSource, __LINE__, "volumeScale <= 300");
    return 10004;
  }
  // The scale is the LEVEL of the same module whose STATUS SetSpeakerAGCStatus switches, so the
  // two calls control one stage of the playback path.
  if (m_pAQE) SetInt(DAGC_MODULE, LEVEL, POST_PROC_BEFORE_AEC, static_cast<int32_t>(scale));
  return 0;
}

int CTndAudioEngineImpl::GetSpeakerDVolumeScale(unsigned int& scale) {
  if (!m_pAQE) return 0;
  int32_t value = 0;
  if (!GetInt(DAGC_MODULE, LEVEL, POST_PROC_BEFORE_AEC, value)) {
    // All bits set cannot be mistaken for a real scale, because the setter accepts at most 300.
    scale = 0xFFFFFFFFu;
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::GetSpeakerVolumeScale() failed");
    return 10014;
  }
  scale = static_cast<unsigned int>(value);
  return 0;
}

int CTndAudioEngineImpl::SetSpeakerAGCStatus(signed char enable) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetSpeakerAGCStatus,enable = " << static_cast<int>(enable));
  if (m_pAQE) SetSwitch(DAGC_MODULE, STATUS, POST_PROC_BEFORE_AEC, enable);
  return 0;
}

int CTndAudioEngineImpl::GetSpeakerAGCStatus(signed char& enable) {
  if (!m_pAQE) return 0;
  if (!GetSwitch(DAGC_MODULE, STATUS, POST_PROC_BEFORE_AEC, enable)) {
    enable = 0;
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::GetSpeakerAGCStatus() failed");
    return 10015;
  }
  return 0;
}

// Mode and switch are written separately, so the mode is passed on even when enable is 0.
int CTndAudioEngineImpl::SetECStatus(signed char enable, TND_ECmode mode) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetECStatus,enable = " << static_cast<int>(enable)
                                                                << ",mode = " << static_cast<int>(mode));
  if (m_pAQE) {
    SetSwitch(AEC_MODULE, STATUS, IN_AEC, enable);
    SetInt(AEC_MODULE, LEVEL, IN_AEC, mode);
  }
  return 0;
}

int CTndAudioEngineImpl::GetECStatus(signed char& enable, TND_ECmode& mode) {
  if (!m_pAQE) return 0;
  if (!GetSwitch(AEC_MODULE, STATUS, IN_AEC, enable)) {
    enable = 0;
    mode = static_cast<TND_ECmode>(0);
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::GetECStatus failed to get enable status");
    return 10016;
  }
  int32_t value = 0;
  if (!GetInt(AEC_MODULE, LEVEL, IN_AEC, value)) {
    mode = static_cast<TND_ECmode>(0);
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::GetECStatus failed to get mode");
    return 10016;
  }
  mode = static_cast<TND_ECmode>(value);
  return 0;
}

int CTndAudioEngineImpl::GetInputSpeechLevel(unsigned int& level) {
  if (m_pAQE) level = static_cast<unsigned int>(m_pAQE->GetInputLevel());
  return 0;
}

int CTndAudioEngineImpl::GetOutputSpeechLevel(unsigned int& level) {
  if (m_pAQE) level = static_cast<unsigned int>(m_pAQE->GetOutputLevel());
  return 0;
}

// QoS.

int CTndAudioEngineImpl::SetQosOption(TNDAE_QosType type, void* value, int) {
  if (!value || type == 1000) return 0;
  if (type == 1) {
    if (m_pRecordChannels[0])
      m_pRecordChannels[0]->SetSenderNetWorkSatus(static_cast<const TNDAE_QOS_NETWORK_PARAM*>(value));
  } else {
    TNDAE_WARNING_TRACE("CTndAudioEngineImpl::SetQosOption, Unknown type = " << static_cast<int>(type));
  }
  return 0;
}

int CTndAudioEngineImpl::GetQosOption(TNDAE_QosType, void*&, int) { return 0; }

int CTndAudioEngineImpl::SetQosSink(ITndAeQosSink* sink) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetQosSink,QosSink = " << static_cast<void*>(sink));
  m_pQosSink = sink;
  return 0;
}

// Calls the sink under the report lock, which is also what lets the destructor detach the sink
// without cutting into a running call.
int CTndAudioEngineImpl::SetQosInfo(TNDAE_QosType type, void* data) {
  Guard g(m_ReportLock);
  if (m_pQosSink) m_pQosSink->OnQosInfo(type, data, -1);
  return 0;
}

// QoE: the monitor made by Init.

#define TNDAE_NEED_QOE()                                   \
  do {                                                     \
    if (!m_pQoE) {                                         \
      SetErrorMessage(10003, "", -1);                      \
      TndAeAssertFailed(kSource, __LINE__, "m_pQoE");      \
      return 10003;                                        \
    }                                                      \
  } while (0)

// Commands 0 and 2 use value, as the report period and as the argument to Start; 1 and 3 ignore
// it. All of them need the monitor, so before Init or after Terminate they report 10003.
int CTndAudioEngineImpl::QoECtl(TNDAE_QoE_CTL_CMD cmd, unsigned long value) {
  TNDAE_NEED_QOE();
  switch (static_cast<int>(cmd)) {
    case 0:
      m_pQoE->SetReportPeriod(value);
      return 0;
    case 1:
      m_pQoE->Reset();
      return 0;
    case 2:
      m_pQoE->Start(value);
      return 0;
    case 3:
      m_pQoE->Stop();
      return 0;
    default:
      TNDAE_ERROR_TRACE(" CTndAudioEngineImpl::QoECtl, unknown cmd " << static_cast<int>(cmd));
      return 10004;
  }
}

int CTndAudioEngineImpl::GetQoEState(TNDAE_QoE_state& state, unsigned long& value) {
  TNDAE_NEED_QOE();
  return m_pQoE->GetState(state, value);
}

// The sink pointer and its value are kept in the engine, but the period goes to the current
// monitor. After Terminate and a new Init, reports would still reach this sink, while the period
// has to be set again.
int CTndAudioEngineImpl::SetQoESink(ITndQoESink* sink, unsigned long period, unsigned long value) {
  TNDAE_NEED_QOE();
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetQoESink,QoESink = " << static_cast<void*>(sink));
  m_pQoESink = sink;
  m_QoESinkValue = value;
  m_pQoE->SetReportPeriod(period);
  return 0;
}

int CTndAudioEngineImpl::GetOoEParam(TNDAE_QoEParams& params) {
  TNDAE_NEED_QOE();
  return m_pQoE->GetOoEParam(params);
}

#undef TNDAE_NEED_QOE

int CTndAudioEngineImpl::OnQoEError(int code, const char* text) {
  SetErrorMessage(code, text, -1);
  return 0;
}

// Called back by the monitor, which was given the engine as its target. The value stored by
// SetQoESink is passed along, so the host can tell whose report it is.
int CTndAudioEngineImpl::OnQoEReport(const TNDAE_QoEParams* params) {
  if (m_pQoESink) m_pQoESink->OnQoEReport(params, m_QoESinkValue);
  return 0;
}

int CTndAudioEngineImpl::PrintProberInfo(int a, int b, unsigned int c, int d, float e, float f, int g, float h,
                                         unsigned int& i, unsigned long& j, unsigned long& k) {
  if (m_pQoESink) m_pQoESink->PrintProberInfo(a, b, c, d, e, f, g, h, i, j, k);
  return 0;
}

int CTndAudioEngineImpl::PrintMaxJitterSource(unsigned int ssrc, int a, int b) {
  if (m_pQoESink) m_pQoESink->PrintMaxJitterSource(ssrc, a, b);
  return 0;
}

int CTndAudioEngineImpl::PrintMaxLossSource(unsigned int ssrc, int a, int b) {
  if (m_pQoESink) m_pQoESink->PrintMaxLossSource(ssrc, a, b);
  return 0;
}

int CTndAudioEngineImpl::PrintAvgMaxQoeStat(unsigned long a, unsigned long b, unsigned long c, unsigned long d,
                                            int e, unsigned long f, int g, int h, int i, int j, float k, float l,
                                            float m, float n, float o, float p, int q) {
  if (m_pQoESink) m_pQoESink->PrintAvgMaxQoeStat(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q);
  return 0;
}

// Hooks and debug data.

int CTndAudioEngineImpl::SetExternalMediaProcessing(TNDAE_ProcessingTypes place, int id, bool enable,
                                                    ITndMediaProcess* process) {
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetExternalMediaProcessing,type = " << static_cast<int>(place)
                                                                             << ",channelId = " << id
                                                                             << ",enable = " << enable);
  switch (static_cast<int>(place)) {
    case 0: {
      if (!IsPlaybackId(id)) {
        SetErrorMessage(10010, "", id);
        TndAeAssertFailed(kSource, __LINE__, "(iSeq != 0xFFFFFFFF)");
        return 10010;
      }
      Guard g(m_ChannelLock);
      CTndAePlaybackChannel* channel = m_pPlaybackChannels[id];
      if (!channel) return 10010;
      // A playback hook cannot be changed while its channel is in state 1; stop or pause it first.
      // The record hook in case 3 has no such check.
      if (channel->GetState() == 1) return 10021;
      channel->SetMediaProcess(enable ? 1 : 0, process);
      return 0;
    }
    case 1:
      if (m_pVoiceMixer) m_pVoiceMixer->SetMediaProcess(enable ? 1 : 0, process);
      return 0;
    case 2:
      if (m_pAQE) {
        if (enable)
          m_pAQE->SetSinkMediaProcess(id, process, SA_MODULE, PRE_PROC_BEFORE_AEC, 1);
        else
          m_pAQE->RemoveMediaProcess(process, SA_MODULE, PRE_PROC_BEFORE_AEC, 1);
      }
      return 0;
    case 3:
      if (id != TNDAE_RECORD_CHANNEL_ID) {
        SetErrorMessage(10010, "", id);
        TndAeAssertFailed(kSource, __LINE__, "(index!= 0xFFFFFFFF)");
        return 10010;
      }
      if (m_pRecordChannels[0]) m_pRecordChannels[0]->SetExternalMediaProcess(enable ? 1 : 0, process);
      return 0;
    default:
      TNDAE_ERROR_TRACE("CTndAudioEngineImpl::SetExternalMediaProcessing,invalid value = "
                        << static_cast<int>(place));
      return 10004;
  }
}

int CTndAudioEngineImpl::SetWriteDebugInfo(signed char enable) {
  // Stored before the pipeline is tested, so despite the 10003 returned below, the next Init still
  // applies the choice.
  m_bWriteDebugInfo = enable != 0;
  if (!m_pAQE) {
    TNDAE_ERROR_TRACE("CTndAudioEngineImpl::SetWriteDebugInfo, m_pAQE:" << static_cast<void*>(m_pAQE)
                                                                        << ", enable:" << static_cast<int>(enable));
    return 10003;
  }
  TNDAE_INFO_TRACE("CTndAudioEngineImpl::SetWriteDebugInfo, m_pAQE:" << static_cast<void*>(m_pAQE)
                                                                     << ", enable:" << static_cast<int>(enable));
  m_pAQE->SetWriteDebugInfo(enable);
  return 0;
}

// Volume operations for the pipeline's gain decision.

int CTndAudioEngineImpl::AdjustMicVolume(unsigned int volume) {
  Guard g(m_ReportLock);
  if (m_pMicVolumeCtrl) m_pMicVolumeCtrl->SetVolume(volume, static_cast<TndAEVolumeCtrlType>(0));
  return 0;
}

int CTndAudioEngineImpl::GetMicVolume(unsigned int& volume) {
  Guard g(m_ReportLock);
  if (m_pMicVolumeCtrl) {
    // A failed read (negative) keeps the last volume rather than wrapping.
    const int v = m_pMicVolumeCtrl->GetVolume(static_cast<TndAEVolumeCtrlType>(0));
    if (v >= 0) volume = static_cast<unsigned int>(v);
  }
  return 0;
}

int CTndAudioEngineImpl::AdjustDSpeakerVolume(int scale) {
  Guard g(m_ReportLock);
  // A negative scale wraps to a huge unsigned number and is refused as above 300: -1 becomes
  // 4294967295 and returns 10004. Reporting that error takes the lock held here a second time,
  // which the recursive mutex allows.
  return SetSpeakerDVolumeScale(static_cast<unsigned int>(scale));
}

// Exports.

extern "C" {

// The caller gets an engine without a pipeline and still has to call Init. It must be handed back
// to DeleteAudioEngineInst, which deletes it and keeps the instance count in step.
int CreateAudioEngineInst(ITndAudioEngine** out) {
  TNDAE_INFO_TRACE("create an AudioEngine");
  *out = new CTndAudioEngineImpl();
  ++g_AEInstNum;
  return 0;
}

int DeleteAudioEngineInst(ITndAudioEngine* engine) {
  TNDAE_INFO_TRACE("destroy an AudioEngine");
  // The destructor runs Terminate itself, so an engine that is still running is shut down here.
  delete engine;
  TNDAE_INFO_TRACE("destroy an AudioEngine, g_AEInstNum:" << g_AEInstNum
                                                          << ", g_bNeedCallCleanup:" << g_bNeedCallCleanup);
  // The test keeps the count from going below zero.
  if (g_AEInstNum > 0) --g_AEInstNum;
  return 0;
}

void SetAudioEngineTraceLevel(int level) {
  g_AETraceLevel = level;
  // The new level is stored first, so the message is governed by it, and a negative level leaves
  // no trace of the change.
  if (level >= 0) TNDAE_INFO_TRACE("SetAudioEngineTraceLevel = " << level);
}

}  // extern "C"
