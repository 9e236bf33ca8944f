// The application-sharing channel's controller: reads the recording's
// session table and index records into sessions, walks the sessions for
// each data request and sends the merged ranges, answers the play commands
// and hands each delivered record to the decoder (HandleAsPDU) in order.
// Everything runs on the player's main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "mediachannels/appshare/as_qvx2_session.h"
#include "outside/playercontract/qvx_cc_interface.h"

class CAsQvx2Playback;

class CAsQvx2PSESink : public IQVXCCPSESink {
 public:
  explicit CAsQvx2PSESink(CAsQvx2Playback* owner) : m_pOwner(owner) {}
  int NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end, int download) override;
  int OnDataIndication(uint32_t channel, uint32_t subCode, uint32_t kind, uint32_t length,
                       const unsigned char* bytes) override;
  int SetCurPlayTime(uint32_t) override { return 0; }

 private:
  CAsQvx2Playback* m_pOwner;
};

class CAsQvx2PlayCtl : public IQVXPlayCCCtl {
 public:
  explicit CAsQvx2PlayCtl(CAsQvx2Playback* owner) : m_pOwner(owner) {}
  int HandlePlayCmd(uint32_t command, uint32_t time) override;
  int HandleCtlInfo(uint32_t infoType, uintptr_t value, uint32_t length, const unsigned char* bytes) override;

 private:
  CAsQvx2Playback* m_pOwner;
};

class CAsQvx2Playback {
 public:
  CAsQvx2Playback() = default;
  CAsQvx2Playback(const CAsQvx2Playback&) = delete;
  CAsQvx2Playback& operator=(const CAsQvx2Playback&) = delete;

  virtual void OnSwitchFullScrn(int) {}
  virtual int OnPlay(uint32_t) { return 1; }
  virtual ~CAsQvx2Playback() { Cleanup(); }
  virtual int NewInstance(void*) { return 0; }
  virtual void DeleteInstance() {}
  virtual int HandleAsPDU(const uint8_t*, uint32_t, const uint8_t*, uint32_t, int) { return 0; }
  virtual void ClearScreen() {}
  // 0 when either out pointer is null.
  virtual int Initialize(uint32_t channel, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                         IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl);

  int NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end, int download);
  int OnDataIndication(uint32_t channel, uint32_t subCode, uint32_t kind, uint32_t length,
                       const unsigned char* bytes);
  int HandlePlayCmd(uint32_t command, uint32_t time);
  int HandleCtlInfo(uint32_t infoType, uintptr_t value);

  void OnSkip(uint32_t time);
  void OnEnterNewSession();
  void ClearASPPlaybackedCache() { m_playbackedCache.RemoveAll(); }
  void Cleanup();

  // Index entry bodies (without the length word) of a record's file; 0,
  // or the QVX_MEDIA_FAIL_ code of what is wrong with the entry.
  uint32_t ParseIndexData(std::span<const uint8_t> entry, uint32_t fileId);
  CAsQvx2Session* AddSession(uint32_t start, uint32_t end);
  CAsQvx2Session* GetSession(uint32_t time) const;
  CAsQvx2Session* GetPreviousSession(uint32_t time) const;
  size_t GetSessionCount() const { return m_sessions.size(); }
  CAsQvx2Session* GetSessionAt(size_t i) const { return m_sessions[i].get(); }
  uint32_t GetASPVersion() const { return m_dwASPVersion; }
  int GetRangeOffset() const { return m_bRangeOffset; }
  int GetJumpFlag() const { return m_bJump; }
  const CASPCacheMap& PlaybackedCache() const { return m_playbackedCache; }

 private:
  int HandleInitPDUBuffer(std::span<const uint8_t> bytes);
  int HandleUserDataPDUBuffer(std::span<const uint8_t> bytes);
  int HandleAsPDUBuffer(uint32_t subCode, std::span<const uint8_t> bytes);
  int HandleAsPDUBufferASP(uint32_t subCode, std::span<const uint8_t> bytes);
  int HandleSessionInfo(std::span<const uint8_t> bytes);
  struct HeldRecord {
    uint32_t subCode = 0;
    std::vector<uint8_t> payload, extra;
  };
  void Deliver(uint32_t subCode, uint32_t stamp, std::vector<uint8_t> payload, std::vector<uint8_t> extra);
  void Decode(uint32_t subCode, const std::vector<uint8_t>& payload, const std::vector<uint8_t>& extra);
  // In playback, asks for the cache records that the records stamped at
  // stamp need and this playback has not had; true when the host took the
  // request and waits for its answer.
  bool RequestLackingCaches(uint32_t stamp);
  void ReleaseHeld();
  // A damaged record: the channel plays no more and answers code (a
  // QVX_MEDIA_FAIL_ code) to every record from now on.
  void ChannelFailed(uint32_t code);
  int RequestData(uint32_t requestId, uint32_t start, uint32_t end, const std::vector<tagReqFileInfo>& ranges);

  uint32_t m_nFailure = 0;
  // The data-file pieces the index entries named so far, by id, and those
  // the entries of the index being read need.
  std::set<uint32_t> m_namedPieces;
  std::vector<uint32_t> m_neededPieces;
  // The offset of the last ASP entry of the index being read, or none yet:
  // a piece runs from its entry's offset to the next entry's.
  std::optional<uint32_t> m_lastASPOffset;
  int m_bSessionTable = 0;  // a session table (1008) came
  int m_bRangeOffset = 0;
  int m_bFirstRequest = 1;
  int m_bReadyNotified = 0;
  uint32_t m_dwASPVersion = 3;
  std::vector<std::unique_ptr<CAsQvx2Session>> m_sessions;
  CASPCacheMap m_playbackedCache;
  uint32_t m_dwJumpTime = 0;
  int m_bJump = 0;
  uint32_t m_dwChannel = 0;
  IQVXCCPSECtl* m_pHostCtl = nullptr;
  std::unique_ptr<CAsQvx2PSESink> m_pSink;
  std::unique_ptr<CAsQvx2PlayCtl> m_pPlayCtl;
  // A record whose caches were asked for, held until their answer ends
  // (sub code 2002); what comes meanwhile is that answer.
  int m_bWaitCaches = 0;
  HeldRecord m_held;
};

// Sorts ranges by file and offset and joins touching ones of one file
// (both of nonzero length).
std::vector<tagReqFileInfo> MergeReqFileInfo(std::vector<tagReqFileInfo> ranges);
