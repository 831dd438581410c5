#include "new_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <mutex>

#include "system_error.h"
#else
#include <fcntl.h>
#include <limits.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace host {

namespace {

#if defined(_WIN32)
using Native = std::wstring;
#else
using Native = std::string;
#endif

// The new files not yet in place, for a handler that stops the process. It
// only reads the list; a change to it is made with the handler held off.
// Made before main, so that a handler never makes it.
std::vector<Native> g_pending;

// Standard output's own descriptor while files the command writes have it
// (-1 while it is the host's), and their names: once given, /dev/stdout
// names what the host prints instead.
int g_standardOutput = -1;
std::vector<std::string> g_standardOutputNames;

bool givenStandardOutput(const std::string& path) {
  for (const std::string& name : g_standardOutputNames)
    if (name == path)
      return true;
  return false;
}

// A descriptor of its own for what `fd` has open; one a program started
// from here does not inherit.
int duplicate(int fd) {
#if defined(_WIN32)
  return _dup(fd);
#else
  return fcntl(fd, F_DUPFD_CLOEXEC, 3);
#endif
}

// A stream of its own on standard output, for a file that is it; null,
// with errno, when none can be made.
std::FILE* standardOutputStream() {
  const int fd = duplicate(g_standardOutput);
  if (fd < 0)
    return nullptr;
#if defined(_WIN32)
  _setmode(fd, _O_BINARY);
  std::FILE* stream = _fdopen(fd, "wb");
#else
  std::FILE* stream = fdopen(fd, "wb");
#endif
  if (!stream) {
    const int why = errno;
    close(fd);
    errno = why;
  }
  return stream;
}

#if defined(_WIN32)

// A console control handler runs on a thread of its own. Held again by
// the thread that holds it while files are put in place.
std::recursive_mutex g_pendingLock;
struct HoldOff {
  std::lock_guard<std::recursive_mutex> guard{g_pendingLock};
};

#else

// The signals whose handler removes the new files; empty until it is set.
sigset_t g_stops;

class HoldOff {
 public:
  HoldOff() { pthread_sigmask(SIG_BLOCK, &g_stops, &saved_); }
  ~HoldOff() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  HoldOff(const HoldOff&) = delete;
  HoldOff& operator=(const HoldOff&) = delete;

 private:
  sigset_t saved_;
};

#endif

void forget(const Native& temp) {
  HoldOff hold;
  auto& files = g_pending;
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i] == temp) {
      files[i].swap(files.back());
      files.pop_back();
      return;
    }
}

// Numbers the new files of this process; the process id tells processes apart.
unsigned nextTemp() {
  static unsigned count = 0;
  return ++count;
}

// The new file's bytes written over the existing file, a buffer at a time.
constexpr size_t kCopyBuffer = 65536;

#if defined(_WIN32)
using Handle = HANDLE;
#else
using Handle = int;
#endif

// Writes `count` bytes at `at`; false, with the system's reason, when any
// were not written.
bool writeAt(Handle file, const char* bytes, size_t count, int64_t at) {
#if defined(_WIN32)
  LARGE_INTEGER to;
  to.QuadPart = at;
  if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN))
    return false;
  while (count > 0) {
    DWORD put = 0;
    if (!WriteFile(file, bytes, static_cast<DWORD>(count), &put, nullptr))
      return false;
    // Nothing written, and no error said: the disk is full.
    if (put == 0)
      return SetLastError(ERROR_DISK_FULL), false;
    bytes += put, count -= put;
  }
#else
  while (count > 0) {
    const ssize_t n = pwrite(file, bytes, count, at);
    if (n <= 0) {
      if (n == 0)
        errno = ENOSPC;
      return false;
    }
    bytes += n, count -= static_cast<size_t>(n), at += n;
  }
#endif
  return true;
}

// Up to `count` bytes from where the file stands; how many, -1 on failure.
int64_t readSome(Handle file, char* bytes, size_t count) {
#if defined(_WIN32)
  DWORD got = 0;
  return ReadFile(file, bytes, static_cast<DWORD>(count), &got, nullptr) ? got : -1;
#else
  return read(file, bytes, count);
#endif
}

// Ends a file at `length`: nothing past it is kept, nor room taken there.
bool cutAt(Handle file, int64_t length) {
#if defined(_WIN32)
  LARGE_INTEGER to;
  to.QuadPart = length;
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && SetEndOfFile(file);
#else
  return ftruncate(file, length) == 0;
#endif
}

