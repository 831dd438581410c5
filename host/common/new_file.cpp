#include "new_file.h"

#include <cerrno>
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
#include <csignal>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

#if defined(_WIN32)

// A console control handler runs on a thread of its own.
std::mutex g_pendingLock;
struct HoldOff {
  std::lock_guard<std::mutex> guard{g_pendingLock};
};

#else

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

class HoldOff {
 public:
  HoldOff() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : kStopSignals)
      sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, &saved_);
  }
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

// What an existing name is; type 0 when it names nothing that can be opened.
struct Found {
  DWORD type = 0;
  BY_HANDLE_FILE_INFORMATION info{};
  std::wstring finalPath;  // of a file on a disk, links followed
};

Found find(const std::wstring& name) {
  Found found;
  HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return found;
  found.type = GetFileType(h);
  if (found.type == FILE_TYPE_DISK) {
    GetFileInformationByHandle(h, &found.info);
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetFinalPathNameByHandleW(h, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n > 0 && n < MAX_PATH * 4)
      found.finalPath.assign(buffer, n);
  }
  CloseHandle(h);
  return found;
}

bool isDirectory(const Found& f) { return f.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }

BOOL WINAPI onConsoleStop(DWORD) {
  removeNewFiles();
  return FALSE;  // and the process ends as it would have
}

#else

std::string dirName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where a name's links lead. A link the kernel makes up (behind /dev/stdout
// stands /proc/self/fd/1) names an open file, not a place: `made` says so.
std::string followLinks(const std::string& path, bool* made) {
  *made = false;
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      break;
    const std::string dir = dirName(p);
    struct statfs fs;
    if (statfs(dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
      *made = true;
      break;
    }
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size())
      break;
    const std::string to(link.data(), static_cast<size_t>(n));
    p = to[0] == '/' ? to : dir + "/" + to;
  }
  return p;
}

void onStop(int signal) {
  removeNewFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);  // delivered once this returns, as if never caught
}

#endif

}  // namespace

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)),
      stream_(std::exchange(other.stream_, nullptr)),
      target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::move(other.path_);
    stream_ = std::exchange(other.stream_, nullptr);
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, {});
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

#if defined(_WIN32)

bool NewFile::open(const std::string& path, std::string* error) {
  discard();
  path_ = path;
  const Found found = find(widen(path, CP_ACP));
  if (found.type == FILE_TYPE_DISK && isDirectory(found))
    return fail("Is a directory", error);
  if (found.type != 0 && found.type != FILE_TYPE_DISK) {
    stream_ = std::fopen(path.c_str(), "wb");
    return stream_ || fail(std::strerror(errno), error);
  }
  if (found.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    return fail(windowsErrorText(ERROR_ACCESS_DENIED), error);
  target_ = found.finalPath.empty() ? widen(path, CP_ACP) : found.finalPath;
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
      return fail(windowsErrorText(GetLastError()), error);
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

bool NewFile::keep(std::string* error) {
  if (!close(error))
    return false;
  if (temp_.empty())
    return true;
  if (!MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(windowsErrorText(GetLastError()), error);
  forget(temp_);
  temp_.clear();
  return true;
}

void removeNewFiles() {
  HoldOff hold;
  for (const Native& temp : g_pending)
    DeleteFileW(temp.c_str());
}

void removeNewFilesWhenStopped() { SetConsoleCtrlHandler(onConsoleStop, TRUE); }

FileIdentity identify(const std::string& path) {
  FileIdentity id;
  const std::wstring wide = widen(path, CP_ACP);
  const Found found = find(wide);
  if (found.type != 0) {
    id.exists = true;
    id.regular = found.type == FILE_TYPE_DISK && !isDirectory(found);
    id.volume = found.info.dwVolumeSerialNumber;
    id.index = (uint64_t{found.info.nFileIndexHigh} << 32) | found.info.nFileIndexLow;
    return id;
  }
  // Names of files are not told apart by case.
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
  std::wstring name = n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : wide;
  CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
  id.fullPath = narrow(name);
  return id;
}

#else

bool NewFile::open(const std::string& path, std::string* error) {
  discard();
  path_ = path;
  bool made = false;
  const std::string target = followLinks(path, &made);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    return fail(std::strerror(EISDIR), error);
  if (made || (exists && !S_ISREG(st.st_mode))) {
    stream_ = std::fopen(path.c_str(), "wb");
    return stream_ || fail(std::strerror(errno), error);
  }
  // A file the user may not write stays refused, as when written in place.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return fail(std::strerror(errno), error);
  target_ = target;
  const std::string dir = dirName(target);
  const std::string base = target.substr(target.find_last_of('/') + 1).substr(0, 100);
  int fd = -1;
  while (fd < 0) {
    const std::string temp =
        dir + "/." + base + ".wbhost-" + std::to_string(getpid()) + "-" + std::to_string(nextTemp());
    HoldOff hold;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp_ = temp;
      g_pending.push_back(temp);
    } else if (errno != EEXIST) {
      return fail(std::strerror(errno), error);
    }
  }
  if (exists) {
    // Owner first: a change of owner clears the set-id bits the mode restores.
    if (st.st_uid != geteuid() || st.st_gid != getegid())
      (void)!fchown(fd, st.st_uid, st.st_gid);
    (void)!fchmod(fd, st.st_mode & 07777);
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

bool NewFile::keep(std::string* error) {
  if (!close(error))
    return false;
  if (temp_.empty())
    return true;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0)
    return fail(std::strerror(errno), error);
  forget(temp_);
  temp_.clear();
  // The move itself on the disk too.
  const int dir = ::open(dirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)fsync(dir);
    ::close(dir);
  }
  return true;
}

void removeNewFiles() {
  for (const Native& temp : g_pending)
    unlink(temp.c_str());
}

void removeNewFilesWhenStopped() {
  struct sigaction action = {};
  action.sa_handler = onStop;
  for (int s : kStopSignals) {
    struct sigaction old = {};
    // What the caller chose to ignore stays ignored (a pipe end under nohup).
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(s, &action, nullptr);
  }
}

FileIdentity identify(const std::string& path) {
  FileIdentity id;
  bool made = false;
  const std::string target = followLinks(path, &made);
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    id.exists = true;
    id.regular = S_ISREG(st.st_mode) && !made;
    id.volume = st.st_dev;
    id.index = st.st_ino;
    return id;
  }
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(target, ec), ec);
  id.fullPath = ec ? target : full.string();
  return id;
}

#endif

}  // namespace host
