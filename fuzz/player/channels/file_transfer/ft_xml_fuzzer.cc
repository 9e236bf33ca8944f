// The file-transfer XML readers: the probe, every record class and the
// manager's reader over the input text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "player/channels/file_transfer/qvx_ft_cc_mgr.h"
#include "player/channels/file_transfer/tnd_fsfile_xml.h"
#include "fuzz/player/channels/guarded_xml.h"

// Gives the same input to each XML reader in turn: first the guarded parse, then the type probe
// and the record classes, and last the manager. Each record class has its own object, so one parse
// leaves nothing behind for the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ParseXmlAtAGuardPage(data, size);
  CTndFsfileXML probe;
  probe.GetPDUType(text);
  CFsUserInfoPDU a;
  CFsDownFileInfoPDU b;
  CFsShareFileInfoPDU c;
  CFsFileRequestXML d;
  CFsFileAbortXML e;
  a.ParseXMLPDU(text);
  b.ParseXMLPDU(text);
  c.ParseXMLPDU(text);
  d.ParseXMLPDU(text);
  e.ParseXMLPDU(text);
  // Runs whether or not c parsed, so writing must cope with a record left empty or partly filled.
  TiXmlString out;
  c.XMLToStr(out);
  IQVXUICtrl ui;
  CQVXCCMgr mgr(&ui);
  IQVXCCMgr::CTempPdu pdu(0, 1009, 0, std::span<const uint8_t>(data, size));
  mgr.ParseFtCacheMessage(&pdu);
  return 0;
}