bool onDisk(Handle file) {
#if defined(_WIN32)
  return FlushFileBuffers(file);
#else
  return fsync(file) == 0;
#endif
}

// Grows a file from `from` to `to` with zeros, on the disk: room past its
// end taken by writing it, where the system keeps none unwritten.
bool growTo(Handle file, int64_t from, int64_t to) {
  if (from >= to)
    return true;
  const std::vector<char> zeros(kCopyBuffer);
  for (; from < to; from += static_cast<int64_t>(kCopyBuffer))
    if (!writeAt(file, zeros.data(), static_cast<size_t>(std::min<int64_t>(to - from, kCopyBuffer)), from))
      return false;
  return onDisk(file);
}

// `from`'s bytes over `to` from its start, `to` ending where they do, on the disk.
bool copyOver(Handle from, Handle to) {
  std::vector<char> buffer(kCopyBuffer);
  int64_t at = 0;
  for (int64_t got; (got = readSome(from, buffer.data(), buffer.size())) != 0; at += got)
    if (got < 0 || !writeAt(to, buffer.data(), static_cast<size_t>(got), at))
      return false;
  return cutAt(to, at) && onDisk(to);
}

#if defined(_WIN32)

std::wstring widen(const std::string& text, UINT codePage) {
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The full path of what a handle has open, links followed; "" when unknown.
std::wstring finalPath(HANDLE h) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = GetFinalPathNameByHandleW(h, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : std::wstring();
}

// What an existing name is; type 0, with the reason, when it names nothing
// that can be opened.
struct Found {
  DWORD type = 0;
  DWORD error = 0;
  BY_HANDLE_FILE_INFORMATION info{};
  std::wstring finalPath;  // of a file on a disk, links followed
};

Found find(const std::wstring& name) {
  Found found;
  HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    found.error = GetLastError();
    return found;
  }
  found.type = GetFileType(h);
  if (found.type == FILE_TYPE_DISK) {
    GetFileInformationByHandle(h, &found.info);
    found.finalPath = finalPath(h);
  }
  CloseHandle(h);
  return found;
}

bool isDirectory(const Found& f) { return f.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }

// A file's number on its volume.
uint64_t fileIndex(const BY_HANDLE_FILE_INFORMATION& info) {
  return (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

// A name that opens nothing and yet is there: a link to a file that does
// not exist (yet). Where it leads cannot be read everywhere, so it is not
// followed; a move onto it would replace the link.
bool linkToNothing(const std::wstring& name) {
  if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
    return true;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS;
}

BOOL WINAPI onConsoleStop(DWORD) {
  removeNewFiles();
  return FALSE;  // and the process ends as it would have
}

// The C library's abort ends the process once this returns.
void onAbort(int) { removeNewFiles(); }

#else

std::string dirName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where a name's links lead; false, with errno, when they go round or cannot
// be read: such a name is refused, never replaced. A link the kernel makes up
// (behind /dev/stdout stands /proc/self/fd/1) names an open file, not a
// place: `made` says so.
bool followLinks(const std::string& path, std::string* target, bool* made) {
  *made = false;
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = p;
      return true;
    }
    const std::string dir = dirName(p);
    struct statfs fs;
    if (statfs(dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
      *made = true;
      *target = p;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t n = readlink(p.c_str(), link, sizeof link);
    if (n < 0)
      return false;
    if (n == 0 || static_cast<size_t>(n) == sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(link, static_cast<size_t>(n));
    p = to[0] == '/' ? to : dir + "/" + to;
  }
  errno = ELOOP;
  return false;
}

// Why an existing file cannot be opened for writing, in words; a file the
// system keeps from being changed says which kind it is.
std::string whyNotWritable(const std::string& target, int why) {
  std::string reason = std::strerror(why);
  const int fd = why == EPERM ? ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
  int flags = 0;
  if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    if (flags & FS_IMMUTABLE_FL)
      reason += " (the file is immutable)";
    else if (flags & FS_APPEND_FL)
      reason += " (the file is append-only)";
  }
  if (fd >= 0)
    ::close(fd);
  return reason;
}

// The owner, group and mode of `of` for the new file `fd`; false where they
// cannot all be given.
bool takeOwnerAndMode(int fd, const struct stat& of) {
  struct stat now;
  if (fstat(fd, &now) != 0)
    return false;
  // Owner first: a change of owner clears the set-id bits the mode restores.
  if ((now.st_uid != of.st_uid || now.st_gid != of.st_gid) && fchown(fd, of.st_uid, of.st_gid) != 0)
    return false;
  return fchmod(fd, of.st_mode & 07777) == 0;
}

void onStop(int signal) {
  removeNewFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);  // delivered once this returns, as if never caught
}

#endif

}  // namespace

