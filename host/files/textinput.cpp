// Text input of series files and lists of names: the bytes of a file or of
// standard input, read in large blocks, decoded from UTF-16 to UTF-8 on the
// way, cut into lines or names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <cerrno>
#include <cstring>

#include "host/files/files.hpp"

namespace {

// Whether a read of the input would wait: nothing in a pipe or terminal
// yet. (Without poll, every read of one is taken to wait.)
bool wouldwait([[maybe_unused]] const textinput& in) {
#ifndef _WIN32
  pollfd p{in.fd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
#else
  return true;
#endif
}

// Reads more into the block, keeping the bytes not yet taken.
void fill(textinput& in) {
  if (in.eof) return;
  if (in.at > 0) {
    std::memmove(in.block, in.block + in.at, in.end - in.at);
    in.end -= in.at;
    in.at = 0;
  }
  if (in.mightwait && in.beforewait != nullptr && wouldwait(in)) in.beforewait(in.waiter);
  for (;;) {
    const ssize_t n = read(in.fd, in.block + in.end, BLOCKSIZE - in.end);
    if (n > 0) {
      in.end += static_cast<size_t>(n);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) in.error = errno;
    in.eof = true;
    return;
  }
}

int rawbyte(textinput& in) {
  if (in.at == in.end) fill(in);
  return in.at < in.end ? in.block[in.at++] : -1;
}

// The first bytes tell the encoding.
void begin(textinput& in) {
  if (in.raw) return;
  while (in.end < 3 && !in.eof) fill(in);
  const unsigned char* b = in.block;
  const size_t n = in.end;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    in.at = 3;
  } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    in.at = 2;
    in.utf16 = 1;
  } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    in.at = 2;
    in.utf16 = 2;
  }
}

// One UTF-16 code unit, -1 at the end (a lone last byte is a unit of its own).
int utf16unit(textinput& in) {
  if (in.unit >= 0) {
    const int u = in.unit;
    in.unit = -1;
    return u;
  }
  const int a = rawbyte(in);
  if (a < 0) return -1;
  const int b = rawbyte(in);
  if (b < 0) return 0xFFFD;
  return in.utf16 == 1 ? (a | b << 8) : (a << 8 | b);
}

// The next byte of the input as UTF-8, -1 at the end.
int nextbyte(textinput& in) {
  if (in.back >= 0) {
    const int c = in.back;
    in.back = -1;
    return c;
  }
  if (in.utf16 == 0) return rawbyte(in);
  if (in.utf8at < in.utf8end) return in.utf8[in.utf8at++];
  int unit = utf16unit(in);
  if (unit < 0) return -1;
  uint32_t code = static_cast<uint32_t>(unit);
  if (unit >= 0xD800 && unit < 0xDC00) {
    // A high surrogate and, where it belongs, the low one after it; a
    // surrogate out of its pair stands for a character that is not there.
    const int low = utf16unit(in);
    if (low >= 0xDC00 && low < 0xE000) {
      code = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
    } else {
      code = 0xFFFD;
      in.unit = low;  // the unit after it is a character of its own
    }
  } else if (unit >= 0xDC00 && unit < 0xE000) {
    code = 0xFFFD;
  }
  in.utf8at = 0;
  if (code < 0x80) return static_cast<int>(code);
  if (code < 0x800) {
    in.utf8[0] = static_cast<unsigned char>(0xC0 | code >> 6);
    in.utf8[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    in.utf8end = 2;
  } else if (code < 0x10000) {
    in.utf8[0] = static_cast<unsigned char>(0xE0 | code >> 12);
    in.utf8[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    in.utf8[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    in.utf8end = 3;
  } else {
    in.utf8[0] = static_cast<unsigned char>(0xF0 | code >> 18);
    in.utf8[1] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
    in.utf8[2] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    in.utf8[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    in.utf8end = 4;
  }
  return in.utf8[in.utf8at++];
}

}  // namespace

// Reads one line without its end (LF, CR LF or CR); false at the end of the
// input. A line longer than MAXLINE is cut there and marked.
bool readline(textinput& in, std::string& text, bool& toolong) {
  text.clear();
  toolong = in.cut = false;
  int c = nextbyte(in);
  if (c < 0) return false;
  for (; c >= 0 && c != '\n' && c != '\r'; c = nextbyte(in)) {
    if (text.size() == MAXLINE) {
      in.back = c;
      toolong = in.cut = true;
      return true;
    }
    text += static_cast<char>(c);
  }
  if (c == '\r') {
    const int next = nextbyte(in);
    if (next != '\n') in.back = next;
  }
  return true;
}

// The rest of a line that readline cut, read and dropped.
void skiprest(textinput& in) {
  in.cut = false;
  int c = nextbyte(in);
  while (c >= 0 && c != '\n' && c != '\r') c = nextbyte(in);
  if (c == '\r') {
    const int next = nextbyte(in);
    if (next != '\n') in.back = next;
  }
}

// One name of a list; false at its end, or with why when the list is
// refused there.
bool readname(textinput& in, bool nul, std::string& name, std::string& why) {
  const int separator = nul ? 0 : '\n';
  for (;;) {
    name.clear();
    int c = nextbyte(in);
    if (c < 0) return false;
    for (; c >= 0 && c != separator; c = nextbyte(in)) {
      if (c == 0) {
        why = "a NUL byte in a list of names a line; give --null for NUL-separated names";
        return false;
      }
      if (name.size() == MAXLINE) {
        why = "a name longer than " + std::to_string(MAXLINE) + " bytes; is it a list of names?";
        return false;
      }
      name += static_cast<char>(c);
    }
    if (!name.empty()) return true;
  }
}

// The input of a path ("-" is standard input); false with the reason.
bool openinput(textinput& in, const std::string& path, std::string& why) {
  if (path == "-") {
    in.fd = 0;
  } else {
    in.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
      why = std::string("cannot open: ") + std::strerror(errno);
      return false;
    }
  }
  // A regular file never waits: it is read without asking.
  struct stat kind;
  in.mightwait = fstat(in.fd, &kind) != 0 || !S_ISREG(kind.st_mode);
  begin(in);
  return true;
}

void closeinput(textinput& in) {
  if (in.fd > 0) close(in.fd);
  in.fd = -1;
}
