// Picture receivers and the fan-out list every picture producer keeps.
// CDelivererMgr holds one reference per entry, in insertion order, and
// takes its recursive lock for each whole operation: a walk calls out under
// it, so a receiver may take locks of its own but must not append to or
// remove from the list that is calling it. Other threads simply wait.
#pragma once

#include <cstdint>
#include <vector>

#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_unknown.h"

class IVlxVideoDeliverer : public IYwUnknown {
 public:
  // A receiver that keeps the sample beyond the call adds a reference.
  virtual int32_t DeliverImage(IVlxVideoSample* sample) = 0;

 protected:
  ~IVlxVideoDeliverer() = default;
};

typedef unsigned long (*VlxEnumDelivererCallback)(IVlxVideoDeliverer* deliverer, void* user);

class IVlxVideoProvider : public IYwUnknown {
 public:
  // A null deliverer or callback: VLX_E_INVALIDARG.
  virtual int32_t AppendVideoDeliverer(IVlxVideoDeliverer* deliverer) = 0;
  virtual int32_t RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer) = 0;
  virtual int32_t EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user) = 0;

 protected:
  ~IVlxVideoProvider() = default;
};

// Kind 1, the only one: a shared surface handle.
constexpr unsigned long VA_D3D9Ex_ShareHandle = 1;

// Nine 32-bit words; the ones not named here are passed on unchanged.
struct VAShareHandleInfo {
  uint32_t uiReserved0;
  uint32_t uiWidthSH;
  uint32_t uiHeightSH;
  uint32_t uiReserved3;
  uint32_t uiReserved4;
  int32_t lImageLeft;  // the picture on the surface; right and bottom exclusive
  int32_t lImageTop;
  int32_t lImageRight;
  int32_t lImageBottom;
};
static_assert(sizeof(VAShareHandleInfo) == 36, "nine 32-bit words");

struct VAContent {
  unsigned long vatype;
  void* pInfo;  // VAShareHandleInfo for kind 1
};

// Receivers of pictures that stay in a shared surface; producers find it
// by QueryInterface on a deliverer.
class IVlxVideoDeliverer_VA : public IYwUnknown {
 public:
  virtual int32_t VAGetCurrentSupportedType(unsigned long* mask) = 0;  // bit value 1 = kind 1
  virtual int32_t VADeliverImage(const VAContent* content) = 0;

 protected:
  ~IVlxVideoDeliverer_VA() = default;
};

class CDelivererMgr {
 public:
  CDelivererMgr() = default;
  virtual ~CDelivererMgr();  // ClearAll
  CDelivererMgr(const CDelivererMgr&) = delete;
  CDelivererMgr& operator=(const CDelivererMgr&) = delete;

  // A pointer already in the list changes nothing.
  void AppendVideoDeliverer(IVlxVideoDeliverer* deliverer);
  // The first equal entry; an absent one changes nothing.
  void RemoveVideoDeliverer(IVlxVideoDeliverer* deliverer);
  // Each entry in order, referenced around its call; a non-zero result
  // ends the walk.
  void EnumVideoDeliverer(VlxEnumDelivererCallback callback, void* user);
  bool HasDeliverer();
  // Every entry, whatever each answers.
  void DoDeliverImage(IVlxVideoSample* sample);
  void ClearAll();

 private:
  std::vector<IVlxVideoDeliverer*> m_Deliverers;
  CVlxMutex m_mutex;
};