NewFile::NewFile(NewFile&& other) noexcept { *this = std::move(other); }

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::move(other.path_);
    stream_ = std::exchange(other.stream_, nullptr);
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, {});
#if defined(_WIN32)
    replaces_ = other.replaces_;
    handedOver_ = other.handedOver_;
    copies_ = other.copies_;
    volume_ = other.volume_;
    index_ = other.index_;
    existing_ = std::exchange(other.existing_, nullptr);
#else
    existing_ = std::exchange(other.existing_, -1);
#endif
    oldLength_ = std::exchange(other.oldLength_, -1);
  }
  return *this;
}

bool NewFile::fail(const std::string& reason, std::string* error) {
  discard();
  if (error)
    *error = "cannot write " + path_ + ": " + reason;
  return false;
}

void NewFile::discard() {
  if (stream_)
    std::fclose(stream_);
  stream_ = nullptr;
  // Room taken for a copy goes: the file as long as it was, nothing kept past its end.
  if (oldLength_ >= 0)
    (void)cutAt(existing_, oldLength_);
  oldLength_ = -1;
#if defined(_WIN32)
  if (existing_)
    CloseHandle(existing_);
  existing_ = nullptr;
  copies_ = handedOver_ = false;
#else
  if (existing_ >= 0)
    ::close(existing_);
  existing_ = -1;
#endif
  if (temp_.empty())
    return;
#if defined(_WIN32)
  DeleteFileW(temp_.c_str());
#else
  unlink(temp_.c_str());
#endif
  forget(temp_);
  temp_.clear();
}

bool NewFile::keep(std::string* error) {
  std::vector<NewFile*> self = {this};
  return keepAll(self, error) == 1;
}

size_t keepAll(const std::vector<NewFile*>& files, std::string* error) {
  HoldOff hold;
  for (NewFile* file : files)
    if (!file->ready(error)) {
      for (NewFile* other : files)
        other->discard();
      return 0;
    }
  for (size_t i = 0; i < files.size(); ++i)
    if (!files[i]->place(error)) {
      for (size_t j = i + 1; j < files.size(); ++j)
        files[j]->discard();
      return i;
    }
  return files.size();
}

#if defined(_WIN32)

bool NewFile::open(const std::string& path, std::string* error) {
  discard();
  path_ = path;
  if (g_standardOutput >= 0 && givenStandardOutput(path)) {
    stream_ = standardOutputStream();
    return stream_ || fail(std::strerror(errno), error);
  }
  const std::wstring wide = widen(path, CP_ACP);
  const Found found = find(wide);
  if (found.type == FILE_TYPE_DISK && isDirectory(found))
    return fail("Is a directory", error);
  if (found.type != 0 && found.type != FILE_TYPE_DISK) {
    stream_ = std::fopen(path.c_str(), "wb");
    return stream_ || fail(std::strerror(errno), error);
  }
  if (found.type == 0 && found.error != ERROR_FILE_NOT_FOUND && found.error != ERROR_PATH_NOT_FOUND)
    return fail(windowsErrorText(found.error), error);
  if (found.type == 0 && found.error == ERROR_FILE_NOT_FOUND && linkToNothing(wide))
    return fail("it is a link to a file that is not there", error);
  replaces_ = found.type != 0;
  if (replaces_) {
    if (found.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      return fail(windowsErrorText(ERROR_ACCESS_DENIED), error);
    // Refused now rather than after the run: a file that cannot be written.
    HANDLE h = CreateFileW(found.finalPath.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      return fail(windowsErrorText(GetLastError()), error);
    CloseHandle(h);
    // Its other names would keep the old contents after a move.
    copies_ = found.info.nNumberOfLinks > 1;
    volume_ = found.info.dwVolumeSerialNumber;
    index_ = fileIndex(found.info);
  }
  target_ = found.finalPath.empty() ? wide : found.finalPath;
  const size_t slash = target_.find_last_of(L"\\/");
  const std::wstring dir = slash == std::wstring::npos ? L"" : target_.substr(0, slash + 1);
  const std::wstring base = target_.substr(dir.size()).substr(0, 100);
  HANDLE h = INVALID_HANDLE_VALUE;
  while (h == INVALID_HANDLE_VALUE) {
    const std::wstring temp = dir + L"." + base + L".wbhost-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(nextTemp());
    HoldOff hold;
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      temp_ = temp;
      g_pending.push_back(temp);
    } else if (GetLastError() != ERROR_FILE_EXISTS) {
      const std::string reason = windowsErrorText(GetLastError());
      return fail("cannot make a new file in " + (dir.empty() ? std::string(".") : narrow(dir)) + ": " + reason,
                  error);
    }
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  stream_ = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!stream_) {
    fd < 0 ? CloseHandle(h) : _close(fd);
    return fail(std::strerror(errno), error);
  }
  return true;
}

std::wstring NewFile::handOver() {
  if (stream_)
    std::fclose(stream_);
  stream_ = nullptr;
  handedOver_ = !temp_.empty();
  return temp_.empty() ? widen(path_, CP_ACP) : temp_;
}

bool NewFile::close(std::string* error) {
  if (!stream_)
    return true;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  std::string reason = ok ? std::string() : std::strerror(errno);
  if (ok && !temp_.empty() && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_))))) {
    ok = false;
    reason = windowsErrorText(GetLastError());
  }
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (ok && !closed)
    ok = false, reason = std::strerror(errno);
  return ok || fail(reason, error);
}

