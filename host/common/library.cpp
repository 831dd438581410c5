/*
 * Loads a plug-in library with LoadLibrary or dlopen, looks up its exports and classes its
 * interface generation by which entry points it exports. While the system loader runs, a
 * file-scope pointer holds the path so libraryBeingLoaded can report it; the Loading guard sets it
 * and clears it around that call. Each Library owns its handle alone: a move hands it over, and
 * close, the destructor and a new open release it. On Linux, open and close also call an exported
 * DllMain with attach and detach codes.
 */
#include "library.h"

#include <cstdint>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include "system_error.h"
#else
#include <dlfcn.h>
#include <unistd.h>
#include <climits>
#endif

namespace host {

namespace {
// Points into the path given to the live Loading guard, so it is valid only while that guard
// exists.
const char* g_loading = nullptr;

// Marks the loader's own work, for the fault handler.
struct Loading {
  explicit Loading(const std::string& path) { g_loading = path.c_str(); }
  ~Loading() { g_loading = nullptr; }
};
}  // namespace

const char* libraryBeingLoaded() { return g_loading; }

const char* generationName(Generation g) {
  switch (g) {
    case Generation::Newest: return "newest";
    case Generation::Older: return "older";
    case Generation::Oldest: return "oldest";
    default: return "unknown";
  }
}

// The source is left with a null handle, so its destructor closes nothing.
Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

Library::~Library() { close(); }

#if defined(_WIN32)

bool Library::open(const std::string& path, std::string* error) {
  close();
  // Failure dialog boxes are turned off for the load, and the caller's mode is restored
  // afterwards.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  {
    Loading loading(path);
    handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  }
  // Read right after the load, before another call can change it.
  const DWORD code = GetLastError();
  SetErrorMode(oldMode);
  if (!handle_) {
    if (error)
      *error = "cannot load " + path + ": " + windowsErrorText(code) + " (error " + std::to_string(code) + ")";
    return false;
  }
  path_ = path;
  return true;
}

void Library::close() {
  if (handle_)
    FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

void* Library::symbol(const char* name) const {
  if (!handle_)
    return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string besideExecutable(const std::string& fileName) {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  // A failed call (0) or a truncated name (MAX_PATH) leaves dir empty, so the result is the bare
  // fileName.
  std::string dir(buffer, n < MAX_PATH ? n : 0);
  auto slash = dir.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + fileName;
}

#else

namespace {
using DllMainFn = int32_t (*)(void*, uint32_t, void*);
constexpr uint32_t kProcessAttach = 1;
constexpr uint32_t kProcessDetach = 0;
}  // namespace

bool Library::open(const std::string& path, std::string* error) {
  close();
  // A bare name would search the system's paths: look beside us instead.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  {
    Loading loading(path);
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (!handle_) {
    if (error) {
      const char* why = dlerror();
      *error = "cannot load " + path + (why ? std::string(" (") + why + ")" : std::string());
    }
    return false;
  }
  path_ = path;
  // Looked up through symbol, so a DllMain exported only by a dependency is never called.
  if (auto dllMain = reinterpret_cast<DllMainFn>(symbol("DllMain")))
    dllMain(handle_, kProcessAttach, nullptr);
  return true;
}

void Library::close() {
  if (!handle_)
    return;
  // Detach runs before dlclose, while the library's code is still mapped.
  if (auto dllMain = reinterpret_cast<DllMainFn>(symbol("DllMain")))
    dllMain(handle_, kProcessDetach, nullptr);
  dlclose(handle_);
  handle_ = nullptr;
}

void* Library::symbol(const char* name) const {
  if (!handle_)
    return nullptr;
  void* s = dlsym(handle_, name);
  if (!s)
    return nullptr;
  // dlsym also searches the library's dependencies: keep only its own symbols.
  Dl_info info{};
  void* own = nullptr;
  if (dladdr(s, &info) && info.dli_fname) {
    // RTLD_NOLOAD only returns the handle of an object that is already loaded; dlclose then drops
    // the reference this call added.
    void* h = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    own = h;
    if (h)
      dlclose(h);
  }
  return own == handle_ ? s : nullptr;
}

std::string besideExecutable(const std::string& fileName) {
  char buffer[PATH_MAX];
  // One byte is held back; on failure n is -1 and dir stays empty.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string dir(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  auto slash = dir.find_last_of('/');
  return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + fileName;
}

#endif

// Checked newest first, so a library with several sets of exports counts as the newest; Older
// needs both of its exports.
Generation Library::generation() const {
  if (symbol("MP_GetFactory"))
    return Generation::Newest;
  if (symbol("makeModule") && symbol("getModuleProperties"))
    return Generation::Older;
  if (symbol("main"))
    return Generation::Oldest;
  return Generation::Unknown;
}

}  // namespace host
