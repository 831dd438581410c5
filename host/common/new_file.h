// Files the host writes, written whole or not at all. A regular file, or a
// path where none is yet, is written to a new file beside it and takes its
// place only once complete and closed: until then, and whatever stops the
// run, what was there stays as it was. A device, a pipe or standard output
// is written in place, as today, and never replaced.
#pragma once

#include <cstddef>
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
  // reason. keepAll() of this file alone. A file whose owner, group, links
  // or attributes a move would change is copied into instead, so that it
  // stays the file it was, unless it has left its name meanwhile (removed,
  // or another moved there): then the new file takes the name.
  bool keep(std::string* error);
  // Closes and removes the new file; what was there stays as it was.
  void discard();

 private:
  friend size_t keepAll(const std::vector<NewFile*>& files, std::string* error);
  bool fail(const std::string& reason, std::string* error);
  // Whatever can fail short of an I/O error: closed and on the disk, and
  // for a file to be copied into, that it is still the one at its name and
  // the room for the new contents taken.
  bool ready(std::string* error);
  // Moves the new file into place, or copies it into the room taken.
  bool place(std::string* error);

  std::string path_;  // as the user named it
  std::FILE* stream_ = nullptr;
#if defined(_WIN32)
  std::wstring target_, temp_;  // temp_ empty: written in place
  bool replaces_ = false;       // target_ existed when opened
  bool handedOver_ = false;     // written by another writer, not yet on the disk
  // A file a move would change, to be copied into: its volume and index.
  // It is opened again only to be copied into, so that while the command
  // runs others may remove or replace it.
  bool copies_ = false;
  uint64_t volume_ = 0, index_ = 0;
  void* existing_ = nullptr;  // that file, from ready() on
#else
  std::string target_, temp_;
  int existing_ = -1;  // the file to copy into, when a move would change it
#endif
  int64_t oldLength_ = -1;  // existing_'s length before room was taken in it; -1 while none is
};

// Puts every file in place, or none. What can fail is done for all of them
// before the first takes its place (ready()); a failure there leaves every
// file as it was and gives its reason. Stop signals (a console's stop on
// Windows) are held off meanwhile, so that a file being copied into is
// written whole. Returns how many files, from the first, are in place:
// files.size() unless an I/O error stopped the placing.
size_t keepAll(const std::vector<NewFile*>& files, std::string* error);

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
  // A character device (/dev/null, a terminal): writers share it and lose
  // nothing. Anything else (a file, a pipe) has one writer.
  bool device = false;
  uint64_t volume = 0, index = 0;  // of a file the system numbers
  std::string fullPath;            // of one it does not (a new file)
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && volume == o.volume && index == o.index && fullPath == o.fullPath;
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
