// The document channel's records: an index block of one index record per
// line, a cache-index block, and a cache record.
#include <span>
#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "outside/playercontract/qvx_pdu.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

// Builds the three record kinds of a document channel from script lines. The two index builders
// serialize their records into a memory archive and wrap its buffer in an init PDU, while the
// cache builder puts the payload bytes straight into a cache PDU. Nothing is kept between lines,
// so offsets and ids are taken as given and the script must make them agree. The all-ones constant
// stands for an id or parameter that the line leaves out.
constexpr uint32_t kNone = 0xFFFFFFFF;

bool BuildDocIndex(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  // end= defaults to 0 here, so a line closes the block only when it says so. The cache index
  // defaults to 1, as one line holds all its entries.
  const uint32_t session = n("session", 6), file = n("file", 0), end = n("end", 0), ts = n("ts", time);
  const uint32_t type = n("type", 0), event = n("event", 0), flag = n("flag", 0);
  const uint32_t doc = n("doc", kNone), page = n("page", kNone), obj = n("obj", kNone);
  const uint32_t p1 = n("p1", kNone), p2 = n("p2", kNone);
  if (!n.ok) return false;
  // Checked ahead of the casts below, where 256 would become 0.
  if (type > 0xFF || event > 0xFF || flag > 0xFF) return Fail(error, "type, event and flag are bytes");
  auto payload = args.Payload(error);
  if (!payload) return false;
  CQVXIndexRecord r;
  r.m_nTime = ts;
  CQVXPayLoad& p = r.m_oPayLoad;
  p.m_nType = static_cast<uint8_t>(type);
  p.m_nEventType = static_cast<uint8_t>(event);
  p.m_nFlag = static_cast<uint8_t>(flag);
  p.m_nDocID = doc;
  p.m_nPageID = page;
  p.m_nObjID = obj;
  p.m_nParam1 = p1;
  p.m_nParam2 = p2;
  // An empty payload leaves the data member as constructed. payload lives to the end of the
  // function, so the pointer stays valid while the record is serialized.
  if (!payload->empty()) p.m_oData.Attach(payload->data(), static_cast<unsigned long>(payload->size()), 0);
  CPDMemArchive ar;
  if (!r.SerializeTo(ar)) return Fail(error, "the index record does not write");
  CPSESendInitPDU pdu;
  // The span is a view into the archive's buffer. ar is declared before pdu and therefore outlives
  // it.
  pdu.Set(session, file, end != 0,
          std::span<const uint8_t>(ar.GetBuffer(), static_cast<size_t>(ar.GetArchiveSize())));
  out = QVXPduToBytes(pdu);
  return true;
}

// entry=ID:OFFSET[:DOC] tokens, in order.
bool BuildDocCacheIndex(const RecordArgs& args, uint32_t, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t file = n("file", 0), end = n("end", 1);
  if (!n.ok) return false;
  CPDMemArchive ar;
  for (const std::string& entry : args.All("entry")) {
    const size_t a = entry.find(':');
    // Keeps b at npos when there is no first colon, since a + 1 would wrap to 0.
    const size_t b = a == std::string::npos ? a : entry.find(':', a + 1);
    auto id = ParseNumber(entry.substr(0, a));
    // With 3:4096 there is no second colon, so the count is huge and substr stops at the end of
    // the token, giving 4096. With 3:4096:12 the count is 6 - 1 - 1 = 4, giving the same offset
    // and leaving 12 for the document.
    auto offset = a == std::string::npos ? std::nullopt : ParseNumber(entry.substr(a + 1, b - a - 1));
    // A missing DOC must be a present optional holding kNone; an empty optional would be refused
    // below as a parse failure.
    auto doc = b == std::string::npos ? std::optional<uint32_t>(kNone) : ParseNumber(entry.substr(b + 1));
    if (!id || !offset || !doc) return Fail(error, "entry=" + entry + " is not ID:OFFSET[:DOC]");
    CQVXCacheIndexRecord r;
    r.m_nSize = CQVXCacheIndexRecord::kRecordSize;
    r.m_nOffset = *offset;
    r.m_nCacheID = *id;
    r.m_nDocID = *doc;
    r.SerializeTo(ar);
  }
  // An empty archive means that no entry was written, and a block without entries is refused.
  if (ar.GetArchiveSize() == 0) return Fail(error, "no entry=");
  CPSESendInitPDU pdu;
  // The session is fixed at 99 here; no key changes it.
  pdu.Set(99, file, end != 0, std::span<const uint8_t>(ar.GetBuffer(), static_cast<size_t>(ar.GetArchiveSize())));
  out = QVXPduToBytes(pdu);
  return true;
}

// Unlike the index builders, this one refuses an empty payload.
bool BuildDocCache(const RecordArgs& args, uint32_t, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t session = n("session", 6), id = n("id", 0);
  if (!n.ok) return false;
  auto payload = args.Payload(error);
  if (!payload) return false;
  if (payload->empty()) return Fail(error, "a cache record needs its bytes");
  CPSESendCachePDU pdu;
  pdu.Set(session, id, 0, *payload);
  out = QVXPduToBytes(pdu);
  return true;
}

}  // namespace

// The first two words share one record type and differ only in what their builders put inside the
// block.
void RegisterDocRecordBuilders(RecordBuilderTable& t) {
  t.Add("doc_index", {QVX_PSE_SEND_CC_INIT_DATA, "session file end ts type event flag doc page obj p1 p2 text hex",
                      "document index block of one index record (PDU bytes from text= or hex=)", BuildDocIndex});
  t.Add("doc_cacheindex", {QVX_PSE_SEND_CC_INIT_DATA, "file end entry",
                           "document cache index: entry=ID:OFFSET[:DOC] tokens", BuildDocCacheIndex});
  t.Add("doc_cache", {QVX_PSE_SEND_CC_CACHE_DATA, "session id text hex", "document cache record of block id",
                      BuildDocCache});
}

}  // namespace qvxrec
