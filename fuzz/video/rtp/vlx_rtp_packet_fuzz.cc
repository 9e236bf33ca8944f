// Received video RTP bytes: wrapping (plain, XOR FEC and Reed-Solomon FEC
// packets), validation, element search and element insertion stay inside
// the bytes, and a refused insertion leaves the packet as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "video/rtp/rtp_fec_packet.h"
#include "video/rtp/vlx_rtp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // An exact-size copy, so any read past the end is caught.
  std::vector<unsigned char> bytes(data, data + size);
  const int length = static_cast<int>(size);

  // 0 means no usable header. Otherwise it is at least the fixed 12 octets and ends within the
  // input.
  const int header = CVlxRtpPacket::get_header_size(bytes.data(), length);
  if (header != 0 && (header < 12 || header > length)) abort();
  for (unsigned char id = 0; id < 16; ++id) {
    unsigned char* element = nullptr;
    int element_len = 0;
    if (CVlxRtpPacket::get_onebyte_extension_element(bytes.data(), length, id, element, element_len)) {
      if (element < bytes.data() || element + element_len > bytes.data() + length) abort();
      // The element starts at its own header octet: id in the high four bits, data length minus
      // one in the low four. 0x12 is id 1 with 3 data octets, 4 in all, which is 2 + 2.
      if ((element[0] >> 4) != id || element_len != (element[0] & 0x0F) + 2) abort();
    }
  }

  CVlxRtpPacket packet(bytes.data(), length);
  const bool valid = packet.validate();
  if (valid && packet.get_payload_size() != packet.get_packet_size() - packet.get_header_size()) abort();
  unsigned char ext[64];
  int ext_len = sizeof ext;
  // 0xBEDE marks the one-byte extension form. ext_len goes in as the capacity, and since the
  // answer is ignored, it must be in range after a refusal too.
  packet.get_extension(0xBEDE, ext, &ext_len);
  if (ext_len < 0 || ext_len > static_cast<int>(sizeof ext)) abort();

  // Insert an element taken from the input's first bytes.
  if (size >= 1) {
    // n runs from 1 to 17, a header octet and up to the 16 data octets four bits can describe. It
    // need not fit the element's own length bits: a first octet of 0x20 gives n = 1 + 32 % 17 =
    // 16, while its low bits say 2.
    const int n = 1 + data[0] % 17;
    unsigned char element[17] = {};
    // An input shorter than n leaves zeros at the element's end.
    std::memcpy(element, data, std::min<size_t>(static_cast<size_t>(n), size));
    // The whole buffer is kept, not just the packet, so a refused insertion that wrote behind the
    // packet's end shows as well.
    const std::vector<unsigned char> before(packet.get_buffer(), packet.get_buffer() + packet.get_buffer_size());
    const int before_size = packet.get_packet_size();
    if (packet.add_onebyte_extension_element(element[0] >> 4, element, n)) {
      if (packet.get_packet_size() > packet.get_buffer_size()) abort();
      if (packet.get_packet_size() != packet.get_header_size() + packet.get_payload_size()) abort();
      unsigned char* found = nullptr;
      int found_len = 0;
      (void)packet.get_onebyte_extension_element(element[0] >> 4, found, found_len);
      (void)packet.validate();
    } else if (packet.get_packet_size() != before_size ||
               std::memcmp(before.data(), packet.get_buffer(), before.size()) != 0) {
      abort();
    }
  }
  // Taken after the insertion, so a grown packet is copied too.
  CVlxRtpPacket copy(packet);
  if (copy.get_packet_size() != packet.get_packet_size()) abort();

  // 24 octets hold the fixed RTP header and 12 octets of FEC header, so the XOR fields can be read
  // even when validate refuses.
  if (size >= 24) {
    CRTPFECPacket fec(bytes.data(), length);
    (void)fec.validate();
    (void)(fec.get_fec_mask() + fec.get_fec_recover_timestamp() + fec.get_fec_sequence_number_base());
    // FEC packets count a fixed 12-octet header, whatever the first octet says of sources or an
    // extension.
    if (fec.get_payload_size() != length - 12) abort();
    CRTPRSPacket rs(bytes.data(), length);
    // The Reed-Solomon fields are read only once validate accepts the packet.
    if (rs.validate()) (void)(rs.get_rs_index() + rs.get_rs_count() + rs.get_rs_mask());
  }
  return 0;
}
