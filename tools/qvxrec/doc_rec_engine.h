// The conference engine a presenter's session runs on while the recording
// tool writes its document channel. It stands where the conference
// service's recorder would: every payload record the session's recorder
// hands it (ApeSendData right after a Config(-200, {APE handle, 40})
// marker) becomes one index record at the script's current time, and every
// shared-data block announced with the 128 marker goes into the recording's
// data file as one cache record, with its entry in the cache index.
// Ids are handed out one by one or in runs. Everything else the session
// sends is taken and dropped.
//
// Assumes the blocks it is handed live in the process's memory-block table
// (CPDDataBlock handles). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_arm_base.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "outside/qvxpfw/recording.h"

namespace qvxrec {

class DocRecordingEngine : public CArmNodeControllerBase {
 public:
  // The document channel's session id in the index blocks, the cache
  // index's session id, and the ids the engine hands out.
  static constexpr uint32_t kDocSession = 6;
  static constexpr uint32_t kCacheSession = 99;
  static constexpr unsigned long kApeHandle = 0x51;
  static constexpr unsigned long kFirstEntity = 0x1000;

  // Play time of what is written next, in ms from the start.
  void SetTime(uint32_t ms) { time_ = ms; }

  // ---- what was written ----------------------------------------------------
  struct IndexRecord {
    uint32_t time;
    std::vector<uint8_t> bytes;  // one CQVXIndexRecord
  };
  const std::vector<IndexRecord>& IndexRecords() const { return index_; }
  // The cache-index records (CQVXCacheIndexRecord, back to back) and the
  // data file they point into (cache records, back to back).
  const std::vector<uint8_t>& CacheIndex() const { return cache_index_; }
  const std::vector<uint8_t>& CacheData() const { return cache_data_; }
  // Payload records that did not read as one and were left out.
  int refused() const { return refused_; }

  // Adds the index records to channel (each a kind-1001 index block at its
  // time, and after the last of each time a sync record of that time), the
  // cache index as one block at time 0 naming dataFileId, and the data
  // file. False (error set) when the channel is missing or the
  // file id is taken.
  bool WriteInto(qvxpfw::Recording& rec, uint32_t channel, uint32_t dataFileId, std::string* error) const;

  // ---- IArmNodeController --------------------------------------------------
  int Config(short code, unsigned long parameter) override;
  int ApeAttach(IArmApeSink*, char*, unsigned short, unsigned long* apeHandle) override {
    if (apeHandle != nullptr) *apeHandle = kApeHandle;
    return 0;
  }
  int ApeSendData(unsigned long apeHandle, unsigned long destination, short priority, unsigned char* data,
                  unsigned long length, int, unsigned long) override;
  int ApeGetBufferedData(unsigned long, short, unsigned long* bytes) override {
    if (bytes != nullptr) *bytes = 0;
    return 0;
  }
  int AllocHandle(unsigned long* id) override;
  int ApeSendSharedData(unsigned long apeHandle, unsigned long entityId, unsigned long memHandle,
                        unsigned long groupId) override;
  int ApeGetSendingSharedDataCount(unsigned long, int* count) override {
    if (count != nullptr) *count = 0;
    return 0;
  }
  int ApeGetSendingSharedDataInfoByIndex(unsigned long, int, unsigned long*) override { return 1; }
  int ApeGetSendingSharedDataInfo(unsigned long, unsigned long, unsigned long*) override { return 1; }
  int ApeRequestSharedData(unsigned long, unsigned long, IArmSharedDataSink*) override { return 1; }
  int ApeRequestSharedDataFirst(unsigned long, unsigned long) override { return 1; }
  int GetNodeRecord(unsigned long, ARMNodeRecord**) override { return 1; }
  // A run of count ids, confirmed to sink from the calling thread's run
  // loop as the conference service confirms it: after the call returns.
  int AllocHandle(unsigned long apeHandle, unsigned long count, IArmAllocHandleSink* sink) override;
  // No cipher: the session is recorded in the clear.
  int Encrypt(unsigned long, unsigned long, unsigned char*, unsigned long*, unsigned char**, int) override { return 1; }
  int Decrypt(unsigned long, unsigned long, unsigned char*, unsigned long*, unsigned char**, int) override { return 1; }
  int VerifyUserCertificate(unsigned long, unsigned char*, unsigned long) override { return 1; }
  int AllocNameHandle(unsigned long, NameHandle*, IArmAllocHandleSink*) override { return 1; }
  int ApeRequestSharedDataEx(unsigned long, unsigned long, IArmSharedDataSink*, unsigned long) override { return 1; }
  int NCMemoryAlloc(unsigned long, unsigned long*) override { return 1; }
  int NCMemoryAddRef(unsigned long) override { return 1; }
  int NCMemoryRelease(unsigned long) override { return 1; }
  int NCMemoryGetSize(unsigned long, unsigned long*) override { return 1; }
  int NCMemoryWrite(unsigned long, unsigned long, const unsigned char*, unsigned long) override { return 1; }
  int NCMemoryRead(unsigned long, unsigned long, unsigned char*, unsigned long) override { return 1; }

 private:
  enum class Mark { kNone, kPayload, kSharedData };
  Mark mark_ = Mark::kNone;
  uint32_t time_ = 0;
  unsigned long next_entity_ = kFirstEntity;
  int refused_ = 0;
  std::vector<IndexRecord> index_;
  // Scratch archives of the payload records, kept from one to the next.
  CPDMemArchive in_;
  CPDMemArchive out_;
  std::vector<uint8_t> cache_index_;
  std::vector<uint8_t> cache_data_;
};

}  // namespace qvxrec
