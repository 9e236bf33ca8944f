// The payload operations most PDU classes share, written once: the class
// supplies its field readers and writers, these frame them.
//
// PD_PDU_SAME_FORMS(Class): both forms are one layout; the class has
//   void ReadFields(CPDArchive&, CPDPduPayload&) and void WriteFields(CPDArchive&).
// PD_PDU_TAIL_FORMS(Class): the current form adds a trailing group that is
//   read only while payload bytes remain; the class has ReadFixed, ReadTail,
//   WriteFixed and WriteTail, each taking the archive.
#pragma once

#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"

#define PD_PDU_SAME_FORMS(Class)                         \
  bool Class::Do_Read(CPDArchive& ar, long length) {     \
    CPDPduPayload payload(ar, length);                   \
    ReadFields(ar, payload);                             \
    return payload.Done();                               \
  }                                                      \
  bool Class::Do_Read_Early(CPDArchive& ar) {            \
    CPDPduPayload payload(ar);                           \
    ReadFields(ar, payload);                             \
    return payload.Done();                               \
  }                                                      \
  bool Class::Do_Write(CPDArchive& ar) {                 \
    WriteFields(ar);                                     \
    return true;                                         \
  }                                                      \
  bool Class::Do_Write_Early(CPDArchive& ar) {           \
    WriteFields(ar);                                     \
    return true;                                         \
  }

#define PD_PDU_TAIL_FORMS(Class)                         \
  bool Class::Do_Read(CPDArchive& ar, long length) {     \
    CPDPduPayload payload(ar, length);                   \
    ReadFixed(ar);                                       \
    if (payload.More()) ReadTail(ar);                    \
    return payload.Done();                               \
  }                                                      \
  bool Class::Do_Read_Early(CPDArchive& ar) {            \
    CPDPduPayload payload(ar);                           \
    ReadFixed(ar);                                       \
    return payload.Done();                               \
  }                                                      \
  bool Class::Do_Write(CPDArchive& ar) {                 \
    WriteFixed(ar);                                      \
    WriteTail(ar);                                       \
    return true;                                         \
  }                                                      \
  bool Class::Do_Write_Early(CPDArchive& ar) {           \
    WriteFixed(ar);                                      \
    return true;                                         \
  }
