// Seeds of the embedded-object node targets, from our own writers: node
// PDUs (prefixed with a selector byte), object command data and player
// records.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "documentshare/qvx2_player/doc_share/pd_player_pdu.h"
#include "documentshare/qvx2_player/doc_share/tests/node_test_util.h"

namespace {

using docsharetest::Bytes;

// Builds node PDUs, command data and player records with the shared test writers and saves each as
// one seed file. Seeds named pdu_ or cmd_ pass through With, which adds the selector byte their
// target reads first. Those named player_ go out bare, because the player-record reader starts at
// byte 0.
void Save(const std::string& dir, const std::string& name, const Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// The target picks object 7, 8 or 9 from the low two bits, takes 0x80 as the replayed sender and
// jumps to 150 first on 0x40. So 0x81 is object 8 with a replayed sender, and 0x41 is object 8
// after the jump.
Bytes With(unsigned char selector, const Bytes& b) {
  Bytes out = {selector};
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

Bytes Player(int32_t op, uint32_t current, uint32_t status, const Bytes& data) {
  CPlayerPdu p;
  p.SetPduType(1);
  p.SetOpCmd(op);
  p.SetCurrentTime(current);
  p.SetPlayStatus(status);
  p.SetData(data.empty() ? nullptr : data.data(), static_cast<int32_t>(data.size()));
  // The buffer is sized before writing: 42 bytes for the record itself plus its data, so two data
  // bytes give 44.
  Bytes out(42 + data.size());
  CByteStream s(out.data(), static_cast<uint32_t>(out.size()));
  p.SerializeTo(s);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using namespace docsharetest;
  const uint32_t doc = tags::kDoc;
  const Bytes status = StatusCmd(4, 5000, 0, 1, 2, 3);
  const Bytes ready = Words({8, 9});
  const Bytes record = Player(1, 30000, 2, {0xAB, 0xCD});
  const Bytes recorderReady = Player(100, 0, 0, {});
  // Whole PDUs to each node, live and recorded, before and after a jump.
  Save(dir, "pdu_status", With(0x80, CommandPdu(doc, 0, 7, status)));
  // The selector and the PDU's path both name the object, here 7, and should be changed together.
  Save(dir, "pdu_ready", With(0x40, CommandPdu(doc, 0, 7, ready)));
  Save(dir, "pdu_recorder", With(0x81, CommandPdu(doc, 0, 8, record)));
  Save(dir, "pdu_recorder_ready", With(0x41, CommandPdu(doc, 0, 8, recorderReady)));
  Save(dir, "pdu_web", With(0x02, CommandPdu(doc, 0, 9, status)));
  for (uint32_t room : {0u, 2u, 3u, 5u})
    Save(dir, "pdu_request_" + std::to_string(room), With(0x40, RequestPdu(doc, 0, 7, room)));
  Save(dir, "pdu_private",
       With(0x01, NodePdu(doc, 0, 8, PD_NODECMD_PRIVATE_DATA,
                          CPDUSenderPridataBag(PD_USERDATA_ASK_ALL, 1, 9, 4, ready.data(), 2, nullptr, 0))));
  // Command data alone, and player records alone.
  Save(dir, "cmd_status", With(0x80, status));
  Save(dir, "cmd_ready", With(0x40, ready));
  Save(dir, "cmd_init", With(0x00, Words({13, 255, 100})));
  Save(dir, "cmd_recorder", With(0x81, record));
  Save(dir, "cmd_recorder_ready", With(0x41, recorderReady));
  // These are the same bytes as in cmd_recorder, without the selector.
  Save(dir, "player_record", record);
  Save(dir, "player_seek", Player(8, 3200, 2, {}));
  return 0;
}
