// The session-control rights of the local user: the presenter flag, the
// rights a presenter has and the rights every other participant has. Each
// document owns a context, but the flag and both words are process-wide,
// so every document answers alike. The presenter word starts with every
// right; the session narrows it.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CDvSessionCtrlContext : public CPDObject {
 public:
  static constexpr uint32_t kAllPrivileges = 0xFFFFFFFFu;

  CDvSessionCtrlContext() = default;
  CDvSessionCtrlContext(const CDvSessionCtrlContext&) = delete;
  CDvSessionCtrlContext& operator=(const CDvSessionCtrlContext&) = delete;

  bool IsPresenter() const { return m_bPresenter != 0; }
  void SetPresenter(int on) { m_bPresenter = on != 0 ? 1 : 0; }
  // True when every one of bits is set in the presenter's (presenter
  // non-zero) or the others' word; no bits is always true.
  bool CanDo(int presenter, unsigned long bits) const {
    const uint32_t b = static_cast<uint32_t>(bits);
    return (Word(presenter) & b) == b;
  }
  // Sets (grant non-zero) or clears bits in the selected word.
  void SetCanDo(int presenter, unsigned long bits, int grant) {
    uint32_t& w = presenter != 0 ? m_dwPresenterFlags : m_dwClientFlags;
    const uint32_t b = static_cast<uint32_t>(bits);
    w = grant != 0 ? (w | b) : (w & ~b);
  }

  // The presenter's word, then the others' (u32 each); 1.
  int SerializeToArchive(CPDArchive& ar) {
    ar << m_dwPresenterFlags << m_dwClientFlags;
    return 1;
  }
  // Reads both words; a presenter keeps its own word and takes only the
  // others'. 0, changing nothing, when the two words are not there whole.
  int SerializeFromArchive(CPDArchive& ar) {
    uint32_t presenter = 0, client = 0;
    ar >> presenter >> client;
    if (ar.HasReadError()) return 0;
    if (m_bPresenter == 0) m_dwPresenterFlags = presenter;
    m_dwClientFlags = client;
    return 1;
  }

  // Back to the start state (not presenter, presenter all, others none).
  static void ResetForTesting() {
    m_bPresenter = 0;
    m_dwPresenterFlags = kAllPrivileges;
    m_dwClientFlags = 0;
  }

  static inline int32_t m_bPresenter = 0;
  static inline uint32_t m_dwPresenterFlags = kAllPrivileges;
  static inline uint32_t m_dwClientFlags = 0;

 private:
  static uint32_t Word(int presenter) {
    return presenter != 0 ? m_dwPresenterFlags : m_dwClientFlags;
  }
};
