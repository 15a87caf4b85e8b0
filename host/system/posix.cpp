// The calls of system.hpp that differ between systems, as Linux (and the
// other POSIX systems the program builds for) has them: libraries by dlopen,
// folders of slash-separated paths, and what replacing a file without a gap
// takes (stat, flock, fsync, link, rename).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "host/system/system.hpp"

void* openlibrary(const char* library, std::string& why) {
  void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) why = dlerror();
  return lib;
}

void* findcall(void* library, const char* name) { return dlsym(library, name); }

void closelibrary(void* library) { dlclose(library); }

std::string folderof(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameof(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool takesnewfiles(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

filestate statefile(const std::string& path) {
  filestate f;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    f.error = errno;
    return f;
  }
  f.kind = S_ISREG(st.st_mode) ? filekind::regular : S_ISDIR(st.st_mode) ? filekind::folder : filekind::other;
  f.size = st.st_size;
  f.written = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  f.device = st.st_dev;
  f.inode = st.st_ino;
  f.mode = st.st_mode & 07777;
  return f;
}

bool followlinks(const std::string& path, std::string& target) {
  struct stat st;
  target = path;
  if (stat(path.c_str(), &st) == 0) {
    // A link that leads somewhere: realpath says where (a link of /proc
    // that names no path, such as a pipe's, is written as it stands).
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
    return true;
  }
  if (errno == ELOOP) return false;
  // A dangling link, followed by hand to the name it would make.
  for (int hops = 0; hops < 40; ++hops) {
    char link[PATH_MAX];
    const ssize_t n = readlink(target.c_str(), link, sizeof link);
    if (n < 0 || n == static_cast<ssize_t>(sizeof link)) return true;
    const std::string to(link, static_cast<size_t>(n));
    const std::string folder = folderof(target);
    target = to[0] == '/' || target.find('/') == std::string::npos ? to : folder == "/" ? "/" + to : folder + "/" + to;
  }
  errno = ELOOP;
  return false;
}

int lockfile(const std::string& path, bool& made) {
  // A file removed or replaced between its opening and its lock (by the run
  // that held it, at its end) is let go and the name opened again.
  for (int tries = 0; tries < 100; ++tries) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    made = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) return -1;
    // A file system without locks (some network and FUSE ones) keeps the
    // file unlocked rather than refusing it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS) {
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void closefile(int fd) { close(fd); }

bool removefile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool rewritefile(int fd, const std::string& text, unsigned mode) {
  if (fchmod(fd, static_cast<mode_t>(mode)) != 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
  if (!writeall(fd, text)) return false;
  while (fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool writeover(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = writeall(fd, text);
  const int error = errno;
  if (close(fd) != 0 && ok) return false;
  errno = error;
  return ok;
}

bool linkorcopy(const std::string& from, const std::string& to) {
  if (unlink(to.c_str()) != 0 && errno != ENOENT) return false;
  if (link(from.c_str(), to.c_str()) == 0) return true;
  // A file system without hard links (FAT, some network shares) gets a copy.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != EXDEV) return false;
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  const int out =
      fstat(in, &st) == 0 ? open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777) : -1;
  bool ok = out >= 0;
  char block[65536];
  for (ssize_t n; ok && (n = read(in, block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0 && writeall(out, block, static_cast<size_t>(n));
  }
  ok = ok && fsync(out) == 0;
  const int error = errno;
  close(in);
  if (out >= 0 && close(out) != 0 && ok) return false;
  errno = error;
  return ok;
}

bool replacefile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  // The new name reaches the disk with its folder; a file system that
  // cannot flush a folder has nothing more to do.
  const int folder = open(folderof(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}
