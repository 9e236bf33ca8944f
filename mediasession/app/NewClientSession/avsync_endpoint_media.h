// What the source and listen endpoints share: the per-medium source id and
// registered flag, with the same node check.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "mediasession/common/cm_result.h"

namespace avsync_detail {

// Both the node and the medium must match before anything is stored, so a refused call leaves the
// two ids as they were. The id's value is not checked: 0 is stored like any other.
template <class Endpoint>
int SetSourceID(Endpoint& e, std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media) {
  if (node != e.m_dwNodeID) return static_cast<int>(CM_RESULT_FAILURE);
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO)
    e.m_dwVideoSourceID = source;
  else if (media == AV_SYNC_MEDIA_TYPE_AUDIO)
    e.m_dwAudioSourceID = source;
  else
    return static_cast<int>(CM_RESULT_FAILURE);
  return 0;
}

// A foreign node, another medium and a stored id of 0 all answer 0, so a caller cannot tell them
// apart by the result.
template <class Endpoint>
std::uint32_t GetSourceID(const Endpoint& e, std::uint32_t node, AV_SYNC_MEDIA_TYPE media) {
  if (node != e.m_dwNodeID) return 0;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) return e.m_dwVideoSourceID;
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO) return e.m_dwAudioSourceID;
  return 0;
}

// Non-zero means registered here, while CanBeReuse answers 0 for yes.
template <class Endpoint>
int IsRegister(const Endpoint& e, std::uint32_t node, AV_SYNC_MEDIA_TYPE media) {
  if (node != e.m_dwNodeID) return 0;
  if (media == AV_SYNC_MEDIA_TYPE_VIDEO) return e.m_bIsVideoRegisted;
  if (media == AV_SYNC_MEDIA_TYPE_AUDIO) return e.m_bIsAudioRegisted;
  return 0;
}

// 0 when neither medium is registered.
template <class Endpoint>
int CanBeReuse(const Endpoint& e) {
  return (e.m_bIsAudioRegisted || e.m_bIsVideoRegisted) ? static_cast<int>(CM_RESULT_FAILURE) : 0;
}

}  // namespace avsync_detail
