/*
 * Feeds hex-written node-command PDUs to CPDComm::OnDataIndication and checks which node of a
 * small tree they reach, and with what content. OnDataIndication takes no tree, so the fixture
 * registers its root through PDSetRootNode and unregisters it afterwards. A Node logs public and
 * private data in PreDispatchUserData, and object commands and token requests in DispatchCommData.
 * Both write an Arrival into the one log that the fixture owns. A PDU is put together from header,
 * path and body, with its numbers in little-endian order.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"

namespace {

typedef std::vector<unsigned char> B;

using hmftest::Bytes;
using hmftest::Hex;

// What reached one node.
struct Arrival {
  unsigned long node = 0;
  unsigned long dispatchType = 0;  // 0 for user data
  NodeCmdType cmd = static_cast<NodeCmdType>(0);
  short priority = 0;
  unsigned long sender = 0;
  unsigned long room = 0;
  UserDataOpt opt = static_cast<UserDataOpt>(0);
  unsigned long dataId = 0;
  B data;  // object commands: the block after the prefix; user data: the first record
};

struct Node : CPDNodeBase {
  Node(CPDNodeBase* parent, unsigned long id, std::vector<Arrival>* log)
      : CPDNodeBase(parent), m_id(id), m_log(log) {}
  unsigned long GetNodeID() const override { return m_id; }
  int PreDispatchUserData(NodeCmdType type, const CPDUReceiverBase* reader, short priority,
                          unsigned long senderId, unsigned long roomId,
                          UserDataOpt opt) override {
    Arrival a;
    a.node = m_id;
    a.cmd = type;
    a.priority = priority;
    a.sender = senderId;
    a.room = roomId;
    a.opt = opt;
    // The bytes are copied, because the log is read after Deliver has destroyed the PDU they lie
    // in. A reader already at its end leaves data id 0 and no data.
    if (!reader->Eof()) {
      a.dataId = reader->GetDataID();
      a.data = Bytes(reader->GetData(), reader->GetDataSize());
    }
    m_log->push_back(a);
    return 7;
  }
  const CPDCommDisp* DispatchCommData(const CPDCommDisp* disp) override {
    // The downcast holds because public and private data end in PreDispatchUserData above, which
    // leaves the command records, types 204 and 205, for this method.
    const auto* cmd = static_cast<const CPDCommDispCmd*>(disp);
    Arrival a;
    a.node = m_id;
    a.dispatchType = disp->GetType();
    a.cmd = cmd->GetCmdType();
    a.priority = cmd->GetPriority();
    a.sender = cmd->GetSenderId();
    CPDUReadArchive& ar = cmd->GetStream();
    // Object commands carry one byte and eight bytes before their block, token requests do not.
    // Without this skip the zeros would be read as the block's length.
    if (cmd->GetCmdType() == PD_NODECMD_OBJECT_DATA) {
      unsigned char zero8 = 0;
      unsigned long long zero64 = 0;
      ar >> zero8 >> zero64;
    }
    const unsigned char* first = nullptr;
    unsigned long size = 0;
    // If the block's length passes the end of the stream, the arrival is still logged, with empty
    // data.
    if (ar.ReadBlock(first, size)) a.data = Bytes(first, size);
    m_log->push_back(a);
    return disp;
  }
  unsigned long m_id;
  std::vector<Arrival>* m_log;
};

// Root, document 0x10, page 2, object 7.
class CommTest : public ::testing::Test {
 protected:
  CommTest() : m_root(nullptr, 0, &m_log) {
    auto* doc = new Node(&m_root, 0x10, &m_log);
    auto* page = new Node(doc, 2, &m_log);
    new Node(page, 7, &m_log);
    PDSetRootNode(&m_root);
  }
  // The registered root is a member of this fixture, so the global pointer must be reset before
  // the member is destroyed.
  ~CommTest() override { PDSetRootNode(nullptr); }

  // Gives nonzero when the PDU was taken as a node command, even if no node received it; who
  // received it shows only in m_log.
  int Deliver(const std::string& hex, short priority = 1, unsigned long sender = 0x55) {
    B pdu = Hex(hex);
    return CPDComm::OnDataIndication(pdu.data(), pdu.size(), priority, sender);
  }

  // Declared before m_root, so it exists when the root takes its address and is destroyed after
  // the root.
  std::vector<Arrival> m_log;
  Node m_root;
};

const char kHeader[] = "07 08 00 22 00000000";
// A count of three, then the ids from the document down: 0x10, 2, 7. The root has no id in a path.
const char kPathTo7[] = "03000000 10000000 02000000 07000000";

TEST_F(CommTest, ObjectCommandReachesItsNodeWithBodySenderAndPriority) {
  EXPECT_NE(Deliver(std::string(kHeader) + kPathTo7 +
                        "04000000 00 0000000000000000 02000000 AB CD",
                    3, 0x55),
            0);
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_log[0].node, 7u);
  EXPECT_EQ(m_log[0].dispatchType, 204u);
  EXPECT_EQ(m_log[0].cmd, PD_NODECMD_OBJECT_DATA);
  EXPECT_EQ(m_log[0].priority, 3);
  EXPECT_EQ(m_log[0].sender, 0x55u);
  EXPECT_EQ(m_log[0].data, B({0xAB, 0xCD}));
}

TEST_F(CommTest, PublicAndPrivateDataGoToTheUserDataHandlerWithRoomAndOption) {
  // Public data, option 2 (set), room 2, data id 5, data 01 02, added FF.
  EXPECT_NE(Deliver(std::string(kHeader) + "02000000 10000000 02000000" +
                    "02000000 02000000 02000000 05000000 02000000 0102 01000000 FF"),
            0);
  // Private data, option 2, room 1, data id 9, user 3 with data 10.
  EXPECT_NE(Deliver(std::string(kHeader) + kPathTo7 +
                    "03000000 02000000 01000000 09000000 03000000 01000000 10 00000000"),
            0);
  ASSERT_EQ(m_log.size(), 2u);
  // The path of the first PDU holds two ids, so the page itself is the receiver and not its object
  // 7.
  EXPECT_EQ(m_log[0].node, 2u);
  EXPECT_EQ(m_log[0].cmd, PD_NODECMD_PUBLIC_DATA);
  EXPECT_EQ(m_log[0].room, 2u);
  EXPECT_EQ(m_log[0].opt, PD_USERDATA_SET);
  EXPECT_EQ(m_log[0].dataId, 5u);
  EXPECT_EQ(m_log[0].data, B({1, 2}));
  EXPECT_EQ(m_log[1].node, 7u);
  EXPECT_EQ(m_log[1].cmd, PD_NODECMD_PRIVATE_DATA);
  EXPECT_EQ(m_log[1].room, 1u);
  EXPECT_EQ(m_log[1].dataId, 9u);
  EXPECT_EQ(m_log[1].data, B({0x10}));
}

TEST_F(CommTest, TokenRequestIsACommandRecord) {
  EXPECT_NE(Deliver(std::string(kHeader) + "01000000 10000000" + "05000000 01000000 EE"), 0);
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_log[0].node, 0x10u);
  EXPECT_EQ(m_log[0].dispatchType, 205u);
  EXPECT_EQ(m_log[0].data, B({0xEE}));
}

// Node commands that reach nobody are still consumed; other PDUs are not.
TEST_F(CommTest, UndeliveredCommandsAreConsumedOtherPdusAreNot) {
  const std::string body = "04000000 00 0000000000000000 02000000 AB CD";
  // The first row claims 11 ids, one more than a path can hold. Unknown ids, a short path or a
  // missing command type also log nothing, yet count as consumed because the header's fourth byte
  // is 22; with 50 there the PDU is left to others.
  const struct {
    const char* name;
    std::string pdu;
    int consumed;
  } cases[] = {
      {"eleven ids", std::string(kHeader) + "0B000000 10000000 02000000 07000000" + body, 1},
      {"unknown object", std::string(kHeader) + "03000000 10000000 02000000 08000000" + body, 1},
      {"unknown document", std::string(kHeader) + "01000000 11000000" + body, 1},
      {"path cut short", std::string(kHeader) + "03000000 10000000", 1},
      {"no command type", std::string(kHeader) + kPathTo7, 1},
      {"other PDU type", "07 08 00 50 00000000" + std::string(kPathTo7) + body, 0},
      {"cut header", "07 08 00", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Deliver(c.pdu) != 0, c.consumed != 0);
    EXPECT_TRUE(m_log.empty());
  }
}

TEST_F(CommTest, WithoutRootNodeACommandIsConsumedAndDropped) {
  PDSetRootNode(nullptr);
  EXPECT_NE(Deliver(std::string(kHeader) + kPathTo7 +
                    "04000000 00 0000000000000000 02000000 AB CD"),
            0);
  EXPECT_TRUE(m_log.empty());
}

TEST(CommNoDataTest, NullBytesAreNoNodeCommand) {
  // The length claims 12 bytes while the pointer is null, so the pointer has to be checked before
  // the header is read.
  EXPECT_EQ(CPDComm::OnDataIndication(nullptr, 12, 0, 0), 0);
}

}  // namespace
