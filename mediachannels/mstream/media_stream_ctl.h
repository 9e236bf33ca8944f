// The media-stream channel's controller: keeps the recording index, turns
// play windows into byte-range requests on the data files, splits the
// delivered records into index, user, media-packet and command records,
// sends each RTP packet to the audio or the video player by its payload
// type, gives the players the packet decryptor, the sync controller and
// the payload types, and applies recorded pause-video commands.
//
// Decrypt and the player services are also called on engine threads:
// the decryptor, the payload types and the video size table are guarded
// by one lock, and each decrypted packet is the caller's own copy until
// it hands it back through FreeBlock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "mediachannels/common/index/index_manager.h"
#include "mediachannels/mstream/media_stream_play.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"

class CNewMultMediaEncrypt;

inline constexpr uint32_t kMediaStreamChannel = 51;
inline constexpr uint32_t MS_VERSION_T27_FR20 = 4097;
inline constexpr uint32_t MS_VERSION_T27_FR23 = 4098;
inline constexpr uint8_t kMsPduPauseVideo = 85;

// The recorded pause-video command, network order.
struct CMmMsPduPauseVideo {
  uint8_t byPduType = 0;
  uint32_t dwSessionId = 0;
  uint32_t dwSessionId2 = 0;
  uint32_t dwSourceId = 0;
  uint32_t dwPauseTime = 0;
  uint32_t dwPauseStatus = 0;
  uint32_t dwDataLength = 0;
  const uint8_t* pData = nullptr;  // into the decoded bytes
  uint16_t wWidth = 0;
  uint16_t wHeight = 0;
  // True when no read ran short.
  bool Decode(const uint8_t* bytes, uint32_t length);
};

class CMediaStreamCtl : public IQVXCCPSESink,
                        public IQVXPlayCCCtl,
                        public IVlxEncryptSink,
                        public IMediaStreamPlaySink {
 public:
  // The controller owns both players; null makes the engine's own.
  CMediaStreamCtl(std::unique_ptr<IMediaStreamPlay> video, std::unique_ptr<IMediaStreamPlay> audio);
  CMediaStreamCtl();
  ~CMediaStreamCtl() override;
  CMediaStreamCtl(const CMediaStreamCtl&) = delete;
  CMediaStreamCtl& operator=(const CMediaStreamCtl&) = delete;

  void SetHost(IQVXCCPSECtl* host) { m_pHost = host; }

  int NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t startTime, uint32_t endTime,
                        int download) override;
  int OnDataIndication(uint32_t channel, uint32_t subId, uint32_t kind, uint32_t length,
                       const unsigned char* bytes) override;
  int SetCurPlayTime(uint32_t) override { return 0; }
  int HandlePlayCmd(uint32_t command, uint32_t time) override;
  int HandleCtlInfo(uint32_t id, uintptr_t param, uint32_t size, const unsigned char* info) override;

  int Encrypt(unsigned char*, int, unsigned char**, int&) override { return 0; }
  int Decrypt(unsigned char* in, int len, unsigned char** out, int& outLen) override;
  int FreeBlock(unsigned char* block) override;

  int AVSyncRegister(uint32_t sourceId, uint32_t mediaType) override;
  int AVSyncUnRegister(uint32_t sourceId, uint32_t mediaType) override;
  int GetAVSyncController(IMmAVSyncController*& out) override;
  int GetEncryptSink(IVlxEncryptSink*& out) override;
  int GetPayloadInfo(tagMSPayloadInfo& out) override;

  void NotifyRenderSize(uint32_t sourceId);
  bool CreateEncryptEngine(const tagEncrypt_key* key);

  // State, for tests.
  uint32_t DataType() const { return m_dwDataType; }
  bool Jumped() const { return m_bJumped; }
  bool HasDecryptor();
  IMediaStreamPlay* VideoPlayer() const { return m_pVideo.get(); }
  IMediaStreamPlay* AudioPlayer() const { return m_pAudio.get(); }
  CIndexManager* Index() const { return m_pIndex.get(); }

 private:
  void OnIndexDataIndication(const unsigned char* bytes, uint32_t length);
  // A damaged record: the channel plays no more, answers code (a
  // QVX_MEDIA_FAIL_ code) to every record from now on, and says so once.
  void ChannelFailed(uint32_t code);
  uint32_t m_nFailure = 0;
  void OnRawDataIndication(const unsigned char* bytes, uint32_t length);
  void OnCommandDataIndication(const unsigned char* bytes, uint32_t length);
  void OnUserDataIndication(const unsigned char* bytes, uint32_t length);
  bool IsVideoRTPPacket(uint8_t type);
  bool IsAudioRTPPacket(uint8_t type);
  int SendEmptyRequest(uint32_t requestId, uint32_t start, uint32_t end);
  void DestroyEncryptEngine();

  IQVXCCPSECtl* m_pHost = nullptr;
  std::unique_ptr<IMediaStreamPlay> m_pVideo;
  std::unique_ptr<IMediaStreamPlay> m_pAudio;
  uint32_t m_dwStartTime = 0;
  uint32_t m_dwEndTime = 0;
  uint32_t m_dwTokenTime = 0;
  std::unique_ptr<CIndexManager> m_pIndex;
  bool m_bRenewIndex = false;
  bool m_bJumped = false;
  uint32_t m_dwDataType = MS_VERSION_T27_FR20;
  uint8_t m_bMute = 0;
  int m_nVolume = 0;
  bool m_bKeyLooked = false;
  std::mutex m_lock;  // the decryptor, the payload types, the size table
  std::unique_ptr<CNewMultMediaEncrypt> m_pDecryptor;
  IMmAVSyncController* m_pAVSync = nullptr;
  bool m_bPayloadLoaded = false;
  tagMSPayloadInfo m_payload{9, 108, 98, 111};
  CMSVideoSizeMap m_sizes;
};

// The process's one controller, as the exports see it.
extern CMediaStreamCtl* g_pMediaStreamCtl;
