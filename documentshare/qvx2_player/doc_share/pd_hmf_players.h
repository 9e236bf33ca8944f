// The three kinds of embedded-object node. Each drives its live object
// through object command data so that it follows the playback timeline,
// and recognises the object's announcement that it is ready.
//   CPDKqinlayplayer  movies, sounds, Flash and unknown kinds: video-status
//                     commands (u32 total, u32 sub-command, payload)
//   CPDRecorderObj    the recorder object: player records (CPlayerPdu)
//   CPDWebObj         the web object: no timeline, never waits
// The page picks the kind from the high four bits of a record's flag byte
// (PDMakeHmfNode); the kind is never taken from a path or a name in the
// recording.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/qvx2_player/doc_share/pd_pdu_hmf.h"
#include "documentshare/qvx2_player/doc_share/pd_player_pdu.h"
#include "documentshare/qvx2_player/doc_share/pd_video_status.h"

enum : unsigned char { kHmfFlagKindMask = 0xF0, kHmfFlagFlash = 0x30, kHmfFlagRecorder = 0x40, kHmfFlagWeb = 0x50 };

class CPDKqinlayplayer : public CPDPduHmfObj {
 public:
  enum : uint32_t { kSubReady = 9, kSubStatus = 10, kSubInitUI = 255 };
  enum : uint32_t { kHeaderSize = 8 };

  CPDKqinlayplayer(CPDPduPage& page, uint32_t objectId, uint32_t createTime);
  ~CPDKqinlayplayer() override;

  bool OnActive(uint32_t t, IQVXDocView& view) override;
  bool SeekTo(IQVXDocView& view) override { return SeekTo(m_nLastTime, view); }
  bool SeekTo(uint32_t t, IQVXDocView& view) override;
  bool Stop(IQVXDocView& view) override;
  bool Pause(uint32_t t, IQVXDocView& view) override;
  bool Resume(uint32_t t, IQVXDocView& view) override;
  bool OnCommandData(const unsigned char* data, unsigned long length, uint32_t sender, uint32_t reserved,
                     IQVXDocView& view) override;
  bool IsNeedWait() override;
  bool InitUI(IQVXDocView& view);
  // Sends (length + 8, sub-command, payload). False, sending nothing, for
  // a negative length, one whose total would not fit, or no memory.
  bool OnPackCommandData(int sub, const void* payload, int length, IQVXDocView& view);

  uint32_t GetStatusTime() const { return m_nStatusTime; }
  const CVideoStatus& GetRecordedStatus() const { return m_oStatus; }
  // The object is a Flash object (its records' kind).
  void SetFlash(bool flash) { m_bFlash = flash; }

 private:
  bool SendStatus(const CVideoStatus& status, IQVXDocView& view);
  bool PassesGate(uint32_t t, IQVXDocView& view);
  // Moves a position on by ms of play.
  static void RunOn(CVideoPosEx& pos, uint32_t ms);

  uint32_t m_nStatusTime = 0;
  CVideoStatus m_oStatus;
  bool m_bFlash = false;
};

class CPDRecorderObj : public CPDPduHmfObj {
 public:
  CPDRecorderObj(CPDPduPage& page, uint32_t objectId, uint32_t createTime);
  ~CPDRecorderObj() override;

  bool OnActive(uint32_t t, IQVXDocView& view) override;
  bool SeekTo(IQVXDocView& view) override { return SeekTo(m_nLastTime, view); }
  bool SeekTo(uint32_t t, IQVXDocView& view) override;
  bool Stop(IQVXDocView& view) override;
  bool Pause(uint32_t t, IQVXDocView& view) override;
  bool Resume(uint32_t t, IQVXDocView& view) override;
  bool Synchronize(uint32_t t, IQVXDocView& view, unsigned char active) override;
  bool PreRequestShareData(uint32_t from, uint32_t to, std::vector<unsigned long>& ids) override;
  bool PreDispatchUserData(NodeCmdType type, short priority, uint32_t sender, uint32_t room, UserDataOpt opt,
                           IQVXDocView& view) override;
  bool OnCommandData(const unsigned char* data, unsigned long length, uint32_t sender, uint32_t reserved,
                     IQVXDocView& view) override;
  bool IsNeedWait() override { return true; }
  bool InitUI(IQVXDocView& view);

  uint32_t GetStatusTime() const { return m_nStatusTime; }
  const CPlayerPdu& GetRecordedPdu() const { return m_oPdu; }

 private:
  // The fixed part of a copy of the record (42 bytes; its data stays
  // behind).
  bool Send(CPlayerPdu& pdu, IQVXDocView& view);
  // What Pause and Resume require of the recorded record.
  bool RecordAllowsPlayCommand() const;
  // A playing state report, a seek or a play command.
  bool IsSendingKind() const;

  uint32_t m_nStatusTime = 0;
  CPlayerPdu m_oPdu;
};

class CPDWebObj : public CPDPduHmfObj {
 public:
  using CPDPduHmfObj::CPDPduHmfObj;
  ~CPDWebObj() override;

  bool OnActive(uint32_t t, IQVXDocView& view) override;
  bool SeekTo(IQVXDocView&) override { return true; }
  bool SeekTo(uint32_t, IQVXDocView&) override { return true; }
  bool Stop(IQVXDocView&) override { return true; }
  bool Pause(uint32_t, IQVXDocView&) override { return true; }
  bool Resume(uint32_t, IQVXDocView&) override { return true; }
  bool OnCommandData(const unsigned char*, unsigned long, uint32_t, uint32_t, IQVXDocView&) override {
    return true;
  }
  bool IsNeedWait() override { return false; }
};

// The node of the kind the flag byte names.
std::unique_ptr<CPDPduHmfObj> PDMakeHmfNode(unsigned char flag, CPDPduPage& page, uint32_t objectId,
                                            uint32_t createTime);
