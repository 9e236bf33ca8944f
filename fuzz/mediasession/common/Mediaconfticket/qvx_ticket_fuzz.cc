// Recording-conference tickets from outside; see conf_ticket_fuzz.h.
#include "mediasession/common/Mediaconfticket/QVXConfTicketFormat.h"

#include "fuzz/mediasession/common/Mediaconfticket/conf_ticket_fuzz.h"

// Returns 0 for every input; Run traps when the result code and the header and attribute pointers
// disagree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ticketfuzz::Run<CQVXConfTicketFormat, CAuthQVXTicketFormat, CAuthQVXTicketAttributes>(data, size);
  return 0;
}
