// The print queue that exists only for one print-to-PDF job: installed
// and enabled on the local print server with a raw socket device on the
// loopback address (where the job's listener takes the data), and removed
// again at the job's end. The queue never becomes the user's default
// printer here: the document applications are told the queue by name.
#pragma once

#include <string>

namespace platform::print {
class PrintServer;
}

inline constexpr char kTandorPDFPrinterName[] = "Tandor_PDF_Printer";
inline constexpr char kTandorPDFPrinterDevice[] = "socket://127.0.0.1:9120";
inline constexpr char kTandorPDFPrinterFile[] = "Tandor_PDF_Printer.ppd";
// The system version word: fixed, so the default-printer route is the
// framework one, which finds no framework and changes nothing.
inline constexpr unsigned kPDSystemVersion = 0x1050;

// 0, or -1 when the server cannot be reached. The three requests run in
// turn; one that fails does not stop the next and is not reported. device:
// where the queue sends its data (the listener's address).
int InstallTandorPDFPrinter(const char* ppdPath, const char* device = kTandorPDFPrinterDevice);
// The queue's device for a listener on this loopback port; 9120 gives
// kTandorPDFPrinterDevice.
std::string TandorPDFPrinterDeviceFor(unsigned short port);
int UninstallTandorPDFPrinter();
// Each true when its request failed.
bool set_printer_device(platform::print::PrintServer& server, const char* printer, const char* device);
bool set_printer_file(platform::print::PrintServer& server, const char* printer, const char* file);
bool enable_printer(platform::print::PrintServer& server, const char* printer);
bool delete_printer(platform::print::PrintServer& server, const char* printer);

// The default destination's name (at most length characters), the buffer
// untouched when there is none.
void GetDefaultPrinter(char* buffer, int length);
// True when name is a destination and was made the default.
bool SetDefaultPrinter(const char* name);
// The framework route: no printing framework here; changes nothing, true.
bool SetDefaultPrinter_10_5(const char* name);
// No system frameworks here: -4960.
int LoadFrameworkBundle(const char* name, void** bundle);
// Active jobs on the queue.
int GetTandorPrintJobsCount();

// "%s../Resources/%s": the folder of the executable image holding this
// code (real path, with its "/"; empty when the path has none) and the
// description file.
std::string PDPrinterDescriptionPath();
std::string PDPrinterDescriptionPathFor(const std::string& imagePath);
