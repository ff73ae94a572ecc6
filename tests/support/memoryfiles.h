// A file system in memory for the unit tests, the crash tests and the fuzz
// targets, as ninja keeps its disk behind an interface with an in-memory
// double: every file a string, so that a run touches no real file and
// repeats exactly. Every step a save takes (create, write, sync, close,
// link, rename, remove, directory sync) is recorded, any one of them can
// be made to fail, and the world can be stopped after any one of them to
// see what a crash there would have left on the disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/host.h"
#include "tests/support/fakehost.h"
#include "tests/support/limitedstream.h"

namespace dlr {

/// Names given to open, exists, remove, rename, hostpath and content are
/// resolved as the host resolves them: '\' and '/' both separate, and a
/// component that does not exist exactly is matched without regard to
/// case (the first match in byte order). Drive X: is the folder "/X:" where
/// the test made one (putdirectory("/X:")), an absolute host path as the
/// host's mapped drives are; without it C: is the current
/// folder and every other letter a drive that does not exist. The single
/// steps take host paths as given. A name without a folder is in "."; "."
/// and "/" are folders from the start. Text modes are a
/// TextStream over the binary streams. A write stream keeps what it is
/// given in a buffer of `buffersize` bytes, which reaches the file only
/// when it is full or flushed (one "write" step). The streams written
/// count their bytes against its WriteLimit, as FakeFiles' do (a full
/// disk once `writelimit` bytes have been written in all). What a crash leaves: every name
/// as it stood (the directory's changes are taken to be kept in order, as
/// a journal keeps them), each with the bytes its file had at its last
/// sync (a file never synced is empty; one put by the test is synced).
/// Files and folders have owners: the program runs as `user`, and in a
/// folder with the sticky bit it may remove or replace only the names of
/// its own files (or any in a folder of its own). A file createnew made is
/// locked while its stream lives, as the host's are. A drive state set in
/// `drives` stands over what the folders answer.
class MemoryFiles : public Files, public WriteLimit, public DriveStates {
 public:
  MemoryFiles();

  /// A file as it stands on the disk, synced; its folder is made too. Its
  /// owner is `user` unless another is given.
  void put(const std::string& path, const std::string& bytes, uint32_t mode = 0644,
           std::optional<uint32_t> owner = std::nullopt);
  void putlink(const std::string& path, const std::string& target);
  void putdirectory(const std::string& path, bool writable = true, bool sticky = false,
                    std::optional<uint32_t> owner = std::nullopt);
  /// The file's lock is held from now on, as by another process running.
  void lock(const std::string& path);
  /// The bytes the file of that name has now (through links); none when
  /// there is none.
  std::optional<std::string> content(const std::string& name) const;
  /// Every regular file's name and bytes now.
  std::map<std::string, std::string> files() const;
  /// The permission bits of a file now.
  uint32_t modeof(const std::string& path) const;
  /// The path a chain of symbolic links from `path` ends at (the path
  /// itself when it is no link).
  std::string linkedpath(const std::string& path) const;

  /// The steps taken so far, one line each: "create X.DIR.Ab12Cd",
  /// "write X.DIR.Ab12Cd 64", "sync ...", "close ...", "link A B",
  /// "rename A B", "remove A", "syncdir .", "open X.TXT" (a file opened
  /// for writing in place).
  std::vector<std::string> steps;
  /// The step (counted from 1) that fails, doing nothing; 0 for none.
  size_t failat = 0;
  /// After this step (counted from 1) `crashed` takes what the disk holds;
  /// the run then goes on as if nothing had happened. 0 for never.
  size_t crashafter = 0;
  std::optional<std::map<std::string, std::string>> crashed;
  size_t buffersize = 64;
  /// False: hard links are refused as on a FAT file system.
  bool links = true;
  /// True: every rename is refused (as FakeFiles' failrename).
  bool failrename = false;
  /// The user the program runs as (not root, who is the owner of all).
  uint32_t user = 1000;

  std::unique_ptr<Stream> open(const std::string& name, OpenMode mode) override;
  bool exists(const std::string& name) override;
  bool remove(const std::string& name) override;
  bool rename(const std::string& from, const std::string& to) override;
  std::optional<std::string> hostpath(const std::string& name) override { return resolve(name); }
  /// Ready, or NoSuchDrive for a letter that has no folder.
  DriveState drivestate(const std::string& name) override;
  void diskreset() override { ++resets; }
  bool readdirectory(const std::string& name) override {
    return drivestate(name) == DriveState::Ready;
  }
  PathStatus pathstatus(const std::string& path) override;
  std::optional<std::string> readsymlink(const std::string& path) override;
  std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like,
                                    bool& existed) override;
  LinkResult linkpath(const std::string& from, const std::string& to) override;
  bool renamepath(const std::string& from, const std::string& to) override;
  LinkResult renamenew(const std::string& from, const std::string& to) override;
  bool removepath(const std::string& path) override;
  std::vector<std::string> listnames(const std::string& dir) override;
  bool removeunlocked(const std::string& path) override;
  bool syncdirectory(const std::string& dir) override;

  struct Node {
    std::string data, synced;
    uint32_t mode = 0644;
    uint32_t owner = 0;
    uint32_t group = 0;
    int locks = 0;  // the streams (or processes) that hold its lock
  };
  /// Records a step; false when it is the one that fails. done() after
  /// its change takes the crash picture when it is the one to stop at.
  bool step(const std::string& what);
  void done();

 private:
  struct Entry {
    std::shared_ptr<Node> node;  // none for a symbolic link
    std::string linkto;
  };
  struct Folder {
    bool writable = true;
    bool sticky = false;
    uint32_t owner = 0;
  };
  const Entry* find(const std::string& path) const;
  std::shared_ptr<Node> follow(const std::string& path) const;
  bool folderwritable(const std::string& path) const;
  /// The user may remove or replace the name (the sticky bit's rule).
  bool mayremove(const std::string& path) const;
  bool owns(uint32_t owner) const { return owner == user || user == 0; }
  /// The host path a name stands for; none when its drive does not exist.
  std::optional<std::string> resolve(const std::string& name) const;
  /// True when an entry or a folder has exactly this path.
  bool taken(const std::string& path) const;

  std::map<std::string, Entry> entries;
  std::map<std::string, Folder> directories;
};

/// A folder of a MemoryFiles as a test's own directory, as a TempDir is
/// one on the real disk.
class MemoryDir {
 public:
  /// The folder is made (empty) when it is not there.
  MemoryDir(MemoryFiles& files, std::string dir);
  /// The host path of a name inside the folder.
  std::string path(const std::string& name) const { return dir + "/" + name; }
  /// The file as it stands on the disk, synced; a link's target is written,
  /// as a real write does.
  void write(const std::string& name, const std::string& content) const {
    files.put(files.linkedpath(path(name)), content);
  }
  /// Its bytes now; none when there is no such file.
  std::optional<std::string> read(const std::string& name) const {
    return files.content(path(name));
  }
  /// The names in the folder, sorted.
  std::vector<std::string> names() const;

  MemoryFiles& files;
  std::string dir;
};

/// A fake host whose files are a MemoryFiles.
class MemoryHost : public FakeHost {
 public:
  Files& files() override { return memfiles; }
  MemoryFiles memfiles;

 private:
  using FakeHost::disk;  // the real file layer, which this host does not use
};

}  // namespace dlr
