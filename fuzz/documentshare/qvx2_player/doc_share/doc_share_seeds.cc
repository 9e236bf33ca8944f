// Writes the seeds of the recorded-playback fuzz targets with our own
// writers: index blocks, a cache-index block and node-command PDUs.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/dvsrc/pd_qvx_base.h"

namespace {

// Writes seeds for the three readers of the playback target: node-command PDUs, an index block and
// a cache index. The PDUs are built first because two of them are also embedded whole in index
// records. Index appends one record per call to a shared archive, which is saved once all the
// records are in.
void Save(const std::string& dir, const std::string& name, const unsigned char* p, size_t n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  if (n != 0) std::fwrite(p, 1, n, f);
  std::fclose(f);
}

void Save(const std::string& dir, const std::string& name, CPDMemArchive& ar) {
  Save(dir, name, ar.GetBuffer(), static_cast<size_t>(ar.GetArchiveSize()));
}

// The bytes are taken by value, so they stay alive until SerializeTo has run. An empty vector
// skips Attach and leaves the record without a payload. Every record gets time 1000, so only their
// order in the archive separates them in time.
void Index(CPDMemArchive& ar, unsigned char type, unsigned char event, std::vector<unsigned char> pdu) {
  CQVXIndexRecord r;
  r.m_nTime = 1000;
  r.m_oPayLoad.m_nType = type;
  r.m_oPayLoad.m_nEventType = event;
  r.m_oPayLoad.m_strToc = "toc";
  r.m_oPayLoad.m_nDocID = 0x10000;
  r.m_oPayLoad.m_nPageID = 1;
  if (!pdu.empty()) r.m_oPayLoad.m_oData.Attach(pdu.data(), static_cast<unsigned long>(pdu.size()), 0);
  r.SerializeTo(ar);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDNodePath path;
  // Push order is document, page, object; the first two match the ids Index puts in its records.
  path.Push(0x10000);
  path.Push(1);
  path.Push(7);
  const unsigned char data[] = {0xAB, 0xCD, 0x01};
  const unsigned char added[] = {0xFF};
  CPDUSender pub(path, PD_NODECMD_PUBLIC_DATA, CPDUSenderPubdataBag(PD_USERDATA_SET, 5, 1, data, 3, added, 1));
  // Unlike the public bag, this one carries two data bytes and no added data, so the reader also
  // meets an empty added part.
  CPDUSender pri(path, PD_NODECMD_PRIVATE_DATA,
                 CPDUSenderPridataBag(PD_USERDATA_SET, 1, 9, 4, data, 2, nullptr, 0));
  // The target sends everything but private data to the public-data reader, this PDU included.
  CPDUSender obj(path, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, data, 3));
  Save(dir, "node_public", pub.GetFirst(), pub.GetSize());
  Save(dir, "node_private", pri.GetFirst(), pri.GetSize());
  Save(dir, "node_object", obj.GetFirst(), obj.GetSize());

  CPDMemArchive index;
  // A document PDU header of the current form with action 3, then others.
  Index(index, 2, 129, {0x07, 0x10, 0x00, 0x02, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0});
  Index(index, 9, 3, {1, 2, 3});
  Index(index, 80, 42, std::vector<unsigned char>(pub.GetFirst(), pub.GetFirst() + pub.GetSize()));
  Index(index, 34, 44, std::vector<unsigned char>(obj.GetFirst(), obj.GetFirst() + obj.GetSize()));
  Index(index, 5, 0, {});
  Save(dir, "index_block", index);

  CPDMemArchive cache;
  for (unsigned id = 1; id <= 3; ++id) {
    CQVXCacheIndexRecord r;
    // Offsets run from 0x1000 for id 1 to 0x3000 for id 3.
    r.m_nOffset = id * 0x1000;
    r.m_nCacheID = id;
    r.m_nDocID = 0x10000;
    r.SerializeTo(cache);
  }
  Save(dir, "cache_index", cache);
  return 0;
}
