// Readable names of the document-sharing PDU types and the recording event
// types, as the record log lines give them.
#pragma once

#include <string>

// The type's name, or its decimal number for a type not in the table.
std::wstring GetPDUDescPerID(unsigned char type);
std::wstring GetEventDescPerID(unsigned char eventType);
