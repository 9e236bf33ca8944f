// The video channel's controller: takes the channel's records and play
// commands from the host, keeps the recording index and its users, picks
// the receive path from the index version (an RTP session for 8193 and
// 8194, the video engine's listen channel for 8195 and 8196), answers data
// requests with the byte ranges of the data files, and hands completed
// frames and decoded pictures to its sink.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "mediachannels/common/index/index_manager.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "rtp/rtplib/i_mm_rtp_session.h"
#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"

class CNewMultMediaEncrypt;
class IMmAVSyncController;
class CRTPPacket;
struct video_frame_struct_;

inline constexpr uint32_t kVideoChannel = 21;
inline constexpr uint32_t kVideoTypeBeforeT27 = 8193;
inline constexpr uint32_t kVideoTypeT27 = 8194;
inline constexpr uint32_t kVideoTypeSvc = 8195;
inline constexpr uint32_t kVideoTypeSvc2 = 8196;
inline constexpr uint16_t kRawMediaPacketFlag = 0x40;

// How the controller drives the instance object.
class IMMVideoCtlSink {
 public:
  virtual void ShowIncomingFrame(CRTPPacket& packet) = 0;
  virtual void ShowBlankFrame() = 0;
  virtual void WaitForKeyFrame(bool wait) = 0;
  virtual void SetPlayReady(bool ready) = 0;
  virtual void SetPlayDataType(uint32_t type) = 0;
  virtual int RenderFrame(uint32_t sourceId, unsigned char* bytes, int length, video_frame_struct_* format) = 0;
  // A picture of a frame whose record time is known: straight play draws
  // it at play time drawnAt (however late the engine hands it over), and
  // one a jump caught up to may be drawn before or after that.
  virtual int RenderFrameDrawnAt(uint32_t sourceId, unsigned char* bytes, int length, video_frame_struct_* format,
                                 uint32_t /*drawnAt*/) {
    return RenderFrame(sourceId, bytes, length, format);
  }
  virtual void SetPlayUserName(const unsigned char* bytes, int length) = 0;
  // The play time, as the host hands it over.
  virtual void SetPlayTime(uint32_t) {}
  virtual ~IMMVideoCtlSink() = default;
};

// The recorded video-version command: u8 PDU type (34), session id, u32
// version, network order. A failed read leaves PDU type 16.
struct CMmQvxVersion {
  uint8_t m_byPduType = 0;
  uint32_t m_dwSessionId = 0;
  uint32_t m_dwVersion = 0;
  void Decode(const uint8_t* bytes, uint32_t length);
};

