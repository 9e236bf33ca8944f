#include "tools/qvxrec/doc_rec_engine.h"

#include <limits>
#include <span>

#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/dvsrc/pd_qvx_record.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/run_loop.h"

namespace qvxrec {
namespace {

void Append(std::vector<uint8_t>& to, CPDMemArchive& ar) {
  const uint8_t* b = ar.GetBuffer();
  to.insert(to.end(), b, b + ar.GetArchiveSize());
}

}  // namespace

int DocRecordingEngine::Config(short code, unsigned long parameter) {
  if (code != CPDQvxRecord::kConfigRecord || parameter == 0) return 0;
  const auto* words = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(parameter));
  mark_ = words[1] == CPDQvxRecord::kMarkPayload      ? Mark::kPayload
          : words[1] == CPDQvxRecord::kMarkSharedData ? Mark::kSharedData
                                                      : Mark::kNone;
  return 0;
}

int DocRecordingEngine::ApeSendData(unsigned long, unsigned long, short, unsigned char* data, unsigned long length,
                                    int, unsigned long) {
  const bool payload = mark_ == Mark::kPayload;
  mark_ = Mark::kNone;
  // What goes to the session itself is not part of the recording.
  if (!payload || data == nullptr) return 0;
  // Both archives serve every record: one read in place on the caller's
  // bytes, one written from its start again.
  in_.Attach(data, length, 0);
  in_.SetReadError(false);
  CQVXIndexRecord record;
  record.m_nTime = time_;
  // Read in place: the PDU bytes are written out again before the call ends.
  record.m_oPayLoad.SetBorrowData(true);
  const bool read = record.m_oPayLoad.SerializeFrom(in_, length) && static_cast<unsigned long>(in_.Tell()) == length;
  in_.Attach(nullptr, 0, 0);
  if (!read) {
    // A record that does not read back would not play: it is left out and
    // counted, and the session goes on.
    ++refused_;
    return 0;
  }
  out_.Seek(CPDArchive::PDSeekBegin, 0);
  if (!record.SerializeTo(out_)) {
    ++refused_;
    return 0;
  }
  const uint8_t* written = out_.GetBuffer();
  index_.push_back(IndexRecord{time_, std::vector<uint8_t>(written, written + out_.Tell())});
  return 0;
}

int DocRecordingEngine::AllocHandle(unsigned long* id) {
  if (id == nullptr) return 1;
  *id = next_entity_++;
  return 0;
}

int DocRecordingEngine::AllocHandle(unsigned long apeHandle, unsigned long count, IArmAllocHandleSink* sink) {
  if (sink == nullptr || count == 0 || count > std::numeric_limits<uint32_t>::max() - next_entity_) return 1;
  const unsigned long first = next_entity_;
  next_entity_ += count;
  // The sink learns of the run only once its request is on record.
  platform::RunLoop::Current().PostTask(
      [sink, apeHandle, count, first] { sink->AllocHandleConfirm(apeHandle, count, 0, first); });
  return 0;
}

int DocRecordingEngine::ApeSendSharedData(unsigned long, unsigned long entityId, unsigned long memHandle,
                                          unsigned long groupId) {
  const bool announced = mark_ == Mark::kSharedData;
  mark_ = Mark::kNone;
  if (!announced) return 0;
  CPDDataBlock block;
  if (block.FromHandle(memHandle) != 0) return 0;
  std::vector<uint8_t> bytes(block.GetSize());
  if (!bytes.empty() && block.Read(0, bytes.data(), bytes.size()) != bytes.size()) return 0;
  if (cache_data_.size() > std::numeric_limits<uint32_t>::max() - bytes.size() - 64) return 1;

  CQVXCacheIndexRecord entry;
  entry.m_nOffset = static_cast<uint32_t>(cache_data_.size());
  entry.m_nCacheID = static_cast<uint32_t>(entityId);
  entry.m_nDocID = static_cast<uint32_t>(groupId);
  CPDMemArchive ar;
  entry.SerializeTo(ar);
  Append(cache_index_, ar);

  CPSESendCachePDU cache;
  cache.Set(kDocSession, static_cast<uint32_t>(entityId), 0, bytes);
  const std::vector<uint8_t> written = QVXPduToBytes(cache);
  cache_data_.insert(cache_data_.end(), written.begin(), written.end());
  return 0;
}

bool DocRecordingEngine::WriteInto(qvxpfw::Recording& rec, uint32_t channel, uint32_t dataFileId,
                                   std::string* error) const {
  qvxpfw::RecordedChannel* c = rec.FindChannel(channel);
  if (c == nullptr) {
    if (error != nullptr) *error = "channel " + std::to_string(channel) + " is not declared";
    return false;
  }
  if (!cache_index_.empty() && rec.FindDataFile(dataFileId) != nullptr) {
    if (error != nullptr) *error = "file " + std::to_string(dataFileId) + " is declared twice";
    return false;
  }
  if (!cache_index_.empty()) {
    CPSESendInitPDU index;
    index.Set(kCacheSession, dataFileId, true, cache_index_);
    qvxpfw::RecordedRecord r;
    r.time = 0;
    r.kind = QVX_PSE_SEND_CC_INIT_DATA;
    r.bytes = QVXPduToBytes(index);
    c->records.push_back(std::move(r));
    rec.AddDataFile(dataFileId, cache_data_);
  }
  for (size_t k = 0; k < index_.size(); ++k) {
    const IndexRecord& i = index_[k];
    CPSESendInitPDU block;
    block.Set(kDocSession, 0, false, i.bytes);
    qvxpfw::RecordedRecord r;
    r.time = i.time;
    r.kind = QVX_PSE_SEND_CC_INIT_DATA;
    r.bytes = QVXPduToBytes(block);
    c->records.push_back(std::move(r));
    // The channel plays up to its last sync record: each moment of the
    // session is followed by one, so what happened then shows then.
    if (k + 1 == index_.size() || index_[k + 1].time != i.time) {
      CPSESendSyncPDU sync;
      sync.Set(0, i.time);
      qvxpfw::RecordedRecord s;
      s.time = i.time;
      s.kind = QVX_PSE_SEND_CC_SYNC_DATA;
      s.bytes = QVXPduToBytes(sync);
      c->records.push_back(std::move(s));
    }
  }
  rec.SortRecords();
  return true;
}

}  // namespace qvxrec
