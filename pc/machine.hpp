// The PC as its host sees it: what the PC needs from today's machine (a
// front end with a screen and keys to wait on and a tone to sound, the
// device a print job goes to), declared here and installed by the host at
// start, and the few knobs and counters the host turns and reads on the
// keyboard, the speaker and the far heap. The program's folders never
// include this.
#pragma once
#include <cstdint>

#include "pc/adapter.hpp"

// A front end puts a screen and keys behind the adapter and the keyboard.
struct frontend {
  virtual ~frontend() = default;
  // Called when the program waits for a key and the queue is empty: shows the
  // framebuffer, blocks until a key is queued. False ends the run.
  virtual bool waitkey() = 0;
  // Called when the program polls the keyboard: takes pending events without
  // blocking, shows the framebuffer.
  virtual void pollkeys() = 0;
  // Sounds a tone (0 Hz = silence) for the speaker.
  virtual void tone(uint16_t frequency) { (void)frequency; }
  // Lets the time of a delay pass (the tone keeps sounding meanwhile).
  virtual void pause(uint16_t milliseconds) { (void)milliseconds; }
};

// Thrown from a wait when the run ends (script used up, window closed);
// caught by the host, which then writes the screenshot.
struct runended {
  int status;
};

void setfrontend(frontend* f);
frontend* currentfrontend();

// Keyboard: the host queues key words; the program takes them.
void queuekey(uint16_t keyword);
void clearkeys();
bool keyswaiting();
// Key words the program has taken from the queue (bioskey 0, getch) since load.
int64_t keysread();

// Speaker: the number of sound() calls with a non-zero frequency.
int64_t beepcount();

// Far heap.
void setheaplimit(int64_t bytes);  // -1: no limit
int64_t heapused();
// At the end of a run: frees every block still held (the popups open when
// the run ended); heapatend then tells how many bytes they were.
void releaseheap();
int64_t heapatend();

// The device behind the printer port: a job begins, takes its bytes one at a
// time, sends what it has gathered when the job polls the keyboard (after
// every line), and ends. Any of these may end the run (runended) while the
// device holds the program and the front end is polled meanwhile.
struct printerdevice {
  virtual ~printerdevice() = default;
  virtual int16_t status() = 0;  // the BIOS status byte of the device now
  virtual void begin() = 0;
  virtual void put(uint8_t byte) = 0;
  virtual void flush() = 0;
  virtual void end() = 0;
};
// With no device the port reports UNREACHABLE and a job goes nowhere.
void setprinterdevice(printerdevice* device);

// clang-format off
constexpr int16_t READY       = 0x90;  // not busy, selected
constexpr int16_t UNREACHABLE = 0x09;  // a printer that cannot be reached: I/O error and time-out
// clang-format on
// The BIOS int 17h status byte of a parallel port's status register value
// (a Linux LPGETSTATUS value; usb: the USB printer class status of usblp).
int16_t biosstatus(int portstatus, bool usb);
