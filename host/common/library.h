// Loading a plug-in library and finding its entry points, the same way on
// Linux (dlopen) and Windows (LoadLibrary).
#pragma once

#include <string>

namespace host {

// Which interface generation a library speaks, judged by its exports.
enum class Generation { Unknown = 0, Oldest = 1, Older = 2, Newest = 3 };
const char* generationName(Generation g);

class Library {
 public:
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  ~Library();

  // Loads the file; on Linux also calls its DllMain, if it has one, as the
  // Windows loader would. False with a one-line reason on failure.
  bool open(const std::string& path, std::string* error);
  void close();
  bool isOpen() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }

  // The library's own export (never one of the host's), or null.
  void* symbol(const char* name) const;
  Generation generation() const;

 private:
  void* handle_ = nullptr;
  std::string path_;
};

// The path of the library whose loading is under way, or null: a fault in
// the system loader is a damaged file, not a module's fault.
const char* libraryBeingLoaded();

// A file beside the running executable: plug-ins are built next to the
// tests and wbhost.
std::string besideExecutable(const std::string& fileName);

}  // namespace host
