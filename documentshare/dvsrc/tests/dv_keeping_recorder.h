// A recorder for the view's tests: it keeps a copy of every payload record
// and every announced block it is handed instead of writing them through
// the engine, so that a hook's records can be checked field by field, and
// it lets a test switch recording and the mode directly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/dvsrc/pd_qvx_record.h"

class KeepingRecorder : public CPDQvxRecord {
 public:
  // A payload as it was handed over: its fields and a copy of its bytes
  // (the payload only borrows them for the call).
  struct KeptPayload {
    uint8_t eventType;
    uint8_t type;
    uint8_t flag;
    uint32_t docId, pageId, objId, param1, param2;
    std::string toc;
    std::vector<unsigned char> bytes;
    short priority;
    unsigned long target;
  };

  void SetRecording(bool on) { m_bIsRecording = on ? 1 : 0; }
  void SetPlayMode(bool on) { m_bQvxPlayingMode = on ? 1 : 0; }
  void SetMode(unsigned long mode) { m_dwMode = static_cast<uint32_t>(mode); }
  // What SendPdu answers.
  bool answer = true;

  bool SendPdu(CQVXPayLoad& payload, short priority, unsigned long target) override {
    const unsigned char* data = payload.m_oData.GetMem();
    const unsigned long size = payload.m_oData.GetSize();
    m_payloads.push_back({payload.m_nEventType, payload.m_nType, payload.m_nFlag,
                          payload.m_nDocID, payload.m_nPageID, payload.m_nObjID,
                          payload.m_nParam1, payload.m_nParam2, payload.m_strToc.c_str(),
                          data != nullptr ? std::vector<unsigned char>(data, data + size)
                                          : std::vector<unsigned char>(),
                          priority, target});
    return answer;
  }
  const std::vector<KeptPayload>& GetRecordedPayloads() const { return m_payloads; }
  bool SendData(unsigned long id, unsigned long handle) override {
    m_recordedBlocks.push_back({id, handle});
    return true;
  }
  const std::vector<std::pair<unsigned long, unsigned long>>& GetRecordedBlocks() const {
    return m_recordedBlocks;
  }

 private:
  std::vector<std::pair<unsigned long, unsigned long>> m_recordedBlocks;
  std::vector<KeptPayload> m_payloads;
};
