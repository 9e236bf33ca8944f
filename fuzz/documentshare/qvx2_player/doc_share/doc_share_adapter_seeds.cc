// Writes the seeds of the playback adapter's fuzz target with our own
// record writers: a cache index, a jump waiting for two cache records, a
// sync record while blocked, and index data.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "fuzz/documentshare/qvx2_player/doc_share/doc_share_adapter_fuzz.h"
#include "outside/playercontract/qvx_pdu.h"

namespace {

// Builds three step streams in memory, jump, blocked and records, and writes each to the directory
// given as the first argument. Small builders fill a record, serialize it and return its bytes,
// which AdapterFuzzStep then frames and appends. Steps are replayed in the order they are
// appended, so an index goes in before the play commands that follow it.
typedef std::vector<uint8_t> Bytes;

// The directory must already exist: a file that cannot be opened is skipped and the exit code
// stays 0.
void Save(const std::string& dir, const std::string& name, const Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Copies the bytes out, so the result outlives the archive.
Bytes Archive(CPDMemArchive& ar) { return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

Bytes InitBlock(uint32_t session, uint32_t file, bool end, const Bytes& data) {
  CPSESendInitPDU pdu(1);
  pdu.Set(session, file, end, data);
  return QVXPduToBytes(pdu);
}

Bytes CacheIndex() {
  CPDMemArchive ar;
  // Entries go back to back into one archive; id 1 gets offset 0x100 and id 8 gets 0x800.
  for (unsigned id = 1; id <= 8; ++id) {
    CQVXCacheIndexRecord r;
    r.m_nSize = 16;
    r.m_nOffset = id * 0x100;
    r.m_nCacheID = id;
    r.m_nDocID = 0x10000;
    r.SerializeTo(ar);
  }
  return InitBlock(99, 1, true, Archive(ar));
}

Bytes Cache(uint32_t id) {
  CPSESendCachePDU pdu(1);
  pdu.Set(5, id, 0, Bytes(40, static_cast<uint8_t>(id)));
  return QVXPduToBytes(pdu);
}

Bytes Sync(uint32_t t) {
  CPSESendSyncPDU pdu(1);
  pdu.Set(0, t);
  return QVXPduToBytes(pdu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];

  Bytes jump;
  AdapterFuzzStep(jump, 6, 0, CacheIndex());
  AdapterFuzzStep(jump, 12, 1, {}, 0);
  AdapterFuzzStep(jump, 12, 5, {}, 4000);
  // The argument counts in hundreds, so 40 with length 5000 requests [4000, 5000], starting at the
  // play time set just before.
  AdapterFuzzStep(jump, 13, 40, {}, 5000);
  AdapterFuzzStep(jump, 10, 0, Cache(1));
  // Operation 4 is the same kind as operation 10 above (1005), but on channel 6, and the odd
  // argument selects sub id 2002.
  AdapterFuzzStep(jump, 4, 1, Cache(2));
  AdapterFuzzStep(jump, 14, 3, {});
  Save(dir, "jump", jump);

  Bytes blocked;
  AdapterFuzzStep(blocked, 0, 0, CacheIndex());  // the cache index as an index block of session 99
  AdapterFuzzStep(blocked, 12, 1, {}, 100);
  AdapterFuzzStep(blocked, 16, 3, {});
  AdapterFuzzStep(blocked, 3, 0, Sync(150));
  AdapterFuzzStep(blocked, 3, 0, Sync(400));
  AdapterFuzzStep(blocked, 15, 1, {});
  Save(dir, "blocked", blocked);

  CQVXIndexRecord r;
  r.m_nTime = 1000;
  r.m_oPayLoad.m_nType = 9;
  r.m_oPayLoad.m_nEventType = 3;
  r.m_oPayLoad.m_nDocID = 0x10000;
  CPDMemArchive index;
  r.SerializeTo(index);
  // The record is reused, so the second entry keeps time 1000 and the document id.
  r.m_oPayLoad.m_nType = 3;
  r.m_oPayLoad.m_nEventType = 11;
  r.SerializeTo(index);
  CPSESendUserPDU roster(2);
  roster.SetTimes(0, 10, 90000, 0, 0);
  Bytes records;
  AdapterFuzzStep(records, 0, 0, InitBlock(3, 1, false, Archive(index)));
  AdapterFuzzStep(records, 1, 0, QVXPduToBytes(roster));
  AdapterFuzzStep(records, 12, 4, {}, 0);
  AdapterFuzzStep(records, 12, 6, {}, 0);
  Save(dir, "records", records);
  return 0;
}