class CVideoCtl : public IQVXCCPSESink,
                  public IQVXPlayCCCtl,
                  public IMmRtpSessionSinkPlc,
                  public IVlxVideoDeliverer,
                  public IVlxEncryptSink {
 public:
  explicit CVideoCtl(IMMVideoCtlSink* sink);
  ~CVideoCtl() override;
  CVideoCtl(const CVideoCtl&) = delete;
  CVideoCtl& operator=(const CVideoCtl&) = delete;

  int Initialize(IQVXCCPSECtl* host);

  // Record sink and play control: 0 for success, 1 otherwise.
  int NotifyRequestData(uint32_t requestId, uint32_t sessionId, uint32_t startTime, uint32_t endTime,
                        int download) override;
  int OnDataIndication(uint32_t channel, uint32_t subId, uint32_t kind, uint32_t length,
                       const unsigned char* bytes) override;
  int SetCurPlayTime(uint32_t time) override;
  int HandlePlayCmd(uint32_t command, uint32_t time) override;
  int HandleCtlInfo(uint32_t, uintptr_t, uint32_t, const unsigned char*) override { return 0; }

  // RTP session sink.
  int OnRTPFrameSendIndicate(CRTPPacket&) override { return 0; }
  int OnRtcpSendIndicate(unsigned char*, int, _rtcp_type_t, unsigned int) override { return 0; }
  int OnRTPFrameRecvIndicate(CRTPPacket& packet, int type) override;
  int OnNetStatusIndicate(NetStatusInfo*, unsigned int) override { return 0; }
  int OnRTPFrameSendIndicate(CRTPPacket&, unsigned char) override { return 0; }

  // Picture deliverer.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;
  int32_t DeliverImage(IVlxVideoSample* sample) override;

  // Cipher hook of the listen channel.
  int Encrypt(unsigned char*, int, unsigned char**, int&) override { return 0; }
  int Decrypt(unsigned char* in, int len, unsigned char** out, int& outLen) override;
  int FreeBlock(unsigned char*) override { return 0; }

  // State, for the instance object and tests.
  uint32_t DataType() const { return m_dwDataType.load(); }
  uint32_t SourceId() const { return m_dwSourceId; }
  uint32_t PlayTime() const { return m_dwPlayTime; }
  bool RenderEnabled() const { return m_bRenderEnabled.load(); }
  IMMRTPSession* RtpSession() const { return m_pRtpSession; }
  IVlxVideoListenChannel* ListenChannel() const { return m_pListenChannel; }
  CNewMultMediaEncrypt* Decryptor() const { return m_pDecryptor.get(); }
  CIndexManager* Index() const { return m_pIndex.get(); }
  CMMPlayUserInfoMap& Users() { return m_users; }

 private:
  void OnIndexDataIndication(const unsigned char* bytes, uint32_t length);
  void OnRawDataIndication(const unsigned char* bytes, uint32_t length, uint32_t recorded, bool hidden);
  // The packets a jump handed over go to the listen channel together, once
  // the last of them came: of their pictures only the one due at the jump
  // time and those after it are drawn.
  void FlushCatchUp();
  // A damaged record: the channel plays no more, answers code (a
  // QVX_MEDIA_FAIL_ code) to every record from now on, and says so once.
  void ChannelFailed(uint32_t code);
  void OnCommandDataIndication(const unsigned char* bytes, uint32_t length);
  void OnUserDataIndication(const unsigned char* bytes, uint32_t length);
  void RestartReceivePath();
  void CreateRtpSession();
  void DestroyRtpSession();
  int ResetListenChannel();
  void DetachListenChannel();
  bool GetAVSyncControl();
  int AVSyncRegister(uint32_t newSource, uint32_t oldSource);
  int AVSyncUnRegister(uint32_t source);
  void RemoveAVSyncControl();
  bool CreateEncryptEngine(const tagEncrypt_key* key);
  int SetSessionEncryptKey(const tagEncrypt_key* key);
  void DestroyEncryptEngine();
  int SendEmptyRequest(uint32_t requestId, uint32_t start, uint32_t end);
  const PlayUserInfo* FindUser(uint32_t source);

  IMMVideoCtlSink* m_pSink;
  uint32_t m_nFailure = 0;
  std::unique_ptr<CIndexManager> m_pIndex;
  IQVXCCPSECtl* m_pHost = nullptr;
  IMMRTPSession* m_pRtpSession = nullptr;
  uint32_t m_dwPlayTime = 0;
  uint32_t m_dwRecordStart = 0;
  uint32_t m_dwRecordEnd = 0;
  uint32_t m_dwTokenTime = 0;
  bool m_bRebuildIndex = false;
  std::atomic<uint32_t> m_dwSourceId{0};
  bool m_bJumped = false;
  std::atomic<uint32_t> m_dwDataType{kVideoTypeBeforeT27};
  uint32_t m_dwLastSequence = 0;
  bool m_bKeyApplied = false;
  IVlxEngine* m_pEngine = nullptr;
  IVlxVideoListenChannel* m_pListenChannel = nullptr;
  std::atomic<bool> m_bRenderEnabled{true};
  CMMPlayUserInfoMap m_users;
  IMmAVSyncController* m_pAVSync = nullptr;
  std::unique_ptr<CNewMultMediaEncrypt> m_pDecryptor;
  // From a jump command to the end of what the jump hands over (main
  // thread): the engine road's packets, held.
  struct HeldPacket {
    std::vector<unsigned char> bytes;
    uint32_t stamp = 0;     // RTP time stamp in ms (its 90 kHz / 90)
    uint32_t recorded = 0;  // the record's play time
    uint32_t lag = 0;       // the heard sound's lag when it came
    bool media = false;     // of the media payload type (not FEC)
  };
  bool m_bCatchingUp = false;
  std::vector<HeldPacket> m_held;
  // Shared with the engine's deliver thread: the frames handed to the
  // engine lately, in the order they came, with the record time of each
  // one's first packet and the heard sound's lag it came with (straight
  // play hands a record over that late after its time), by which each
  // picture is drawn at the play time straight play draws it at. While the
  // pictures a jump caught up to decode, those before m_dwShowFrom are not
  // drawn.
  struct FrameTime {
    uint32_t stamp = 0;  // RTP time stamp in ms, as the pictures carry it
    uint32_t recorded = 0;
    uint32_t lag = 0;
    bool caughtUp = false;  // handed over by a jump
  };
  static constexpr size_t kFramesKept = 32;
  static void NoteFrame(std::vector<FrameTime>& frames, uint32_t stamp, uint32_t recorded, uint32_t lag, bool caughtUp);
  uint32_t DrawnAt(size_t k) const;  // of m_frames[k], under the lock
  std::mutex m_catchUpLock;
  bool m_bSkipping = false;
  uint32_t m_dwShowFrom = 0;
  std::vector<FrameTime> m_frames;
};
