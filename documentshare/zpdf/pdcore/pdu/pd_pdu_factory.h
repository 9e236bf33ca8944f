// From a PDU type code to an empty PDU of its class, and the receiving
// side's reading of one PDU: the header with a plain CPDNetworkPDU for the
// type, then the whole PDU again with the concrete class. Type 2 is read
// as a document PDU (course-material PDUs share the code and are only
// written).
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"

// Null for a code no class has.
std::unique_ptr<CPDNetworkPDU> PDCreatePDU(unsigned char type);

// The PDU at the archive position, read by its class; null when its header
// is refused, its type unknown or its payload unreadable. The archive is
// left at the PDU's end whenever that lies inside the bytes.
std::unique_ptr<CPDNetworkPDU> PDReadPDU(CPDArchive& ar);

// The type of the PDU at the archive position, read through a plain
// CPDNetworkPDU; the position is unchanged. False for a refused header.
bool PDPeekPDUTypeSlow(CPDArchive& ar, unsigned char& type);
inline bool PDPeekPDUType(CPDArchive& ar, unsigned char& type) {
  uint32_t size = 0;
  if (const unsigned char* p = CPDNetworkPDU::PeekCurrentHeader(ar, size)) {
    type = p[3];
    return true;
  }
  return PDPeekPDUTypeSlow(ar, type);
}
