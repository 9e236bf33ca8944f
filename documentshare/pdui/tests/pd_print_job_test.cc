/*
 * Drives CAEPrintFile's listener through real loopback connections, and checks two helpers it can
 * be read with: a PDF page count and a lookup of a socket's owner in the kernel's TCP table. The
 * fixture replaces the print system with a fake, so the number of waiting jobs and the requests
 * sent are under the test's control. A test sets the options, starts the listener, sends bytes,
 * joins the listener and then reads archives, page counts and the two counters. The last tests
 * follow the queue's installation and removal and the way the end notification crosses to the main
 * loop.
 */
#include "documentshare/pdui/pd_print_job.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdui/tests/loopback_port.h"

#include "documentshare/pdui/tests/pdui_fixture.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/pdf.h"
#include "platform/print/print_system.h"

namespace pdui_test {
namespace {

// A PDF of n pages made by our writer.
std::vector<uint8_t> Pdf(int pages) {
  platform::gfx::PdfWriter writer;
  for (int i = 0; i < pages; ++i) {
    platform::gfx::Context* page = writer.BeginPage(200, 100);
    page->SetFillColor({0, 0, 1, 1});
    page->FillRect(platform::gfx::Rect(10, 10, 50, 50));
  }
  return *writer.Finish();
}

// Zero bytes after the PDF's end must not change the count, while bytes that are no PDF, or no
// bytes, count as 0 pages rather than as an error.
TEST(PdfPageCountTest, CountsThePagesOfTheReceivedBytes) {
  std::vector<uint8_t> three = Pdf(3);
  EXPECT_EQ(PDCountPdfPages(three), 3);
  std::vector<uint8_t> padded = three;
  padded.resize(padded.size() + 4095, 0);  // as an archive's buffer would be
  EXPECT_EQ(PDCountPdfPages(padded), 3);
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(PDCountPdfPages(text), 0);
  EXPECT_EQ(PDCountPdfPages({}), 0);
}

// Lines as the kernel writes them: addresses as host-order hex words of
// the network-order address, ports in hex, the owner's uid in column 8.
constexpr char kProcNetTcp[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:23A0 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4321 1\n"
    "   1: 0100007F:D431 0100007F:23A0 01 00000000:00000000 00:00000000 00000000     7        0 4322 1\n"
    "   2: 0100007F:D432 0100007F:23A0 01 00000000:00000000 00:00000000 00000000  1000        0 4323 1\n"
    "   3: garbage line\n"
    "   4: 0100007F:D433 0100007F:23A0 01 00000000:00000000 00:00000000 00000000  x100        0 4324 1\n";

TEST(TcpOwnerTest, FindsTheOwnerOfThePeersSocket) {
  const PDTcpEnd server{INADDR_LOOPBACK, 9120};
  struct Case {
    uint16_t peerPort;
    std::optional<uid_t> owner;
  };
  const Case cases[] = {{0xD431, 7}, {0xD432, 1000}, {0xD433, std::nullopt}, {0xD434, std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(PDTcpSocketOwner(kProcNetTcp, {INADDR_LOOPBACK, c.peerPort}, server), c.owner) << c.peerPort;
  // The listening line has no such remote end.
  EXPECT_EQ(PDTcpSocketOwner(kProcNetTcp, server, {0, 0}), std::optional<uid_t>(1000));
  EXPECT_EQ(PDTcpSocketOwner("", server, server), std::nullopt);
}


// Connects to the listener; the parts are sent in turn, then it closes.
void Send(uint16_t port, const std::vector<std::vector<uint8_t>>& parts) {
  // The function returns void because the ASSERT macros return from it. They leave this helper,
  // not the test that called it.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  for (const auto& part : parts) {
    size_t done = 0;
    while (done < part.size()) {
      // send may take fewer bytes than offered, so the loop goes on from done. MSG_NOSIGNAL makes
      // a connection closed by the other side an error result instead of a SIGPIPE that would end
      // the test program.
      const ssize_t n = send(s, part.data() + done, part.size() - done, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      done += size_t(n);
    }
  }
  // The close is what ends one job's data: however many parts were sent before it, they belong to
  // one archive.
  close(s);
}

class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::print::PrintSystem::SetForTesting(&fake_);
    // One job is waiting, so a single accepted connection is enough for the listener to finish.
    fake_.jobs = {1};
    ends_ = platform::ScopedObserver(platform::NotificationCenter::Default(), kPDFFinishHandlerNotification,
                                     [this](const platform::Notification&) { ++ends_seen_; });
    job_ = std::make_unique<CAEPrintFile>();
    job_->closeDocumentInApplication = [this] { ++closes_; };
    options_.port = pdui_test::FreeLoopbackPort();
    options_.firstJobWait = std::chrono::milliseconds(0);
    options_.allowedOwners = {getuid()};
    options_.onListening = [this] { listening_.set_value(); };
  }
  void TearDown() override {
    // The job goes before the fake print system is taken away, because a job that still has its
    // queue sends the removal request when it is destroyed.
    job_.reset();
    platform::print::PrintSystem::SetForTesting(nullptr);
  }
  // Returns once onListening has run, so a following Send finds an open port. With a port that
  // can't be opened the wait would never end.
  void StartListening() {
    job_->SetListenerOptionsForTesting(options_);
    std::future<void> up = listening_.get_future();
    job_->AEStartReadPDFFile();
    up.wait();
  }

  platform::print::FakePrintSystem fake_;
  platform::ScopedObserver ends_;
  // The counters are atomic because the listener runs beside the test's thread.
  std::atomic<int> ends_seen_{0};
  std::atomic<int> closes_{0};
  std::unique_ptr<CAEPrintFile> job_;
  CAEPrintFile::ListenerOptions options_;
  // Good for one start: a promise gives out one future and takes one value, so a second
  // StartListening in a test needs a new promise.
  std::promise<void> listening_;
};

// The smaller of the needed count and the queue's jobs decides: 3 are asked for, 2 are waiting,
// and the listener ends after 2. The archives keep the order of the connections, their pages add
// up to 1 + 2 = 3, and the end is posted once for the job, not once for each archive.
TEST_F(ListenerTest, TwoSendersGiveTwoArchivesAndOneEnd) {
  fake_.jobs = {2};
  job_->SetNeedArchiveCount(3);  // the queue's two jobs are all that is waited for
  StartListening();
  const std::vector<uint8_t> one = Pdf(1), two = Pdf(2);
  Send(options_.port, {one});
  // One job's data in two parts stays one archive.
  Send(options_.port, {std::vector<uint8_t>(two.begin(), two.begin() + 100),
                       std::vector<uint8_t>(two.begin() + 100, two.end())});
  job_->JoinListenerForTesting();
  ASSERT_EQ(job_->GetPageArchiveCount(), 2);
  EXPECT_EQ(job_->GetPageArchiveAt(0)->GetArchiveSize(), long(one.size()));
  EXPECT_EQ(job_->GetPageArchiveAt(1)->GetArchiveSize(), long(two.size()));
  EXPECT_EQ(job_->GetPageArchiveAt(2), nullptr);
  EXPECT_EQ(job_->GetPageCount(), 3);
  EXPECT_EQ(ends_seen_, 1);
  EXPECT_EQ(closes_, 1);
  EXPECT_FALSE(job_->GetThreadState());
  EXPECT_EQ(job_->GetAcceptSocket(), -1);
  job_->AECloseAppOnly();  // the close step ran already
  EXPECT_EQ(closes_, 1);
}

// A connection that closes without data still uses up the awaited job: it leaves an archive of 0
// pages and the listener ends normally.
TEST_F(ListenerTest, AnEmptyConnectionCountsNoPages) {
  StartListening();
  Send(options_.port, {});
  job_->JoinListenerForTesting();
  ASSERT_EQ(job_->GetPageArchiveCount(), 1);
  EXPECT_EQ(job_->GetPageCount(), 0);
  EXPECT_EQ(ends_seen_, 1);
}

// No connection ever comes, so the destructor has to wake the waiting listener itself; otherwise
// the reset would hang. Neither the end nor the close step may reach an owner that is dropping the
// job.
TEST_F(ListenerTest, DeletingTheJobInAcceptJoinsAndPostsNothing) {
  StartListening();
  job_.reset();
  EXPECT_EQ(ends_seen_, 0);
  EXPECT_EQ(closes_, 0);
}

TEST_F(ListenerTest, ATakenPortEndsTheListenerAsIfNoJobCame) {
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(options_.port);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  // The listener never gets as far as listening here, so it is started by hand instead of through
  // StartListening, which would wait forever. The other socket stays open until the join to hold
  // the port during the whole attempt.
  options_.onListening = nullptr;
  job_->SetListenerOptionsForTesting(options_);
  job_->AEStartReadPDFFile();
  job_->JoinListenerForTesting();
  close(taken);
  EXPECT_TRUE(job_->ListenerFailed());
  EXPECT_EQ(job_->GetPageArchiveCount(), 0);
  // A failed listener still posts its end and runs the close step, so whoever waits for the job is
  // not left waiting.
  EXPECT_EQ(ends_seen_, 1);
  EXPECT_EQ(closes_, 1);
}

TEST_F(ListenerTest, ConnectionsOfOtherOwnersAreRefusedAndAJobPastTheCapFails) {
  options_.allowedOwners = {getuid() + 4242};
  StartListening();
  Send(options_.port, {Pdf(1)});
  // Refused: takes no slot, the listener still waits.
  job_.reset();
  EXPECT_EQ(ends_seen_, 0);

  job_ = std::make_unique<CAEPrintFile>();
  job_->closeDocumentInApplication = [this] { ++closes_; };
  options_.allowedOwners = {getuid()};
  options_.maxJobBytes = 10000;
  // The first promise was fulfilled by the refused job's listener.
  listening_ = std::promise<void>();
  StartListening();
  // 20000 bytes exceed the cap of 10000. The job's data is dropped whole, not cut at the cap, and
  // the end is still posted.
  Send(options_.port, {std::vector<uint8_t>(20000, 'x')});
  job_->JoinListenerForTesting();
  EXPECT_TRUE(job_->ListenerFailed());
  EXPECT_EQ(job_->GetPageArchiveCount(), 0);
  EXPECT_EQ(ends_seen_, 1);
}

// The same archive is refused the second time and null is refused too, so the count stays 1. That
// one archive, although empty, is enough to rule out a cancel.
TEST_F(ListenerTest, ArchivesAreAddedOnceAndCancelIsPossibleOnlyBeforeAnyData) {
  fake_.jobs = {0};
  EXPECT_TRUE(job_->IsCanCancel());
  auto* archive = new CPDMemArchive();
  EXPECT_TRUE(job_->AddPageArchive(archive));
  EXPECT_FALSE(job_->AddPageArchive(archive));
  EXPECT_FALSE(job_->AddPageArchive(nullptr));
  EXPECT_EQ(job_->GetPageArchiveCount(), 1);
  EXPECT_FALSE(job_->IsCanCancel());
}

// The requests add up over the jobs: none without a server, 3 for an installation and 1 for its
// removal make 4, and the last job's 3 + 1 bring them to 8.
TEST_F(ListenerTest, TheQueueLivesFromInitializeToTheCloseOrTheJobsEnd) {
  fake_.destinations = {{"Office", "", true}};
  // Without a print server nothing is installed, and the job goes on.
  fake_.connects = false;
  EXPECT_TRUE(job_->Initialize());
  EXPECT_FALSE(job_->IsQueueInstalled());
  EXPECT_STREQ(job_->GetSavedDefaultPrinter(), "Office");
  job_->AECloseDocument();
  EXPECT_TRUE(fake_.sent.empty());

  fake_.connects = true;
  job_ = std::make_unique<CAEPrintFile>();
  EXPECT_TRUE(job_->Initialize());
  EXPECT_TRUE(job_->IsQueueInstalled());
  EXPECT_EQ(fake_.sent.size(), 3u);
  job_->AECloseDocument();
  ASSERT_EQ(fake_.sent.size(), 4u);
  EXPECT_EQ(fake_.sent[3].operation, 0x4004);
  job_.reset();  // removed once
  EXPECT_EQ(fake_.sent.size(), 4u);
  EXPECT_TRUE(fake_.destinations[0].is_default);  // the default was never switched

  // A job ended without its close still removes its queue.
  job_ = std::make_unique<CAEPrintFile>();
  job_->Initialize();
  job_.reset();
  EXPECT_EQ(fake_.sent.back().operation, 0x4004);
  EXPECT_EQ(fake_.sent.size(), 8u);
}

// The queue sends where the job listens: the fixed port by default, the
// listener's own port when it has another.
TEST_F(ListenerTest, TheQueuesDeviceIsTheListenersPort) {
  // Reads the first request sent, so the list must hold nothing older than the job under test.
  // at() throws when nothing was sent, which fails the test.
  const auto device = [this] {
    for (const platform::print::IppAttribute& a : fake_.sent.at(0).attributes)
      if (a.name == "device-uri") return a.text;
    return std::string();
  };
  EXPECT_TRUE(job_->Initialize());
  EXPECT_EQ(device(), "socket://127.0.0.1:9120");
  // The reset comes before the clear because it sends the first job's removal. In the other order
  // that removal would be the request that device() reads.
  job_.reset();

  fake_.sent.clear();
  job_ = std::make_unique<CAEPrintFile>();
  options_.port = 40123;
  // The port has to be set before Initialize, which puts it into the queue's device.
  job_->SetListenerOptionsForTesting(options_);
  EXPECT_TRUE(job_->Initialize());
  EXPECT_EQ(device(), "socket://127.0.0.1:40123");
}

// The end reaches the viewer on the main loop through the UI manager.
TEST_F(PduiTest, TheEndOfThePrintedDataReachesTheViewerOnTheMainLoop) {
  Start();
  platform::Notification end;
  end.name = kPDFFinishHandlerNotification;
  // Posted from a second thread, as by a listener. After the join the post is complete, yet the
  // viewer has heard nothing: the call waits for the main loop's next turn.
  std::thread poster([&] { platform::NotificationCenter::Default().Post(end); });
  poster.join();
  EXPECT_TRUE(engine_->CallsNamed("OnPDFPrintFinished").empty());
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(engine_->CallsNamed("OnPDFPrintFinished").size(), 1u);
}

}  // namespace
}  // namespace pdui_test
