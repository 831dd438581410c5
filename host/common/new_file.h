// Files the host writes, written whole or not at all. A regular file, or a
// path where none is yet, is written to a new file beside it and moved into
// place only once complete and closed: until then, and whatever stops the
// run, what was there stays as it was. A device, a pipe or standard output
// is written in place, as today, and never replaced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class NewFile {
 public:
  NewFile() = default;
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // What was not kept is removed.
  ~NewFile() { discard(); }

  // Opens `path` for writing; false with "cannot write PATH: REASON". A link
  // is followed: the file it leads to is the one replaced, the link stays.
  bool open(const std::string& path, std::string* error);
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
#if defined(_WIN32)
  // For a writer that opens the file by its name (GDI+): closes the stream
  // and gives the name to write to.
  std::wstring handOver();
#endif
  // Flushes and closes what was written; false with the reason, and then
  // nothing of it is left.
  bool close(std::string* error);
  // Closes the file if still open and moves it into place (the replaced
  // file's permissions kept); false with the reason, nothing replaced.
  bool keep(std::string* error);
  // Closes and removes the new file; what was there stays.
  void discard();

 private:
  bool fail(const std::string& reason, std::string* error);

  std::string path_;  // as the user named it
  std::FILE* stream_ = nullptr;
#if defined(_WIN32)
  std::wstring target_, temp_;  // temp_ empty: written in place
#else
  std::string target_, temp_;
#endif
};

// Removes every new file not yet moved into place. Safe in a signal handler
// or a console control handler.
void removeNewFiles();
// Ctrl-C, a termination request, a closed terminal or pipe end the process
// as they would, after removing its new files.
void removeNewFilesWhenStopped();

// What a path names, to tell two names of one file apart from two files:
// an existing file by its identity, a new one by its full path.
struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a regular file: one the host would replace
  uint64_t volume = 0, index = 0;
  std::string fullPath;
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && (exists ? volume == o.volume && index == o.index : fullPath == o.fullPath);
  }
};
FileIdentity identify(const std::string& path);

}  // namespace host