bool NewFile::ready(std::string* error) {
  const bool handedOver = std::exchange(handedOver_, false);
  if (!close(error))
    return false;
  if (handedOver) {
    // What another writer wrote, on the disk before it takes the file's place.
    HANDLE h = CreateFileW(temp_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = h != INVALID_HANDLE_VALUE && onDisk(h);
    const DWORD why = GetLastError();
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    if (!flushed)
      return fail(windowsErrorText(why), error);
  }
  if (!std::exchange(copies_, false))
    return true;
  HANDLE h = CreateFileW(widen(path_, CP_ACP).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD why = GetLastError();
  BY_HANDLE_FILE_INFORMATION now;
  if (h == INVALID_HANDLE_VALUE && why != ERROR_FILE_NOT_FOUND)
    return fail(windowsErrorText(why), error);
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &now) || now.dwVolumeSerialNumber != volume_ ||
      fileIndex(now) != index_) {
    // Removed from its name during the run, or another file moved onto it:
    // the new file takes the name, as a move does.
    replaces_ = h != INVALID_HANDLE_VALUE;
    if (replaces_)
      CloseHandle(h);
    return true;
  }
  existing_ = h;
  // The room for the whole new contents, taken before a byte of the old is
  // overwritten: a disk too full for them leaves the file as it was.
  LARGE_INTEGER old;
  WIN32_FILE_ATTRIBUTE_DATA made;
  if (!GetFileSizeEx(existing_, &old) || !GetFileAttributesExW(temp_.c_str(), GetFileExInfoStandard, &made))
    return fail(windowsErrorText(GetLastError()), error);
  oldLength_ = old.QuadPart;
  const int64_t size = (int64_t{made.nFileSizeHigh} << 32) | made.nFileSizeLow;
  return growTo(existing_, oldLength_, size) || fail(windowsErrorText(GetLastError()), error);
}

bool NewFile::place(std::string* error) {
  if (temp_.empty())
    return true;
  if (existing_) {
    HANDLE from = CreateFileW(temp_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    const bool copied = from != INVALID_HANDLE_VALUE && copyOver(from, existing_);
    const DWORD why = GetLastError();
    if (from != INVALID_HANDLE_VALUE)
      CloseHandle(from);
    if (!copied)
      return fail(windowsErrorText(why), error);
    oldLength_ = -1;
    CloseHandle(existing_);
    existing_ = nullptr;
    DeleteFileW(temp_.c_str());
  } else {
    // The replaced file's attributes and security stay with its name; one
    // removed during the run leaves the name to take.
    BOOL moved = replaces_ && ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                           nullptr, nullptr);
    if (!moved && (!replaces_ || GetLastError() == ERROR_FILE_NOT_FOUND))
      moved = MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved)
      return fail(windowsErrorText(GetLastError()), error);
  }
  forget(temp_);
  temp_.clear();
  return true;
}

