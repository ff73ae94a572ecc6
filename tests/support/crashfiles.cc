/*
 * Keeps a small file system in memory in which a test can make a chosen step fail or see what a
 * crash after it would leave. Names lead to shared nodes or to symbolic links. A path operation
 * that changes something checks first whether it may, then takes a number from step(), makes the
 * change and calls done(); one refused by the check takes no number. A node holds its current
 * bytes and those last synced, and the crash picture is made from the synced ones.
 */
#include "tests/support/crashfiles.h"

#include "common/platform/hostpaths.h"

namespace dlr {

namespace {

// Bounds the lookups in follow(), so links that form a circle end as "not found" instead of
// looping.
constexpr int MaxLinkDepth = 40;

// A bare name belongs to ".", the folder the constructor registers.
std::string folderof(const std::string& path) {
  std::string dir = parentof(path);
  return dir.empty() ? "." : dir;
}

/// A file being written: a buffer in front of the node, each flush of it
/// one "write" step.
class CrashStream : public Stream {
 public:
  CrashStream(CrashFiles& fs, std::shared_ptr<CrashFiles::Node> node, std::string name)
      : fs(fs), node(std::move(node)), name(std::move(name)) {}
  // A stream dropped without close() still flushes and records its "close" step; after an explicit
  // close() this adds nothing.
  ~CrashStream() override { close(); }

  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  // A full buffer is flushed only when more bytes arrive. With a buffer of 4, writing 10 bytes
  // makes two "write" steps of 4 and leaves 2 pending. If the first flush fails the result is 4,
  // the bytes taken into the buffer, though none reached the node.
  size_t write(const void* buf, size_t n) override {
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
      if (closed || failed || (pending.size() >= fs.buffersize && !flushbuffer())) {
        failed = true;
        return done;
      }
      size_t take = std::min(n - done, fs.buffersize - pending.size());
      pending.append(p + done, take);
      done += take;
    }
    return n;
  }
  bool error() const override { return failed; }
  void clearerror() override { failed = false; }
  bool flush() override {
    if (!closed) flushbuffer();
    return !failed;
  }
  // Only this makes written bytes survive a crash; flush() and close() leave node->synced as it
  // was.
  bool sync() override {
    if (!flush() || closed) return false;
    if (!fs.step("sync " + name)) return fail();
    node->synced = node->data;
    fs.done();
    return true;
  }
  // The first result is kept, so a second close() repeats it without a new step.
  bool close() override {
    if (closed) return closeresult;
    bool ok = flush();
    closed = true;
    if (fs.step("close " + name))
      fs.done();
    else
      ok = false;
    closeresult = ok;
    return ok;
  }

 private:
  bool fail() {
    failed = true;
    return false;
  }
  // A failed flush loses the buffer, as the host's does.
  bool flushbuffer() {
    if (pending.empty()) return !failed;
    const size_t n = pending.size();
    const bool room = fs.used() + n <= fs.space;
    // step() comes first in the condition so that a write without room is numbered too. A buffer
    // goes in whole or not at all: with 2 bytes of space left, 4 pending bytes add none.
    if (!fs.step("write " + name + " " + std::to_string(n)) || !room) {
      pending.clear();
      return fail();
    }
    node->data += pending;
    pending.clear();
    fs.done();
    return true;
  }

  CrashFiles& fs;
  std::shared_ptr<CrashFiles::Node> node;
  std::string name;
  std::string pending;
  bool failed = false;
  bool closed = false;
  bool closeresult = true;
};

}  // namespace

CrashFiles::CrashFiles() { directories["."] = true; }

// The bytes count as synced from the start. emplace leaves a known folder's entry alone, so a
// folder made read-only earlier stays read-only.
void CrashFiles::put(const std::string& path, const std::string& bytes, uint32_t mode) {
  auto node = std::make_shared<Node>();
  node->data = node->synced = bytes;
  node->mode = mode;
  directories.erase(path);
  entries[path] = Entry{node, ""};
  directories.emplace(folderof(path), true);
}

void CrashFiles::putlink(const std::string& path, const std::string& target) {
  entries[path] = Entry{nullptr, target};
  directories.emplace(folderof(path), true);
}

void CrashFiles::putdirectory(const std::string& path, bool writable) {
  entries.erase(path);
  directories[path] = writable;
}

std::optional<std::string> CrashFiles::content(const std::string& path) const {
  std::shared_ptr<Node> node = follow(path);
  if (!node) return std::nullopt;
  return node->data;
}

std::map<std::string, std::string> CrashFiles::files() const {
  std::map<std::string, std::string> out;
  for (const auto& [path, entry] : entries)
    if (entry.node) out[path] = entry.node->data;
  return out;
}

uint32_t CrashFiles::modeof(const std::string& path) const {
  std::shared_ptr<Node> node = follow(path);
  return node ? node->mode : 0;
}

// Steps count from 1, as the name is added before the comparison; failat 0 therefore matches none.
// After a false result the caller must neither make its change nor call done().
bool CrashFiles::step(const std::string& what) {
  steps.push_back(what);
  return steps.size() != failat;
}

