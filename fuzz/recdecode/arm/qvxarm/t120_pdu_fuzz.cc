// Recorded T.120 blocks from outside. The first byte picks the reader: 0 a
// GCC conference PDU, 1 an MCS domain PDU read from a packet, 2 an extended
// send-data container split into its entries. Whatever comes, a reader
// either finishes or throws the stream error, and everything it keeps lies
// inside the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>

#include "recdecode/arm/qvxarm/GCC_Pdu.h"
#include "recdecode/arm/qvxarm/MCS_Data_Packets.h"
#include "recdecode/arm/qvxarm/MCS_Domain.h"

namespace {

void Touch(const MCS_User_Data& data, const unsigned char* begin, size_t size, bool inside) {
  if (data.length != 0 && data.data == nullptr) return;  // a length with no bytes (a flagged key)
  if (inside && data.length != 0 && (data.data < begin || data.data + data.length > begin + size)) abort();
  volatile unsigned sum = 0;
  for (uint32_t i = 0; i < data.length; ++i) sum = sum + data.data[i];
}

void Gcc(const uint8_t* data, size_t size) {
  GCC_Conference_Pdu pdu;
  T120_Byte_Stream in{std::span<const uint8_t>(data, size)};
  try {
    pdu.decode(in);
  } catch (int code) {
    if (code != kT120StreamError) abort();
  }
  if (in.tell() > size) abort();
}

void Mcs(const uint8_t* data, size_t size) {
  auto* packet = new T120_Data_Packet();
  packet->add_reference();
  unsigned char* buffer = packet->alloc_buffer(static_cast<uint32_t>(size));
  std::memcpy(buffer, data, size);
  auto* domain = new MCS_Pdu_Domain();
  domain->add_reference();
  {
    T120_Byte_Stream in{std::span<uint8_t>(buffer, size)};
    try {
      domain->decode(in, packet);
    } catch (int code) {
      if (code != kT120StreamError) abort();
    }
  }
  packet->release_reference();  // a packet-backed body keeps it alive
  if (auto* send = dynamic_cast<MCS_Pdu_SDrq*>(domain->body())) Touch(send->data, buffer, size, true);
  if (auto* send = dynamic_cast<MCS_Pdu_SDrq_Ex*>(domain->body())) {
    Touch(send->data1, buffer, size, true);
    Touch(send->data2, buffer, size, true);
  }
  if (auto* send = dynamic_cast<MCS_Pdu_SDrq2*>(domain->body())) Touch(send->inner->data, buffer, size, true);
  domain->release_reference();
}

void Container(const uint8_t* data, size_t size) {
  MCS_Pdu_SDrq_Ex container;
  T120_Byte_Stream in{std::span<const uint8_t>(data, size)};
  std::list<MCS_Pdu_SDrq_Ex*> entries;
  try {
    container.decode(in);
    container.decode_multi_cs(entries);
  } catch (int code) {
    if (code != kT120StreamError) abort();
  }
  for (MCS_Pdu_SDrq_Ex* entry : entries) {
    Touch(entry->data1, nullptr, 0, false);
    Touch(entry->data2, nullptr, 0, false);
    if (entry->data1.length > container.data1.length) abort();
    entry->release_reference();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  switch (data[0] % 3) {
    case 0: Gcc(data + 1, size - 1); break;
    case 1: if (size > 1) Mcs(data + 1, size - 1); break;
    default: Container(data + 1, size - 1); break;
  }
  return 0;
}
