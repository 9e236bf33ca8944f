// Writes file-transfer records into a fuzz corpus folder: binary payloads
// for .../fuzz_ft_binary_corpus, XML texts for .../fuzz_ft_xml_corpus.
#include <fstream>
#include <string>
#include <vector>

#include "player/channels/file_transfer/fs_file_pdu.h"

namespace {

// Writes a numbered set of record payloads, one per file, for either the XML or the binary
// file-transfer reader. The folder name decides which set is built, and a seed's place in the list
// becomes its file name. The payloads are bare, with no manager framing or record header around
// them, since those readers take the record bytes directly.
void Write(const std::string& dir, int n, const std::string& bytes) {
  std::ofstream(dir + "/seed" + std::to_string(n), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The stream is switched to network order before anything is written, because the readers expect
// it; a zero 16-bit word and the type then precede the fields that SerializeTo adds.
std::string Payload(CDvPdu& pdu) {
  TNDMemoryOutputStream out;
  TNDDataStream s(&out);
  s.SetByteOrder(TNDDataStream::kNetworkOrder);
  s << uint16_t{0} << pdu.GetPduType();
  pdu.SerializeTo(s);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  std::vector<std::string> seeds;
  // The match is on a substring of the path, so a folder whose path lacks it gets the binary set.
  if (dir.find("fuzz_ft_xml") != std::string::npos) {
    const std::string file =
        "<sendername>Ann</sendername><useridfrom>12</useridfrom><useridto>13</useridto>"
        "<filesrcname><![CDATA[C:\\a\\b.txt]]></filesrcname><filedestname>/x/b.txt</filedestname>";
    seeds = {"<fs ver=\"1.0\" type=\"1\"><nid>1</nid><uid>12</uid><un>Ann</un><ip>10.0.0.1</ip></fs>",
             "<fs ver=\"1.0\" type=\"2\">" + file + "<filesize>20</filesize><downnodeid>2</downnodeid></fs>",
             "<?xml version=\"1.0\"?><fs ver=\"1.0\" type=\"3\">" + file + "<filesize>2049</filesize></fs>",
             "<fs ver=\"1.0\" type=\"5\">" + file + "<filelocaldir>D:\\in</filelocaldir></fs>",
             "<fs ver=\"1.0\" type=\"7\">" + file + "<abreason>1</abreason></fs>"};
  } else {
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
    CFsNewFilePdu nf;
    nf.SetFileLastWriteTimeInfo("2024");
    // The first seed joins two records, so a reader has to find where one ends and the next
    // begins.
    seeds = {Payload(ip) + Payload(offer), Payload(offer), File<CFsFileRequestPdu>("/a/b", ""),
             File<CFsFileAbortPdu>("HD:c", ""), File<CFileDownloadedPDU>("", "D:\\e.txt"), Payload(nf)};
  }
  // Five XML seeds become seed0 to seed4, and six binary ones seed0 to seed5.
  for (size_t i = 0; i < seeds.size(); ++i) Write(dir, static_cast<int>(i), seeds[i]);
  return 0;
}
