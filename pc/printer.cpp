// The printer port: the BIOS status of the first parallel port and the
// standard printer device's byte stream, untranslated, to whatever device
// the host put behind the port. The status byte is built as int 17h builds
// it from the port's status register.
#include "pc/printer.hpp"
#include "pc/machine.hpp"

static printerdevice* device = nullptr;
static bool injob = false;

void setprinterdevice(printerdevice* d) {
  if (d == device) return;
  if (injob) prnclose();
  device = d;
}

// BIOS printer status from the parallel port's status register, as int 17h
// builds it. The register (base + 1) holds the lines as they arrive:
//   bit 7  BUSY, inverted by the port itself: 1 = not busy
//   bit 6  /ACK line: 1 = idle, 0 while the printer acknowledges
//   bit 5  PE, paper end: 1 = out of paper
//   bit 4  SELECT: 1 = on line
//   bit 3  /ERROR line: 1 = no error
//   bits 2..0 not used
// The BIOS keeps bits 7..3 and flips ACK and ERROR so that every bit it
// reports means what it says (6 acknowledge, 3 I/O error); bit 0, time-out,
// is only set by its own wait loop. So a ready printer (D8) reads 90.
// LPGETSTATUS of the lp driver returns the register as it is. usblp returns
// the USB printer class status, which has no BUSY and no ACK (bits 7 and 6
// are 0): it is read as not busy and idle.
int16_t biosstatus(int portstatus, bool usb) {
  int raw = portstatus & 0xF8;
  if (usb) raw |= 0xC0;
  return static_cast<int16_t>(raw ^ 0x48);
}

int16_t biosprint(int16_t cmd, int16_t abyte, int16_t port) {
  (void)abyte;
  if (cmd != 2) return READY;
  if (port != 0 || device == nullptr) return UNREACHABLE;  // only the first parallel port exists
  return device->status();
}

void prnopen() {
  if (injob) prnclose();
  if (device == nullptr) return;
  injob = true;
  device->begin();
}

void prnputc(uint8_t byte) {
  if (injob) device->put(byte);
}

void prnflush() {
  if (injob) device->flush();
}

// The job is over once its end is under way, also when the end is cut short
// by the end of the run.
void prnclose() {
  if (!injob) return;
  injob = false;
  device->end();
}
