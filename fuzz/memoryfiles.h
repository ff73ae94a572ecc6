// An in-memory disk for the fuzz targets: every input and output file is a
// string, so a run touches no real file and repeats exactly.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "common/platform/fake_host.h"

namespace dlr {

/// Files held in a map, names matched without regard to case (as the host
/// resolves them). Text-mode reads drop a CR before LF and end at Ctrl-Z;
/// text-mode writes add a CR before every LF. A written file takes its
/// content when its stream is closed.
class MemoryFiles : public Files {
 public:
  std::unique_ptr<Stream> open(const std::string& name, OpenMode mode) override;
  bool exists(const std::string& name) override;
  bool remove(const std::string& name) override;
  bool rename(const std::string& from, const std::string& to) override;
  std::optional<std::string> hostpath(const std::string& name) override;
  DriveState drivestate(const std::string&) override { return DriveState::Ready; }
  void diskreset() override {}
  bool readdirectory(const std::string&) override { return true; }
  /// A file is a regular file of mode 0644 that may be written; "." and
  /// the folders of the names held are the directories. No links.
  PathStatus pathstatus(const std::string& path) override;
  std::optional<std::string> readsymlink(const std::string&) override { return std::nullopt; }
  std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like, bool& existed) override;
  LinkResult linkpath(const std::string&, const std::string&) override { return LinkResult::Unsupported; }
  bool renamepath(const std::string& from, const std::string& to) override;
  bool removepath(const std::string& path) override { return remove(path); }
  bool syncdirectory(const std::string&) override { return true; }

  /// A file's content; none when there is no such file.
  std::optional<std::string> content(const std::string& name) const;
  void put(const std::string& name, std::string bytes);

  /// Writes fail once this many bytes went to files in all.
  size_t writelimit = SIZE_MAX;
  size_t written = 0;

 private:
  std::map<std::string, std::string> files;  // keyed by the upper-cased name
};

/// A FakeHost whose files live in memory.
class FuzzHost : public FakeHost {
 public:
  Files& files() override { return memory; }
  /// The keys typed from now on.
  void type(const std::string& script) {
    keys.script = script;
    keys.pos = 0;
  }
  MemoryFiles memory;
};

}  // namespace dlr
