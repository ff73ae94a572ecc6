/*
 * Keeps a file system in two maps, one of entries (files and symbolic links) and one of folders,
 * for tests that make a chosen operation fail or stop the machine after it. Names given by
 * programs pass through resolve to become paths; the path methods take paths as they are. Each
 * operation that changes the disk first checks its rights, then calls step, makes its change and
 * calls done, in that order. A file's node holds its current bytes and the bytes last synced, and
 * may be shared by several names and open streams.
 */
#include "tests/support/memoryfiles.h"

#include <algorithm>
#include <cctype>

#include "common/platform/hostpaths.h"
#include "common/platform/memorystream.h"
#include "common/platform/textstream.h"

namespace dlr {

namespace {

// Ends the walk through links that lead in a circle: after 40 hops the path is still a link, so
// follow finds no node.
constexpr int MaxLinkDepth = 40;

// A bare name has no parent, so it belongs to ".", which the constructor creates.
std::string folderof(const std::string& path) {
  std::string dir = parentof(path);
  return dir.empty() ? "." : dir;
}

bool equalnocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

/// The last component of a path.
std::string_view lastcomponent(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// A file being written: a buffer in front of the node, each flush of it
/// one "write" step.
class MemoryWriteStream : public Stream {
 public:
  /// `locked`: the stream holds the file's lock until it goes.
  MemoryWriteStream(MemoryFiles& fs, std::shared_ptr<MemoryFiles::Node> node, std::string name,
                    bool locked)
      : fs(fs), node(std::move(node)), name(std::move(name)), locked(locked) {
    // The parameter of the same name has been moved from, hence `this->`. The count lives in the
    // node, so the lock holds under each name of the file.
    if (locked) ++this->node->locks;
  }
  ~MemoryWriteStream() override {
    // Flushes what is pending while the lock is still held. After an explicit close this adds no
    // second step.
    close();
    if (locked) --node->locks;
  }

  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buf, size_t n) override {
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
      // A full buffer is flushed when more bytes arrive, not when it fills. With a buffer of 4,
      // writing 6 bytes makes one step of 4 and leaves 2 pending. The returned count is of bytes
      // accepted, which may not have reached the node.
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
  bool sync() override {
    if (!flush() || closed) return false;
    if (!fs.step("sync " + name)) return fail();
    // These are the bytes a crash leaves; whatever is written after this is lost to it until the
    // next sync.
    node->synced = node->data;
    fs.done();
    return true;
  }
  bool close() override {
    if (closed) return closeresult;
    // The flush must come before `closed` is set, since flush skips the buffer of a closed stream.
    // The close step is taken even when the flush failed.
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
    // An empty buffer makes no step, so needless flushes do not shift the numbers that failat and
    // crashafter count by.
    if (pending.empty()) return !failed;
    const size_t n = pending.size();
    if (!fs.step("write " + name + " " + std::to_string(n))) {
      pending.clear();
      return fail();
    }
    node->data += pending;
    pending.clear();
    fs.done();
    return true;
  }

  MemoryFiles& fs;
  std::shared_ptr<MemoryFiles::Node> node;
  std::string name;
  std::string pending;
  bool locked;
  bool failed = false;
  bool closed = false;
  bool closeresult = true;
};

}  // namespace

MemoryFiles::MemoryFiles() {
  directories["."] = Folder{true, false, user};
  directories["/"] = Folder{true, false, user};
}

void MemoryFiles::put(const std::string& path, const std::string& bytes, uint32_t mode,
                      std::optional<uint32_t> owner) {
  // A fresh node leaves other names of a replaced file with their old bytes. Test setup takes no
  // step, and data and synced start equal, so the file survives a crash.
  auto node = std::make_shared<Node>();
  node->data = node->synced = bytes;
  node->mode = mode;
  node->owner = owner.value_or(user);
  directories.erase(path);
  entries[path] = Entry{node, ""};
  // emplace leaves a folder that is already there with its own settings; putdirectory overwrites
  // them.
  directories.emplace(folderof(path), Folder{true, false, user});
}

void MemoryFiles::putlink(const std::string& path, const std::string& target) {
  // A null node is what marks an entry as a symbolic link.
  entries[path] = Entry{nullptr, target};
  directories.emplace(folderof(path), Folder{true, false, user});
}

void MemoryFiles::putdirectory(const std::string& path, bool writable, bool sticky,
                               std::optional<uint32_t> owner) {
  entries.erase(path);
  directories[path] = Folder{writable, sticky, owner.value_or(user)};
}

void MemoryFiles::lock(const std::string& path) {
  // Nothing here pairs this with an unlock, so removeunlocked goes on refusing the file.
  if (const Entry* e = find(path); e && e->node) ++e->node->locks;
}

// Resolves the name and follows links. Bytes still pending in an open stream are not included.
std::optional<std::string> MemoryFiles::content(const std::string& name) const {
  std::optional<std::string> path = resolve(name);
  std::shared_ptr<Node> node = path ? follow(*path) : nullptr;
  if (!node) return std::nullopt;
  return node->data;
}

std::map<std::string, std::string> MemoryFiles::files() const {
  std::map<std::string, std::string> out;
  for (const auto& [path, entry] : entries)
    if (entry.node) out[path] = entry.node->data;
  return out;
}

uint32_t MemoryFiles::modeof(const std::string& path) const {
  std::shared_ptr<Node> node = follow(path);
  return node ? node->mode : 0;
}

// Steps count from 1 and a failing one is recorded too: with failat 3 the third call returns
// false, and its caller must then leave the disk unchanged. A failat of 0 matches no step.
bool MemoryFiles::step(const std::string& what) {
  steps.push_back(what);
  return steps.size() != failat;
}

// Must follow the change itself, so that crashafter 2 captures the disk with the second step made.
// Names survive as they stand at that moment, but files have their synced bytes; links are left
// out.
void MemoryFiles::done() {
  if (steps.size() != crashafter) return;
  std::map<std::string, std::string> left;
  for (const auto& [path, entry] : entries)
    if (entry.node) left[path] = entry.node->synced;
  crashed = std::move(left);
}

const MemoryFiles::Entry* MemoryFiles::find(const std::string& path) const {
  auto it = entries.find(path);
  return it == entries.end() ? nullptr : &it->second;
}

std::string MemoryFiles::linkedpath(const std::string& path) const {
  std::string at = path;
  for (int depth = 0; depth < MaxLinkDepth; ++depth) {
    const Entry* e = find(at);
    if (!e || e->node) return at;
    // A relative target starts from the link's own folder: /D:/A linked to B.DIR leads to
    // /D:/B.DIR.
    at = !e->linkto.empty() && e->linkto[0] == '/' ? e->linkto : join(parentof(at), e->linkto);
  }
  return at;
}

std::shared_ptr<MemoryFiles::Node> MemoryFiles::follow(const std::string& path) const {
  const Entry* e = find(linkedpath(path));
  return e ? e->node : nullptr;
}

// A folder that is not listed counts as unwritable, so nothing can be created in it.
bool MemoryFiles::folderwritable(const std::string& path) const {
  auto it = directories.find(folderof(path));
  return it != directories.end() && it->second.writable;
}

// In a sticky folder a file may be removed by its owner or the folder's owner. Links and missing
// entries count as one's own.
bool MemoryFiles::mayremove(const std::string& path) const {
  auto it = directories.find(folderof(path));
  if (it == directories.end() || !it->second.writable) return false;
  const Entry* e = find(path);
  const bool mine = !e || !e->node || owns(e->node->owner);
  return !it->second.sticky || mine || owns(it->second.owner);
}

std::unique_ptr<Stream> MemoryFiles::open(const std::string& name, OpenMode mode) {
  const std::optional<std::string> resolved = resolve(name);
  if (!resolved) return nullptr;
  const std::string& path = *resolved;
  std::shared_ptr<Node> node = follow(path);
  if (mode == OpenMode::ReadBinary || mode == OpenMode::ReadText)
    return node ? inmode(std::make_unique<MemoryStream>(node->data), mode) : nullptr;
  // Writing in place (no save does): created, truncated or appended to, in
  // one step.
  if (!node && (path.empty() || directories.count(path) || !folderwritable(path))) return nullptr;
  // The step comes before the file is created or truncated, so a failed open leaves the old bytes.
  if (!step("open " + path)) return nullptr;
  if (!node) {
    node = std::make_shared<Node>();
    node->owner = user;
    entries[path] = Entry{node, ""};
  }
  // Only `data` is emptied: a crash before the next sync brings the old contents back.
  if (mode != OpenMode::AppendText) node->data.clear();
  done();
  // The limit is this object itself, so all streams opened for writing draw on one room. It counts
  // the bytes as the caller writes them, before inmode's stream sees them.
  return std::make_unique<LimitedStream>(
      inmode(std::make_unique<MemoryWriteStream>(*this, node, path, false), mode), *this);
}

// False for folders and for links that lead nowhere.
bool MemoryFiles::exists(const std::string& name) {
  std::optional<std::string> path = resolve(name);
  return path && follow(*path) != nullptr;
}

bool MemoryFiles::remove(const std::string& name) {
  std::optional<std::string> path = resolve(name);
  return path && removepath(*path);
}

bool MemoryFiles::rename(const std::string& from, const std::string& to) {
  std::optional<std::string> a = resolve(from), b = resolve(to);
  // renamepath would replace an existing file, so the program's rename refuses one here.
  return a && b && !find(*b) && renamepath(*a, *b);
}

DriveState MemoryFiles::drivestate(const std::string& name) {
  if (std::optional<DriveState> set = setfor(name)) return *set;
  return resolve(name) ? DriveState::Ready : DriveState::NoSuchDrive;
}

bool MemoryFiles::taken(const std::string& path) const {
  return entries.count(path) != 0 || directories.count(path) != 0;
}

std::optional<std::string> MemoryFiles::resolve(const std::string& name) const {
  std::string given = name;
  for (char& c : given)
    if (c == '\\') c = '/';
  std::string out;
  if (given.size() >= 2 && given[1] == ':' && std::isalpha(static_cast<unsigned char>(given[0]))) {
    const std::string drive = {
        static_cast<char>(std::toupper(static_cast<unsigned char>(given[0]))), ':'};
    given.erase(0, 2);
    if (directories.count("/" + drive))
      out = "/" + drive;
    else if (drive != "C:")
      return std::nullopt;
  }
  if (out.empty() && !given.empty() && given[0] == '/') out = "/";
  // Once a component is missing, the rest are taken as typed, which lets a new file's name keep
  // its case.
  bool present = true;
  for (size_t i = 0; i < given.size();) {
    while (i < given.size() && given[i] == '/') ++i;
    size_t j = given.find('/', i);
    if (j == std::string::npos) j = given.size();
    if (j == i) break;
    const std::string part = given.substr(i, j - i);
    i = j;
    std::string path = join(out, part);
    // An exact match wins over one that differs in case.
    if (present && !taken(path)) {
      // The first name in byte order that matches but for case, among the
      // entries and folders of this folder.
      std::optional<std::string> match;
      auto consider = [&](const std::string& p) {
        if (parentof(p) == out && equalnocase(lastcomponent(p), part) && (!match || p < *match))
          match = p;
      };
      for (const auto& [p, e] : entries) consider(p);
      for (const auto& [p, w] : directories) consider(p);
      if (match)
        path = *match;
      else
        present = false;
    }
    out = path;
  }
  return out;
}

// Describes the path itself without following links, so a link shows as a symlink and not as its
// target.
PathStatus MemoryFiles::pathstatus(const std::string& path) {
  PathStatus st;
  if (const Entry* e = find(path)) {
    st.exists = true;
    st.symlink = !e->node;
    st.owned = true;
    if (e->node) {
      st.regular = true;
      st.mode = e->node->mode;
      st.owner = e->node->owner;
      st.group = e->node->group;
      // Goes by the owner's write bit, whoever the user is: 0644 is writable, 0444 is not.
      st.writable = (st.mode & 0200) != 0;
      st.owned = owns(e->node->owner);
    }
    return st;
  }
  auto dir = directories.find(path);
  if (dir != directories.end()) {
    st.exists = st.directory = true;
    st.mode = dir->second.sticky ? 01777 : 0755;
    st.owner = dir->second.owner;
    st.writable = dir->second.writable;
    st.owned = owns(dir->second.owner);
  }
  return st;
}

std::optional<std::string> MemoryFiles::readsymlink(const std::string& path) {
  const Entry* e = find(path);
  if (!e || e->node) return std::nullopt;
  return e->linkto;
}

std::unique_ptr<Stream> MemoryFiles::createnew(const std::string& path, const PathStatus* like,
                                               bool& existed) {
  // Set on success and failure alike, so the caller can tell a taken name from other failures.
  existed = find(path) != nullptr || directories.count(path) != 0;
  if (existed || !folderwritable(path) || !step("create " + path)) return nullptr;
  auto node = std::make_shared<Node>();
  node->owner = user;
  // Mode and group come from the model, but the owner stays the current user.
  if (like) {
    node->mode = like->mode;
    node->group = like->group;
  }
  entries[path] = Entry{node, ""};
  done();
  return std::make_unique<LimitedStream>(
      std::make_unique<MemoryWriteStream>(*this, node, path, true), *this);
}

LinkResult MemoryFiles::linkpath(const std::string& from, const std::string& to) {
  if (!links) return LinkResult::Unsupported;
  const Entry* e = find(from);
  if (taken(to)) return LinkResult::Exists;
  if (!e || !e->node || !folderwritable(to) || !step("link " + from + " " + to))
    return LinkResult::Failed;
  // Copying the entry shares the node: both names then show the same bytes, mode and locks.
  entries[to] = *e;
  done();
  return LinkResult::Linked;
}

bool MemoryFiles::renamepath(const std::string& from, const std::string& to) {
  const Entry* e = find(from);
  // Replacing a file also needs the right to remove the one in the way.
  if (failrename || !e || directories.count(to) || !mayremove(from) || !folderwritable(to) ||
      (find(to) && !mayremove(to)))
    return false;
  if (!step("rename " + from + " " + to)) return false;
  // Copied first because erasing the entry would leave `e` dangling.
  Entry moved = *e;
  entries.erase(from);
  entries[to] = std::move(moved);
  done();
  return true;
}

LinkResult MemoryFiles::renamenew(const std::string& from, const std::string& to) {
  if (failrename) return LinkResult::Failed;
  // With the target taken, a missing source is still Failed rather than Exists.
  if (taken(to)) return find(from) ? LinkResult::Exists : LinkResult::Failed;
  return renamepath(from, to) ? LinkResult::Linked : LinkResult::Failed;
}

bool MemoryFiles::removepath(const std::string& path) {
  if (!find(path) || !mayremove(path) || !step("remove " + path)) return false;
  // An open stream shares the node and can go on writing to it without a name.
  entries.erase(path);
  done();
  return true;
}

std::vector<std::string> MemoryFiles::listnames(const std::string& dir) {
  std::vector<std::string> names;
  auto consider = [&](const std::string& p) {
    if (p != dir && folderof(p) == dir) names.emplace_back(lastcomponent(p));
  };
  for (const auto& [p, e] : entries) consider(p);
  for (const auto& [p, f] : directories) consider(p);
  return names;
}

bool MemoryFiles::removeunlocked(const std::string& path) {
  const Entry* e = find(path);
  if (!e || !e->node || e->node->locks > 0) return false;
  // A file with a second hard link is refused, as is one with a lock.
  const auto names = std::count_if(entries.begin(), entries.end(),
                                   [&](const auto& kv) { return kv.second.node == e->node; });
  return names == 1 && removepath(path);
}

// Changes nothing, since names survive a crash here without it; the step lets a test fail or crash
// at this point.
bool MemoryFiles::syncdirectory(const std::string& dir) {
  if (!step("syncdir " + dir)) return false;
  done();
  return true;
}

MemoryDir::MemoryDir(MemoryFiles& files, std::string dir) : files(files), dir(std::move(dir)) {
  // An existing folder keeps its writable, sticky and owner settings, which putdirectory would
  // reset.
  if (files.pathstatus(this->dir).directory) return;
  files.putdirectory(this->dir);
}

std::vector<std::string> MemoryDir::names() const {
  std::vector<std::string> out = files.listnames(dir);
  // listnames gives entries before folders, so the merged list needs sorting.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace dlr
