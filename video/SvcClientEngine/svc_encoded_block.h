// One access unit of a listen channel while its NAL units arrive: each unit
// (start code included) is copied into a sample of the channel's layer pool
// and kept in RTP sequence order; PopFrame concatenates them into one Annex B
// byte stream for the decoder. No lock: one thread assembles and decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

class CVlxSample;
class CVlxVideoListenChannel;

class CEncodedFrame {
 public:
  class CEncodedLayer {
   public:
    // Copies the unit into a pooled sample; stays empty when that fails.
    CEncodedLayer(CEncodedFrame* owner, unsigned char* data, unsigned long length);
    virtual ~CEncodedLayer();  // the sample goes back to its pool
    CEncodedLayer(const CEncodedLayer&) = delete;
    CEncodedLayer& operator=(const CEncodedLayer&) = delete;

    CEncodedFrame* m_pOwner;
    CVlxSample* m_pSample = nullptr;
    unsigned long m_dwLen;
    unsigned short m_wSeq = 0;
  };

  // timestamp in ms (the RTP timestamp / 90); sequence of the opening packet.
  CEncodedFrame(CVlxVideoListenChannel* owner, unsigned long timestamp, unsigned short sequence);
  ~CEncodedFrame();
  CEncodedFrame(const CEncodedFrame&) = delete;
  CEncodedFrame& operator=(const CEncodedFrame&) = delete;

  // One unit of more than 4 octets; equal sequence numbers keep their order.
  void Cache(unsigned char* data, unsigned long length, unsigned short sequence);
  // length: the room at out on entry, the octets written on success.
  // 0; 0x80000001 no unit; 0x80000002 too little room (that unit and the
  // ones after it stay); 0x80000006 no owner, no out or a unit without data;
  // 10001 no room at all. Units copied or discarded have left the frame.
  int PopFrame(unsigned char* out, unsigned long& length);

  CVlxVideoListenChannel* Owner() const { return m_pOwner; }
  uint32_t ArrivalTime() const { return m_dwArrivalTime; }
  uint32_t Timestamp() const { return m_dwTimestamp; }
  unsigned short Sequence() const { return m_wSeq; }
  int32_t TotalLength() const { return m_nTotalLength; }
  size_t LayerCount() const { return m_Layers.size(); }

  uint32_t m_dwPlayTime = 0;
  bool m_bPlayTimeKnown = false;

 private:
  uint32_t m_dwArrivalTime;
  uint32_t m_dwTimestamp;
  unsigned short m_wSeq;
  int32_t m_nTotalLength = 0;
  std::list<CEncodedLayer*> m_Layers;
  CVlxVideoListenChannel* m_pOwner;
};
