// A viewer that logs what playback hands it and answers harmlessly.
#pragma once

#include <string>
#include <vector>

#include "documentshare/dvsrc/qvx_doc_view.h"

namespace docsharetest {

// One QVX_OnDataIndication call as it arrived. The bytes are copied inside the call, so a test can
// read them after the caller has reused or released its buffer.
struct Delivery {
  unsigned short priority;
  std::vector<unsigned char> bytes;
  // The caller's own pointer, kept only to compare with a known buffer; it must not be read
  // through later, since nothing here keeps that memory alive.
  const unsigned char* address;
  unsigned long sender;
};

// Existence and readiness questions are answered with false, so playback meets an empty view.
// LogView derives from this class and overrides the answers its tests need.
class FakeDocView : public IQVXDocView {
 public:
  std::vector<Delivery> deliveries;

  bool QVX_OnInitArm(IArmNodeController*) override { return true; }
  int QVX_OnDataIndication(unsigned short priority, unsigned char* bytes, unsigned long length,
                           unsigned long sender) override {
    // A length of 0 makes an empty copy but still adds a delivery, so empty indications are
    // counted too.
    deliveries.push_back({priority, std::vector<unsigned char>(bytes, bytes + length), bytes, sender});
    return 0;  // the view's answer does not change the target's
  }
  bool QVX_IsDocExist(unsigned long) override { return false; }
  bool QVX_IsPageExist(unsigned long, int) override { return false; }
  bool QVX_IsPageReady(unsigned long, int) override { return false; }
  bool QVX_IsHMFObjectExist(unsigned long, unsigned long, unsigned long) override { return false; }
  bool QVX_SwitchDocument(unsigned long, unsigned char) override { return true; }
  bool QVX_ChangeCurrentPage(unsigned long, int, unsigned char) override { return false; }
  // The value for no active document; it matches the -1 the page queries below give, and LogView
  // starts from the same value.
  unsigned long QVX_GetActiveDocID() override { return 0xFFFFFFFF; }
  int QVX_GetCurrentPagePos(unsigned long) override { return -1; }
  bool QVX_ClearAllAnimatingItems(unsigned long, int) override { return false; }
  bool QVX_ClearAllAnnotations(unsigned long, int) override { return false; }
  bool QVX_ClearAllDocuments() override { return true; }
  bool QVX_CloseDocument(unsigned long) override { return true; }
  bool QVX_SetZoom(unsigned long, int) override { return true; }
  void* QVX_GetNodeByPath(void*) override { return nullptr; }
  int QVX_GetActivePageID(unsigned long) override { return -1; }
  int QVX_EnableQuickStar(unsigned char) override { return 0; }
  int QVX_GenPDU(CPDMemArchive&, unsigned char*, unsigned long, unsigned short*, unsigned long) override {
    return 1;
  }
};

}  // namespace docsharetest
