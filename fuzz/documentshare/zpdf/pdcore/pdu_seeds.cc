// Writes the PDU fuzz target's seed corpus with our own writers: a stream
// of every type in the current form, the same in the early form, one of
// enciphered PDUs, and a version-6 one.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "fuzz/documentshare/zpdf/pdfactory/fuzz_support.h"

namespace {

// Puts one byte ahead of the PDU stream. The fuzz target takes bit 0 of that byte as the cipher
// switch and starts reading PDUs after it. If the file can't be opened, nothing is written and the
// caller isn't told.
void Save(const std::string& dir, const char* name, unsigned char first, CPDMemArchive& ar) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

// Builds a fresh set on each call, so a change made to one set, such as its protocol version, does
// not carry over to the next stream. The order here is the order in the stream. PDUs pushed
// without any setter call go out with the values their constructors gave them.
std::vector<std::unique_ptr<CPDNetworkPDU>> EveryType() {
  std::vector<std::unique_ptr<CPDNetworkPDU>> all;
  auto app = std::make_unique<CPDApplicationPDU>();
  app->SetApplication(1);
  all.push_back(std::move(app));
  auto doc = std::make_unique<CPDDocumentPDU>();
  doc->SetAction(1);
  doc->SetDocumentID(0x10002).SetQVXFlag(0x0102);
  all.push_back(std::move(doc));
  auto page = std::make_unique<CPDPagePDU>();
  page->SetAction(8);
  page->SetPageID(2).SetDocumentID(5).SetPageWidth(9600).SetPageHeight(7200);
  all.push_back(std::move(page));
  auto annot = std::make_unique<CPDAnnotationPDU>();
  annot->SetAction(2);
  annot->SetAnnotationID(7);
  all.push_back(std::move(annot));
  auto view = std::make_unique<CPDViewingPDU>();
  view->SetAction(8);
  all.push_back(std::move(view));
  all.push_back(std::make_unique<CPDPriviledgePDU>());
  auto pointer = std::make_unique<CPDPointerPDU>();
  pointer->SetAction(2);
  pointer->SetNewPosition({100, 200});
  all.push_back(std::move(pointer));
  auto req = std::make_unique<CPDJavaRequirementPDU>();
  req->SetRequirement(1);
  req->SetPageSize({800, 600});
  all.push_back(std::move(req));
  all.push_back(std::make_unique<CPDObjectTablePDU>());
  all.push_back(std::make_unique<CPDPageTransitionPDU>());
  all.push_back(std::make_unique<CPDAnimationEventPDU>(tagPDAnimationEventPDU{13, 1, 5, 0, 0, 13}));
  all.push_back(std::make_unique<CPDRequestUpdateSessionDataPdu>(4));
  all.push_back(std::make_unique<CPDAckDocObjectPdu>());
  all.push_back(std::make_unique<CPDUserPageUpdatedPdu>(3, 1, 2, 1));
  auto begin = std::make_unique<CPDBeginImportFilePdu>();
  begin->SetFilename(L"slides.pdf");
  all.push_back(std::move(begin));
  all.push_back(std::make_unique<CPDEndImportFilePdu>());
  auto reorder = std::make_unique<CPDReorderDocPDU>();
  reorder->AddDocID(5);
  reorder->AddDocID(6);
  all.push_back(std::move(reorder));
  all.push_back(std::make_unique<CPDAdvancePagePDU>());
  all.push_back(std::make_unique<CPDLaserPointerPDU>());
  auto context = std::make_unique<CPDAnimEventPDU>();
  context->SetPDAnimEventPDUStru({133, 1, 5, 0, 0});
  CPDAnimContext ctx;
  ctx.SetPageNumber(1);
  context->SetAnimContext(&ctx);
  all.push_back(std::move(context));
  auto slides = std::make_unique<CPDSlideStatusPdu>();
  const unsigned short records[] = {1, 3};
  // The number of records is given twice, here with the array and again as the record count; both
  // are 2, matching the array.
  slides->SetSlideStatus(records, 2);
  slides->SetRecordCount(2);
  all.push_back(std::move(slides));
  auto info = std::make_unique<CPDPreDownloadInfoPDU>();
  short one = 1;
  // SetDocID below is passed no length, so the count is set first and has to match the array: 1
  // for the single id.
  info->SetDocCount(one);
  const unsigned long ids[] = {5};
  info->SetDocID(ids);
  all.push_back(std::move(info));
  auto pre = std::make_unique<CPDPreDownloadDocPDU>();
  unsigned long two = 2;
  // The length again precedes the data and counts the two letters without the terminating zero.
  pre->SetDocTitleLen(two);
  pre->SetDocTitle(reinterpret_cast<const unsigned char*>("ab"));
  all.push_back(std::move(pre));
  all.push_back(std::make_unique<CPDDocumentSettingsPDU>());
  auto qvx = std::make_unique<CPDQvxInfo>();
  qvx->SetType(16);
  // The block's size equals the bytes written at offset 0, the four letters without a terminator.
  CPDDataBlock block(4);
  block.Write(0, "data", 4);
  qvx->SetDataBlock(block);
  all.push_back(std::move(qvx));
  auto general = std::make_unique<CPDGeneralPDU>();
  long three = 3;
  // Three bytes, matching "xyz" without its terminator; as with the title, the length is set
  // before the pointer is passed.
  general->SetBufferLen(three);
  general->SetBuffer(reinterpret_cast<const unsigned char*>("xyz"));
  all.push_back(std::move(general));
  all.push_back(std::make_unique<CPDGroupedPDU>());
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  {
    CPDMemArchive current, early, six;
    // The last argument picks the form: 3 is the current one, which the target also uses for its
    // own writes, and 2 the early one. No cipher is bound yet.
    for (auto& pdu : EveryType()) pdu->SerializeToArchive(current, nullptr, 3);
    for (auto& pdu : EveryType()) pdu->SerializeToArchive(early, nullptr, 2);
    for (auto& pdu : EveryType()) {
      // Has to come before the write to affect it; the form stays 3, so this stream differs from
      // the first in its protocol version.
      pdu->SetProtocolVersion(6);
      pdu->SerializeToArchive(six, nullptr, 3);
    }
    // First byte 0 leaves bit 0 clear, so the target reads these three streams with no cipher
    // bound.
    Save(dir, "current", 0, current);
    Save(dir, "early", 0, early);
    Save(dir, "version6", 0, six);
  }
  pdfuzz::XorCipher cipher;
  // Binds the address of a local, so the cipher has to stay alive until it is unbound at the end.
  // Binding comes before the writes that need it.
  CPDCrypto::SetCipher(&cipher);
  CPDMemArchive enciphered;
  CPDAdvancePagePDU advance;
  advance.SetAction(1);
  // Encryption is asked for on each PDU as well as by binding the cipher, and must be set before
  // that PDU is written. The cipher XORs each byte with 0x5A and appends 0xEE, so an input of 01
  // 02 becomes 5B 58 EE.
  advance.SetEncryption(1);
  advance.SerializeToArchive(enciphered, nullptr, 3);
  CPDSlideStatusPdu slides;
  const unsigned short records[] = {2};
  slides.SetSlideStatus(records, 1);
  // One record in the array, so the count is 1.
  slides.SetRecordCount(1);
  slides.SetEncryption(1);
  slides.SerializeToArchive(enciphered, nullptr, 3);
  CPDBeginImportFilePdu begin;
  begin.SetFilename(L"abc");
  begin.SetEncryption(1);
  begin.SerializeToArchive(enciphered, nullptr, 3);
  // First byte 1 sets bit 0, which makes the target bind the same XorCipher; with 0 it would read
  // this stream with no cipher to undo the XOR.
  Save(dir, "enciphered", 1, enciphered);
  // Unbinds before the local cipher is destroyed on return.
  CPDCrypto::SetCipher(nullptr);
  return 0;
}