void removeNewFiles() {
  HoldOff hold;
  for (const Native& temp : g_pending)
    DeleteFileW(temp.c_str());
}

void removeNewFilesWhenStopped() {
  SetConsoleCtrlHandler(onConsoleStop, TRUE);
  std::signal(SIGABRT, onAbort);
}

FileIdentity identify(const std::string& path) {
  FileIdentity id;
  const std::wstring wide = widen(path, CP_ACP);
  const Found found = find(wide);
  id.exists = found.type != 0;
  id.device = found.type == FILE_TYPE_CHAR;
  if (found.type == FILE_TYPE_DISK) {
    id.volume = found.info.dwVolumeSerialNumber;
    id.index = fileIndex(found.info);
    return id;
  }
  // A new file (or a pipe, which has no number) by its folder's real path
  // (a link to the folder is the folder) and its name; names of files are
  // not told apart by case.
  wchar_t full[MAX_PATH * 4];
  wchar_t* name = nullptr;
  const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, &name);
  std::wstring whole = n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : wide;
  if (n > 0 && n < MAX_PATH * 4 && name) {
    const std::wstring folder(full, static_cast<size_t>(name - full));
    HANDLE h = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      const std::wstring real = finalPath(h);
      if (!real.empty())
        whole = real + L"\\" + name;
      CloseHandle(h);
    }
  }
  CharLowerBuffW(whole.data(), static_cast<DWORD>(whole.size()));
  id.fullPath = narrow(whole);
  return id;
}

bool isStandardOutput(const std::string& path) {
  const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  BY_HANDLE_FILE_INFORMATION info;
  if (out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK || !GetFileInformationByHandle(out, &info))
    return false;
  const Found found = find(widen(path, CP_ACP));
  return found.type == FILE_TYPE_DISK && found.info.dwVolumeSerialNumber == info.dwVolumeSerialNumber &&
         found.info.nFileIndexHigh == info.nFileIndexHigh && found.info.nFileIndexLow == info.nFileIndexLow;
}

#else

bool NewFile::open(const std::string& path, std::string* error) {
  discard();
  path_ = path;
  if (g_standardOutput >= 0 && givenStandardOutput(path)) {
    stream_ = standardOutputStream();
    return stream_ || fail(std::strerror(errno), error);
  }
  bool made = false;
  std::string target;
  if (!followLinks(path, &target, &made))
    return fail(std::strerror(errno), error);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    return fail(std::strerror(EISDIR), error);
  if (made || (exists && !S_ISREG(st.st_mode))) {
    stream_ = std::fopen(path.c_str(), "wb");
    return stream_ || fail(std::strerror(errno), error);
  }
  // Refused now rather than after the run: a file that can be neither
  // written nor moved over (read-only, append-only, immutable).
  if (exists && (existing_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0)
    return fail(whyNotWritable(target, errno), error);
  target_ = target;
  const std::string dir = dirName(target);
  const std::string base = target.substr(target.find_last_of('/') + 1).substr(0, 100);
  int fd = -1;
  while (fd < 0) {
    const std::string temp =
        dir + "/." + base + ".wbhost-" + std::to_string(getpid()) + "-" + std::to_string(nextTemp());
    HoldOff hold;
    // Readable by no one else until it is known to take the file's mode.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd >= 0) {
      temp_ = temp;
      g_pending.push_back(temp);
    } else if (errno != EEXIST) {
      return fail("cannot make a new file in " + dir + ": " + std::strerror(errno), error);
    }
  }
  // A move keeps the file only where its owner and group, its one name and
  // its attributes (ACLs among them) come along; else it is copied into.
  if (exists && st.st_nlink == 1 && flistxattr(existing_, nullptr, 0) <= 0 && takeOwnerAndMode(fd, st)) {
    ::close(existing_);
    existing_ = -1;
  }
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    const int why = errno;
    ::close(fd);
    return fail(std::strerror(why), error);
  }
  return true;
}

bool NewFile::close(std::string* error) {
  if (!stream_)
    return true;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  int why = ok ? 0 : errno;
  // On the disk before it takes the old file's place.
  if (ok && !temp_.empty() && fsync(fileno(stream_)) != 0)
    ok = false, why = errno;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (ok && !closed)
    ok = false, why = errno;
  return ok || fail(std::strerror(why ? why : EIO), error);
}

