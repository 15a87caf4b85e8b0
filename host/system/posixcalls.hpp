// The POSIX calls and open flags that Windows' C library lacks, as the host
// files written for POSIX use them where Windows means the same (the files
// of series, pictures and printer paths; series saving until a later change
// gives it a Windows form of its own). The Windows build puts this
// header in front of every host file (-include); windows.cpp has the calls:
// - lstat is stat (the program makes no links, and none are followed);
// - realpath is _fullpath; fsync is _commit;
// - fchmod does nothing: a Windows file takes its rights from its folder;
// - O_CLOEXEC is O_NOINHERIT (no print command inherits the file); O_NOCTTY
//   and O_NONBLOCK (for Linux devices) mean nothing there.
#pragma once
#ifdef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC O_NOINHERIT
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) false
#endif

int lstat(const char* path, struct stat* st);
char* realpath(const char* path, char* resolved);
int fchmod(int fd, mode_t mode);
int fsync(int fd);
#endif
