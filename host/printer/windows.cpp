// The printer's calls of the system, as Windows has them: a print command
// started by CreateProcess (never through a shell: the words are quoted into
// one command line the way the C library splits it again) with a pipe on its
// standard input, waited for in slices while the front end goes on; a
// printer of the spooler sent each job as one document of the RAW data
// type, so that the printer gets the ESC/P bytes as they stand.
//
// Windows' pipes are written blocking: a command that stops reading holds
// the program until it ends (Linux's non-blocking pipe lets a closed window
// end the run meanwhile).
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winspool.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/printer/printer.hpp"
#include "host/system/system.hpp"

namespace {

// clang-format off
const DWORD WAITSLICE = 50;  // ms a command's end waits between front-end polls
// What the spooler says of a printer, as the bits of the BIOS status byte.
const struct { DWORD spooler; int16_t bios; } spoolerstatus[] = {
  { PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAPER_PROBLEM,     0x20 },  // out of paper
  { PRINTER_STATUS_OFFLINE | PRINTER_STATUS_PAUSED,              0x00 },  // not selected: off line
  { PRINTER_STATUS_ERROR | PRINTER_STATUS_DOOR_OPEN,             0x08 },  // I/O error
  { PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_SERVER_UNKNOWN, 0x01 },  // time-out
};
// clang-format on
const int16_t SELECTED = 0x10, NOTBUSY = 0x80;

HANDLE processof(pid_t child) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(child)); }

// A printer of the spooler, one document a job.
struct spoolerprinter : printerdevice {
  std::string name;  // empty: the default printer
  HANDLE printer = nullptr;
  std::vector<uint8_t> pending;
  // The printer's name, the default one's for an empty name; empty when
  // there is none.
  std::string printername() const {
    if (!name.empty()) return name;
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    std::wstring w(size, L'\0');
    if (size == 0 || !GetDefaultPrinterW(w.data(), &size)) return {};
    w.resize(size > 0 ? size - 1 : 0);
    return utf8(w);
  }
  int16_t status() override {
    const std::string printer = printername();
    if (printer.empty()) {
      complain("printer", "Windows has no default printer; name one with --printer or --print-command");
      return UNREACHABLE;
    }
    HANDLE h = nullptr;
    std::wstring w = wide(printer);
    if (!OpenPrinterW(w.data(), &h, nullptr)) {
      complain("printer " + printer, errortext(GetLastError()));
      return UNREACHABLE;
    }
    int16_t result = READY;
    DWORD size = 0;
    GetPrinterW(h, 2, nullptr, 0, &size);
    std::vector<BYTE> info(size);
    if (size > 0 && GetPrinterW(h, 2, info.data(), size, &size)) {
      const DWORD s = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->Status;
      int16_t bios = SELECTED | NOTBUSY;
      for (const auto& m : spoolerstatus)
        if ((s & m.spooler) != 0) bios = static_cast<int16_t>((m.bios == 0 ? bios & ~SELECTED : bios) | m.bios);
      result = bios;
    }
    ClosePrinter(h);
    if (result != READY) complain("printer " + printer, statustext(result));
    return result;
  }
  void begin() override {
    const std::string which = printername();
    std::wstring w = wide(which);
    if (which.empty() || !OpenPrinterW(w.data(), &printer, nullptr)) {
      printer = nullptr;
      return;
    }
    wchar_t document[] = L"TRENDAL", datatype[] = L"RAW";
    DOC_INFO_1W doc{document, nullptr, datatype};
    if (StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
      complain("printer " + which, errortext(GetLastError()));
      ClosePrinter(printer);
      printer = nullptr;
    }
  }
  void put(uint8_t byte) override {
    if (printer != nullptr) pending.push_back(byte);
  }
  // A write fault loses the rest of the line; the job goes on, as on paper.
  void flush() override {
    DWORD done = 0;
    if (printer != nullptr && !pending.empty())
      WritePrinter(printer, pending.data(), static_cast<DWORD>(pending.size()), &done);
    pending.clear();
  }
  void end() override {
    flush();
    if (printer == nullptr) return;
    EndDocPrinter(printer);
    ClosePrinter(printer);
    printer = nullptr;
  }
};

spoolerprinter thespooler;

}  // namespace

// -1 when it cannot start (not found, not a program Windows runs).
int commandprinter::start() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readend = nullptr, writeend = nullptr;
  if (!CreatePipe(&readend, &writeend, &inherit, 0)) {
    complain(text(), errortext(GetLastError()));
    return -1;
  }
  SetHandleInformation(writeend, HANDLE_FLAG_INHERIT, 0);  // the program's end stays the program's
  std::wstring line = commandline(words);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = readend;
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  const DWORD error = GetLastError();
  CloseHandle(readend);
  if (!started) {
    CloseHandle(writeend);
    complain(text(), errortext(error));
    return -1;
  }
  CloseHandle(pi.hThread);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writeend), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(writeend);
    CloseHandle(pi.hProcess);
    complain(text(), "no file descriptor for its pipe");
    return -1;
  }
  child = static_cast<pid_t>(reinterpret_cast<intptr_t>(pi.hProcess));
  return fd;
}

// The command has had end of input; it is waited for while the front end
// goes on. A run that ends meanwhile leaves it running, not waited for.
void commandprinter::waitchild() {
  const pid_t waited = child;
  child = -1;
  if (waited <= 0) return;
  try {
    while (WaitForSingleObject(processof(waited), 0) == WAIT_TIMEOUT) waitslice(-1);
  } catch (...) {
    CloseHandle(processof(waited));
    throw;
  }
  CloseHandle(processof(waited));
}

void waitslice(int) {
  Sleep(WAITSLICE);
  if (frontend* f = currentfrontend()) f->pollkeys();
}

// Windows has no SIGPIPE: a write to a pipe without a reader fails.
void ignorepipe() {}

// A path of a file that is there, or that has a folder in it, is a file (or
// a port, or a shared printer's \\server\name); any other name is a printer
// of the spooler, no name the default printer.
printerdevice* spoolerfor(const std::string& path) {
  if (!path.empty()) {
    if (GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return nullptr;
    if (path.find_first_of("/\\:") != std::string::npos) return nullptr;
    HANDLE h = nullptr;
    std::wstring w = wide(path);
    if (!OpenPrinterW(w.data(), &h, nullptr)) return nullptr;
    ClosePrinter(h);
  }
  thespooler.name = path;
  return &thespooler;
}
