// Writes the T.120 fuzz target's seeds with our own encoders: every GCC and
// MCS tag with its fields filled, and containers of send-data entries.
#include <cstdio>
#include <string>
#include <vector>

#include "recdecode/arm/qvxarm/GCC_Pdu.h"
#include "recdecode/arm/qvxarm/MCS_Domain.h"
#include "recdecode/arm/qvxarm/tests/t120_field_filler.h"

namespace {

// Set once in main, before the first Save.
std::string g_dir;

// The reader number goes in front because the target takes its first byte to choose the reader: 0
// GCC, 1 MCS, 2 container.
void Save(const std::string& name, uint8_t reader, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((g_dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fputc(reader, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Encodes into a buffer of the calculated size, then cuts it to the bytes really written, so a
// generous estimate leaves no trailing zeros in the seed. A stream error passes through to main.
template <class Pdu>
std::vector<uint8_t> Encoded(Pdu& pdu) {
  std::vector<uint8_t> out(pdu.calc_encode_buf_size());
  T120_Byte_Stream stream{std::span<uint8_t>(out)};
  pdu.encode(stream);
  out.resize(stream.tell());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  g_dir = argv[1];
  try {
    // Every number in the range is offered to both factories. A null body means the tag is not
    // known there and no seed is written, so a new tag above 1100 needs a higher limit.
    for (int tag = 0; tag <= 1100; ++tag) {
      if (GCC_Pdu* body = make_gcc_body(static_cast<uint16_t>(tag))) {
        t120_test::Filler filler;
        // The fields must be filled before encoding, since both the size and the bytes are taken
        // from them.
        body->visit(filler);
        GCC_Conference_Pdu pdu;
        pdu.set_body(static_cast<uint16_t>(tag), body);
        Save("gcc_" + std::to_string(tag), 0, Encoded(pdu));
      }
      if (MCS_Pdu* body = make_mcs_body(static_cast<uint16_t>(tag))) {
        t120_test::Filler filler;
        body->visit(filler);
        MCS_Pdu_Domain domain;
        domain.set_body(static_cast<uint16_t>(tag), body);
        Save("mcs_" + std::to_string(tag), 1, Encoded(domain));
      }
    }
    // A container of two entries as the recorder packs them.
    const std::vector<uint8_t> packed = {0, 0, 0, 2, 0, 0, 0, 2, 0xa, 0xb, 0, 0, 0, 1, 0xc, 0, 0, 0, 0x24,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    MCS_Pdu_SDrq_Ex container;
    container.flags = 0xc0;
    // Both totals equal the bytes attached below, so the container is complete by itself and needs
    // no further piece.
    container.total_length1 = static_cast<uint32_t>(packed.size());
    container.total_length2 = 1;
    container.data1.assign(packed.data(), static_cast<uint32_t>(packed.size()));
    // This byte and the packed array both live until the container has been encoded.
    const uint8_t zero = 0;
    container.data2.assign(&zero, 1);
    Save("container", 2, Encoded(container));
  } catch (int) {
    // Seeds saved before the error stay in the folder; the exit code tells that the set is
    // incomplete.
    return 1;
  }
  return 0;
}
