// Writes the media session fuzz targets' seed corpora with our own writers;
// the target is told by the corpus folder's name.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "mediasession/common/cm_byte_stream.h"
#include "outside/util/cm_message_block.h"

namespace {

void Save(const std::string& dir, const char* name, const void* p, size_t n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p, 1, n, f);
  std::fclose(f);
}

// Operations, then a block written by the stream: u8, u16, u32, string,
// string, raw.
void Streams(const std::string& dir) {
  CCmMessageBlock block(256);
  CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal> os(block);
  os << static_cast<std::uint8_t>(7) << static_cast<std::uint16_t>(0x1234) << static_cast<std::uint32_t>(0xCAFEBABE)
     << CCmString("session") << CCmString("") << static_cast<std::uint32_t>(1);
  const std::vector<unsigned char> ops = {6, 0, 1, 2, 3, 3, 4};
  std::vector<unsigned char> seed(ops);
  seed.insert(seed.end(), block.m_pReadPtr, block.m_pWritePtr);
  Save(dir, "fields", seed.data(), seed.size());
  const unsigned char too_long[] = {2, 3, 3, 0xFF, 0xFF, 'x'};
  Save(dir, "too_long", too_long, sizeof too_long);
}

// Packets from our encryptor in both modes, with a 12-byte clear prefix.
void Packets(const std::string& dir) {
  unsigned char key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(0x30 + i);
  std::vector<unsigned char> plain(200);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i);
  for (signed char stream : {0, 1}) {
    CNewMultMediaEncrypt e;
    if (e.InitialForE2E(key, 16, stream, 8, nullptr, 0) != 0) continue;
    unsigned char* out = nullptr;
    std::uint32_t out_len = 0;
    if (e.MultiMediaDataEncrypt(plain.data(), 200, out, out_len, 12) != 0) continue;
    std::vector<unsigned char> seed = {static_cast<unsigned char>(stream), 0, 12};
    seed.insert(seed.end(), out, out + out_len);
    Save(dir, stream ? "stream" : "block", seed.data(), seed.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  if (dir.find("cm_byte_stream_fuzz") != std::string::npos) Streams(dir);
  if (dir.find("mm_packet_decrypt_fuzz") != std::string::npos) Packets(dir);
  return 0;
}