// Takes the picture right after step number crashafter has had its effect. Names count as they
// stand, contents only as last synced: a new file written and renamed but not synced appears under
// its new name, empty. Symbolic links are left out.
void CrashFiles::done() {
  if (steps.size() != crashafter) return;
  std::map<std::string, std::string> left;
  for (const auto& [path, entry] : entries)
    if (entry.node) left[path] = entry.node->synced;
  crashed = std::move(left);
}

// A node with several hard links takes its space once; one without a name takes none, even while a
// stream still writes to it.
size_t CrashFiles::used() const {
  size_t n = 0;
  std::set<const Node*> counted;
  for (const auto& [path, entry] : entries)
    if (entry.node && counted.insert(entry.node.get()).second) n += entry.node->data.size();
  return n;
}

const CrashFiles::Entry* CrashFiles::find(const std::string& path) const {
  auto it = entries.find(path);
  return it == entries.end() ? nullptr : &it->second;
}

std::shared_ptr<CrashFiles::Node> CrashFiles::follow(const std::string& path) const {
  std::string at = path;
  for (int depth = 0; depth < MaxLinkDepth; ++depth) {
    const Entry* e = find(at);
    if (!e) return nullptr;
    if (e->node) return e->node;
    // A relative target starts from the folder that holds the link, not from the path first asked
    // for.
    at = e->linkto[0] == '/' ? e->linkto : join(parentof(at), e->linkto);
  }
  return nullptr;
}

bool CrashFiles::folderwritable(const std::string& path) const {
  auto it = directories.find(folderof(path));
  return it != directories.end() && it->second;
}

std::unique_ptr<Stream> CrashFiles::open(const std::string& name, OpenMode mode) {
  std::shared_ptr<Node> node = follow(name);
  if (mode == OpenMode::ReadBinary || mode == OpenMode::ReadText)
    return node ? std::make_unique<MemoryStream>(node->data) : nullptr;
  // Writing in place (no save does): created or truncated, one step.
  if (!node && !folderwritable(name)) return nullptr;
  if (!step("open " + name)) return nullptr;
  if (!node) {
    node = std::make_shared<Node>();
    entries[name] = Entry{node, ""};
  }
  // node->synced keeps the old bytes, so a crash before the next sync() brings them back.
  node->data.clear();
  done();
  return std::make_unique<CrashStream>(*this, node, name);
}

bool CrashFiles::exists(const std::string& name) { return follow(name) != nullptr; }

bool CrashFiles::rename(const std::string& from, const std::string& to) {
  // find() doesn't follow links, so even a dangling link at the target refuses the rename;
  // renamepath() would replace it.
  return !find(to) && renamepath(from, to);
}

PathStatus CrashFiles::pathstatus(const std::string& path) {
  PathStatus st;
  if (const Entry* e = find(path)) {
    st.exists = true;
    st.symlink = !e->node;
    if (e->node) {
      st.regular = true;
      st.mode = e->node->mode;
      st.group = e->node->group;
      st.writable = (st.mode & 0200) != 0;
    }
    return st;
  }
  auto dir = directories.find(path);
  if (dir != directories.end()) {
    st.exists = st.directory = true;
    st.mode = 0755;
    st.writable = dir->second;
  }
  return st;
}

std::optional<std::string> CrashFiles::readsymlink(const std::string& path) {
  const Entry* e = find(path);
  if (!e || e->node) return std::nullopt;
  return e->linkto;
}

// existed tells a taken name from other failures: it stays false when the folder is read-only or
// the step fails.
std::unique_ptr<Stream> CrashFiles::createnew(const std::string& path, const PathStatus* like, bool& existed) {
  existed = find(path) != nullptr || directories.count(path) != 0;
  if (existed || !folderwritable(path) || !step("create " + path)) return nullptr;
  auto node = std::make_shared<Node>();
  if (like) {
    node->mode = like->mode;
    node->group = like->group;
  }
  entries[path] = Entry{node, ""};
  done();
  return std::make_unique<CrashStream>(*this, node, path);
}

LinkResult CrashFiles::linkpath(const std::string& from, const std::string& to) {
  if (!links) return LinkResult::Unsupported;
  const Entry* e = find(from);
  if (find(to)) return LinkResult::Exists;
  if (!e || !e->node || !folderwritable(to) || !step("link " + from + " " + to)) return LinkResult::Failed;
  // Both names now share one node, so replacing one by a rename leaves the old bytes under the
  // other.
  entries[to] = *e;
  done();
  return LinkResult::Linked;
}

bool CrashFiles::renamepath(const std::string& from, const std::string& to) {
  const Entry* e = find(from);
  if (!e || directories.count(to) || !folderwritable(from) || !folderwritable(to)) return false;
  if (!step("rename " + from + " " + to)) return false;
  // e points into the map, so the entry is copied before erase() destroys it. The whole
  // replacement is one step, so no crash picture lacks both files.
  Entry moved = *e;
  entries.erase(from);
  entries[to] = std::move(moved);
  done();
  return true;
}

bool CrashFiles::removepath(const std::string& path) {
  if (!find(path) || !folderwritable(path) || !step("remove " + path)) return false;
  // Only the name goes; the node lives on through another hard link or an open stream.
  entries.erase(path);
  done();
  return true;
}

// Records the step and no more, since done() takes names as they stand.
bool CrashFiles::syncdirectory(const std::string& dir) {
  if (!step("syncdir " + dir)) return false;
  done();
  return true;
}

}  // namespace dlr
