// Files the host writes, written whole or not at all. A regular file, or a
// path where none is yet, is written to a new file beside it and takes its
// place only once complete and closed: until then, and whatever stops the
// run, what was there stays as it was. A device, a pipe or standard output
// is written in place, as today, and never replaced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
  // An existing file that could not be written over is refused here, before
  // anything is rendered into it.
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
  // Closes the file if still open and puts it in place; false with the
  // reason. A file whose owner, group, links or attributes a move would
  // change is copied into instead, so that it stays the file it was.
  bool keep(std::string* error);
  // Closes and removes the new file; what was there stays.
  void discard();

 private:
  bool fail(const std::string& reason, std::string* error);
  bool copyInto(std::string* error);

  std::string path_;  // as the user named it
  std::FILE* stream_ = nullptr;
#if defined(_WIN32)
  std::wstring target_, temp_;  // temp_ empty: written in place
  void* existing_ = nullptr;    // the file to copy into, when a move would change it
  bool replaces_ = false;       // target_ existed when opened
#else
  std::string target_, temp_;
  int existing_ = -1;
#endif
};

// Removes every new file not yet put in place. Safe in a signal handler
// or a console control handler.
void removeNewFiles();
// Every way the process can be ended from outside or by an abort removes
// its new files first, then ends it as it would have; a file-size limit is
// a write error, not an end.
void removeNewFilesWhenStopped();

// What a path names, to tell two names of one file apart from two files:
// an existing file by its identity, a new one by its folder's real path.
struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a regular file, by whatever name: two writers of it lose one
  uint64_t volume = 0, index = 0;
  std::string fullPath;
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && (exists ? volume == o.volume && index == o.index : fullPath == o.fullPath);
  }
};
FileIdentity identify(const std::string& path);

// Whether `path` names standard output itself (`/dev/stdout`, or the name
// of the file it was sent to). Never a character device (/dev/null, a
// terminal): nothing there is kept.
bool isStandardOutput(const std::string& path);
// Gives standard output to the files `names` name (each one standard output
// itself): they are written through its own descriptor, and what else the
// host prints goes to standard error until it is taken back.
void giveStandardOutputTo(std::vector<std::string> names);
void takeBackStandardOutput();

}  // namespace host
