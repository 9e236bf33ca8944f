// Seeds of the file-transfer manager target (mgr_frames.h), from our own
// writers: a version and a roster, then binary and XML offers, requests,
// aborts and downloads, raw and cached, with passes between.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/player/channels/mgr_frames.h"
#include "player/channels/common/tests/test_records.h"
#include "player/channels/file_transfer/fs_file_pdu.h"

namespace {

// Builds two seed files, binary and xml, in the folder given as the first argument. Both begin
// with the same version and roster frames. File payloads are wrapped in a raw or common-cache
// record, and AddFrame puts an op byte and a length in front; empty step frames between them let
// the manager work on what it has been handed so far. A binary payload is a zero 16-bit word, the
// PDU type and then the fields, and the byte order must be set before the first of these is
// written.
std::string Payload(CDvPdu& pdu) {
  TNDMemoryOutputStream out;
  TNDDataStream s(&out);
  s.SetByteOrder(TNDDataStream::kNetworkOrder);
  s << uint16_t{0} << pdu.GetPduType();
  pdu.SerializeTo(s);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

// T needs the sender, file name and user id setters. The ids 12 and 13 are those given to Ann and
// Bob in the roster that main writes.
template <class T>
std::string File(const char* src, const char* dest) {
  T pdu;
  pdu.SetSenderName("Ann");
  pdu.SetFNameSrc(src);
  pdu.SetFNameDest(dest);
  pdu.SetUserIDFrom(12);
  pdu.SetUserIDTo(13);
  return Payload(pdu);
}

std::vector<uint8_t> Cache(uint32_t time, const std::string& payload) {
  CPSESendCommonCachePDU pdu(2);
  pdu.Set(0, time, 0, 0, 0, 0, 0,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return QVXPduToBytes(pdu);
}

// Opening with "wb" replaces the seed of an earlier run; if the path cannot be opened nothing is
// written, so the folder has to exist beforehand.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using mgrfuzz::AddFrame;
  std::vector<uint8_t> s;
  AddFrame(s, 0, VersionRecord("1.10"));
  AddFrame(s, 1, RosterRecord(0, 10000000, {Entry({Node(4096, 12, "Ann"), Node(8192, 13, "Bob")}, 2, 0, 2)}, 1700000000));
  CFsFileOfferPdu offer;
  offer.SetSenderName("Ann");
  offer.SetFNameSrc("C:\\docs\\report.pdf");
  offer.SetUserIDFrom(12);
  offer.SetFileSize(2049);
  CIpUserInfoPdu ip;
  ip.SetNodeID(4096);
  ip.SetUserID(12);
  ip.SetIpAddress("10.0.0.2");
  ip.SetUserName("Ann");
  std::vector<uint8_t> binary = s;
  // One raw record carries two payloads back to back, each with its own zero word and type.
  AddFrame(binary, 2, RawRecord(1000, Payload(ip) + Payload(offer)));
  // With no bytes the whole frame is 4, 0, 0: the step op and a zero length.
  AddFrame(binary, mgrfuzz::kStep, {});
  AddFrame(binary, 2, RawRecord(2000, File<CFsFileRequestPdu>("/a/b", "")));
  AddFrame(binary, 2, RawRecord(3000, File<CFileDownloadedPDU>("", "D:\\e.txt")));
  AddFrame(binary, mgrfuzz::kStep, {});
  AddFrame(binary, 3, Cache(4000, File<CFsFileAbortPdu>("HD:c", "")));
  AddFrame(binary, mgrfuzz::kStep, {});
  Save(dir + "/binary", binary);
  const std::string file =
      "<sendername>Ann</sendername><useridfrom>12</useridfrom><useridto>13</useridto>"
      "<filesrcname><![CDATA[C:\\a\\b.txt]]></filesrcname><filedestname>/x/b.txt</filedestname>";
  std::vector<uint8_t> xml = s;
  AddFrame(xml, 2, RawRecord(1000, "<fs ver=\"1.0\" type=\"1\"><nid>4096</nid><uid>12</uid><un>Ann</un><ip>10.0.0.1</ip></fs>"));
  AddFrame(xml, 2, RawRecord(2000, "<fs ver=\"1.0\" type=\"2\">" + file + "<filesize>20</filesize><downnodeid>2</downnodeid></fs>"));
  AddFrame(xml, mgrfuzz::kStep, {});
  AddFrame(xml, 3, Cache(3000, "<fs ver=\"1.0\" type=\"7\">" + file + "<abreason>1</abreason></fs>"));
  AddFrame(xml, mgrfuzz::kStep, {});
  Save(dir + "/xml", xml);
  return 0;
}
