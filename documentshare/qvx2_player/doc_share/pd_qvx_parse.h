// Walks a recording's document-sharing index (index records) or its cache
// index (cache-index records) and hands what it finds to a member function
// of its caller: a new interpreter per index record, the working record
// per cache-index record. Also the interpreter factory.
#pragma once

#include <cstddef>

#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/dvsrc/pd_qvx_names.h"

// Recording event types that the factory folds or tests.
enum : unsigned char {
  QVX_EVENTTYPE_PD_WHITEBORD = 16,
  QVX_EVENTTYPE_PD_LOAD_PPT = 17,
  QVX_EVENTTYPE_PD_DOC_NEW = 18,
  QVX_EVENTTYPE_PD_DOC_DEL = 19,
  QVX_EVENTTYPE_PD_DOC_SWITCH = 20,
  QVX_EVENTTYPE_PD_PAGE_NEW = 21,
  QVX_EVENTTYPE_PD_PAGE_SWITCH = 23,
  QVX_EVENTTYPE_PD_WHITEBORD_CLOSE = 32,
  QVX_EVENTTYPE_PD_WHITEBORD_SWITCH = 33,
  QVX_EVENTTYPE_UF_NODE_FILEIDS = 42,
  QVX_EVENTTYPE_UF_NODE_FILEINFO = 43,
  QVX_EVENTTYPE_UF_COMMAND = 44,
  QVX_EVENTTYPE_UF_NODE_SHAREINFO = 45,
  QVX_EVENTTYPE_PD_DOC_NEW_EX = 128,
  QVX_EVENTTYPE_PD_DOC_SWITCH_EX = 129,
  QVX_EVENTTYPE_PD_PAGE_NEW_EX = 130,
  QVX_EVENTTYPE_PD_PAGE_SWITCH_EX = 131,
  QVX_EVENTTYPE_PD_DATA = 255,
};

// Calls a member of its owner with each value and the user parameter.
template <class Value>
class CPDQvxOpT {
 public:
  explicit CPDQvxOpT(long param) : m_lParam(param) {}

  template <class Owner>
  bool Init(Owner* owner, unsigned long (Owner::*member)(Value, long)) {
    m_pTarget = owner;
    m_fnCall = nullptr;
    if (owner != nullptr && member != nullptr) {
      // Called once per record: a plain call through a trampoline of the
      // owner's class, no allocation and no type-erased wrapper.
      m_fnCall = &Call<Owner>;
      m_fnMember = reinterpret_cast<AnyMember>(member);
    }
    return true;
  }
  bool IsBound() const { return m_pTarget != nullptr && m_fnCall != nullptr; }

  // 0 without a target or member.
  unsigned long operator()(Value v) {
    if (!IsBound()) return 0;
    return CallBound(v);
  }
  // The same for a wrapper known to be bound (a walk checks once).
  unsigned long CallBound(Value v) { return m_fnCall(m_pTarget, m_fnMember, v, m_lParam); }

 private:
  struct AnyOwner {};
  using AnyMember = unsigned long (AnyOwner::*)(Value, long);
  // The member goes back to its own type before it is called.
  template <class Owner>
  static unsigned long Call(void* target, AnyMember member, Value v, long param) {
    auto own = reinterpret_cast<unsigned long (Owner::*)(Value, long)>(member);
    return (static_cast<Owner*>(target)->*own)(v, param);
  }

  long m_lParam;
  void* m_pTarget = nullptr;
  unsigned long (*m_fnCall)(void*, AnyMember, Value, long) = nullptr;
  AnyMember m_fnMember = nullptr;
};

template <class Value>
class CPDQvxParser;

// Index records: each record that reads becomes an interpreter that the
// callback owns from then on. An unbound wrapper makes none.
template <>
class CPDQvxParser<CPDPduIntp*> {
 public:
  // refused, when given, counts the records that do not read (each costs
  // that record only: the walk goes on after it).
  static bool Parse(CPDArchive& ar, CPDQvxOpT<CPDPduIntp*>& op, size_t* refused = nullptr);
};

// Cache-index records: the callback gets the working record, valid during
// the call only. A record cut short at the end of the block is not passed.
template <>
class CPDQvxParser<CQVXCacheIndexRecord&> {
 public:
  static bool Parse(CPDArchive& ar, CPDQvxOpT<CQVXCacheIndexRecord&>& op);
};

template <class Owner, class Value>
unsigned char Parse(CPDArchive& ar, Owner* owner, unsigned long (Owner::*member)(Value, long), long param) {
  CPDQvxOpT<Value> op(param);
  op.Init(owner, member);
  return CPDQvxParser<Value>::Parse(ar, op) ? 1 : 0;
}

// Index records, counting those that do not read.
template <class Owner>
unsigned char Parse(CPDArchive& ar, Owner* owner, unsigned long (Owner::*member)(CPDPduIntp*, long), long param,
                    size_t* refused) {
  CPDQvxOpT<CPDPduIntp*> op(param);
  op.Init(owner, member);
  return CPDQvxParser<CPDPduIntp*>::Parse(ar, op, refused) ? 1 : 0;
}

// A new interpreter for the record, or null (no class for its type). The
// payload's bytes go to the interpreter or are freed; the payload's holder
// is empty afterwards. The event type is folded in the record.
CPDPduIntp* CreatePduIntp(CQVXIndexRecord& record);
