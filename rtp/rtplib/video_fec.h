// The FEC half of the FEC-capable session. Sending: one H.264 frame
// described by a SliceInformation becomes data packets carrying the FEC
// extension info (at most 1148 NAL bytes each) and XOR FEC packets (payload
// type 110) after them, each handed to the sink with a priority. Receiving:
// data packets are filed by frame (timestamp) and slice, FEC packets repair
// single losses, and each frame leaves once as one frame packet, complete
// frames as soon as every older one has left, incomplete ones when the
// pending window is full or the frame cannot be filed. Nothing thrown
// while filing leaves onDataReceived. Runs on the thread that feeds the
// session; no locks.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/export.h"
#include "rtp/rtplib/fec_records.h"
#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/rtp_packet.h"
#include "rtp/rtplib/rtp_proc_ext.h"
#include "rtp/rtplib/rtp_session_data.h"

class QVX_EXPORT CVideoFec : public IRtpProcExt {
 public:
  static constexpr int kMaxPacks = 200;
  static constexpr int kSendPackets = 24;
  static constexpr size_t kHistory = 9;

  struct FrameState {
    bool integrated = false;
    uint8_t nri = 0;
    uint8_t frame_index = 0;
  };

  struct Slice {
    int first = 0;  // pack index of the slice's packet 0
    int count = 0;
    int received = 0;
    bool delivered = false;
    bool initialised = false;
  };

  class Frame {
   public:
    explicit Frame(CVideoFec& owner);
    ~Frame();
    void reset();
    // Files one pack (may throw out_of_range or e_overwrite).
    void onReceiveData(DataPack& pack, bool recovered);
    bool integrated();
    void forceHandover();
    void frameHandover();
    int onFecPackReceived(FecPack& fec, bool keep);

    uint32_t m_timestamp = 0;
    uint8_t m_frame_index = 0;
    bool m_in_use = false;
    bool m_first_slice_complete = false;
    uint16_t m_base_seq = 0;
    CRecycleArray<DataPack, kMaxPacks> m_packs;
    std::vector<Slice> m_slices;
    std::list<FecPack> m_kept_fec;
    bool m_integrated = false;
    CVideoFec& m_owner;

   private:
    size_t LeadingBytes(const Slice& s, int* packs);
  };

  CVideoFec(IMmRtpSessionSinkPlc* sink, __session_data& session);
  CVideoFec(const CVideoFec&) = delete;
  CVideoFec& operator=(const CVideoFec&) = delete;
  ~CVideoFec() override;

  // 0, or 10008 after an assertion line for bad arguments or a frame index
  // out of sequence (nothing sent, nothing changed).
  int onDataForSending(void* data, unsigned size, RTPEXT_PROFILE_ID profileId, void* profile,
                       unsigned profileSize, unsigned timestamp) override;
  void onDataReceived(RtpData& d) override;
  int getFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex, bool& integrated);

  static unsigned char genPacketPriority(bool fec, bool parameterSets, int nalType, int nri);
  size_t pending_frames() const { return m_frames.size(); }
  size_t made_frames() const { return m_made_frames; }
  uint32_t send_timestamp() const { return m_sendTimestamp; }
  uint8_t previous_frame_index() const { return m_prevFrameIndex; }

 private:
  // Sending.
  int processStaPacket(FrameData& frame);
  int processFuaPackets(FrameData& frame, int* n);
  int processFecPacket(CRTPPacket* p1, CRTPPacket* p2, FrameData& frame);
  void constructRtpPacket(FrameData& frame, const unsigned char* info, CRTPPacket& packet);
  CRTPPacket* nextPacket(size_t i);
  void doSendPacket(CRTPPacket& packet, unsigned char priority, bool flag);

  // Receiving.
  void OnFecPacket(RtpData& d);
  void OnDataPacket(RtpData& d);
  Frame* allocFrameForFecPack(FecPack& pack);
  Frame* allocFrame(DataPack& pack);
  void updateHistoryList();
  Frame* pumpAndFill(const DataPack& pack);
  Frame* requisitionFrame();
  void StartFrame(Frame& frame, const DataPack& pack);
  void HandOverReady();
  void cleanFrame(Frame* frame);
  bool InHistory(const std::deque<uint32_t>& history, uint32_t ts) const;
  void Retire(Frame* frame);

  IMmRtpSessionSinkPlc* m_sink;
  __session_data& m_session;
  std::deque<uint32_t> m_integratedHistory;
  std::deque<uint32_t> m_forcedHistory;
  std::map<uint32_t, FrameState> m_frameStates;
  std::list<Frame*> m_frames;
  std::list<Frame*> m_freeFrames;
  uint32_t m_receiveFrameLimit = 3;
  std::list<FecPack> m_waitingFecPacks;
  uint32_t m_sendTimestamp;
  uint8_t m_prevFrameIndex = 255;
  std::vector<std::unique_ptr<CRTPPacket>> m_sendPackets;
  size_t m_made_frames = 0;
};