bool NewFile::ready(std::string* error) {
  if (!close(error))
    return false;
  if (existing_ < 0)
    return true;
  struct stat opened, now, made;
  std::string target;
  bool madeUp = false;
  if (fstat(existing_, &opened) != 0 || !followLinks(path_, &target, &madeUp))
    return fail(std::strerror(errno), error);
  const bool gone = stat(target.c_str(), &now) != 0;
  if (gone && errno != ENOENT)
    return fail(std::strerror(errno), error);
  if (gone || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
    // Removed from its name during the run, or another file moved onto it:
    // the new file takes the name, as a move does, with the owner and mode
    // the file had, as far as they can be given.
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && !takeOwnerAndMode(fd, opened))
      (void)fchmod(fd, opened.st_mode & 0777);
    if (fd >= 0)
      ::close(fd);
    ::close(existing_);
    existing_ = -1;
    target_ = target;
    return true;
  }
  // The room for the whole new contents, taken before a byte of the old is
  // overwritten: a disk too full for them leaves the file as it was. Where
  // no room past the end is kept, the file grows to its new length first.
  if (stat(temp_.c_str(), &made) != 0)
    return fail(std::strerror(errno), error);
  oldLength_ = opened.st_size;
  if (made.st_size > 0 && fallocate(existing_, FALLOC_FL_KEEP_SIZE, 0, made.st_size) != 0 &&
      !((errno == EOPNOTSUPP || errno == ENOSYS) && growTo(existing_, opened.st_size, made.st_size)))
    return fail(std::strerror(errno), error);
  return true;
}

bool NewFile::place(std::string* error) {
  if (temp_.empty())
    return true;
  if (existing_ >= 0) {
    const int from = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool copied = from >= 0 && copyOver(from, existing_);
    const int why = errno;
    if (from >= 0)
      ::close(from);
    if (!copied)
      return fail(std::strerror(why ? why : EIO), error);
    oldLength_ = -1;
    ::close(existing_);
    existing_ = -1;
    unlink(temp_.c_str());
  } else {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0)
      return fail(std::strerror(errno), error);
    // The move itself on the disk too.
    const int dir = ::open(dirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)fsync(dir);
      ::close(dir);
    }
  }
  forget(temp_);
  temp_.clear();
  return true;
}

void removeNewFiles() {
  for (const Native& temp : g_pending)
    unlink(temp.c_str());
}

void removeNewFilesWhenStopped() {
  // A file-size limit makes a write fail with its reason instead.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every signal that ends a process by default. One the caller ignores
  // stays ignored (a closed terminal under nohup); one with a handler of its
  // own (a fault's) keeps it.
  std::vector<int> ends = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                           SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    ends.push_back(s);
  sigset_t stops;
  sigemptyset(&stops);
  std::vector<int> taken;
  for (int s : ends) {
    struct sigaction old = {};
    if (sigaction(s, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
      sigaddset(&stops, s);
      taken.push_back(s);
    }
  }
  g_stops = stops;
  struct sigaction action = {};
  action.sa_handler = onStop;
  for (int s : taken)
    sigaction(s, &action, nullptr);
}

FileIdentity identify(const std::string& path) {
  FileIdentity id;
  bool made = false;
  std::string target;
  if (!followLinks(path, &target, &made))
    target = path;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    id.exists = true;
    id.device = S_ISCHR(st.st_mode);
    id.volume = st.st_dev;
    id.index = st.st_ino;
    return id;
  }
  // A new file by its folder's real path and its name.
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(target, ec), ec);
  id.fullPath = ec ? target : full.string();
  return id;
}

bool isStandardOutput(const std::string& path) {
  struct stat out, st;
  return fstat(1, &out) == 0 && !S_ISCHR(out.st_mode) &&
         stat(path.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino;
}

#endif

void giveStandardOutputTo(std::vector<std::string> names) {
  if (g_standardOutput >= 0 || names.empty())
    return;
  std::fflush(stdout);
  g_standardOutput = duplicate(1);
  if (g_standardOutput >= 0 && dup2(2, 1) >= 0)
    g_standardOutputNames = std::move(names);
}

void takeBackStandardOutput() {
  if (g_standardOutput < 0)
    return;
  std::fflush(stdout);
  dup2(g_standardOutput, 1);
  close(g_standardOutput);
  g_standardOutput = -1;
  g_standardOutputNames.clear();
}

}  // namespace host
