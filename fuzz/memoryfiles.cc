/*
 * Keeps a disk as a map from normalised names to byte strings. A reader gets a stream over the
 * content as it stood at opening, while a writer gathers its bytes apart and stores them whole at
 * flush or close. Writers hold a reference to their MemoryFiles, which must outlive them, and all
 * draw on its one count of bytes written.
 */
#include "fuzz/memoryfiles.h"

#include <algorithm>
#include <cctype>

namespace dlr {

namespace {

constexpr char CtrlZ = 0x1A;

// Every lookup and store goes through this form, so "out/a.dir" and "OUT\A.DIR" are one file. The
// cast to unsigned char is needed because toupper is undefined for negative values.
std::string key(const std::string& name) {
  std::string k = name;
  for (char& c : k) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == '/') c = '\\';
  }
  return k;
}

/// What a text-mode reader sees of a file.
std::string astext(const std::string& bytes) {
  std::string out;
  // A CR without an LF after it is kept: "a\rb\r\n" reads as "a\rb\n".
  for (size_t i = 0; i < bytes.size() && bytes[i] != CtrlZ; ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  return out;
}

/// A file being written; its bytes reach the map at close.
class WriteStream : public Stream {
 public:
  WriteStream(MemoryFiles& f, std::string n, bool text, std::string start)
      : files(f), name(std::move(n)), text(text), data(std::move(start)) {}
  // A stream dropped without close still stores its bytes, under its name even if that file was
  // removed meanwhile.
  ~WriteStream() override { close(); }
  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buf, size_t n) override {
    const auto* p = static_cast<const char*>(buf);
    for (size_t i = 0; i < n; ++i) {
      // An LF in text mode needs room for two bytes, so the limit never splits a CR LF pair. The
      // count returned on failure is of the caller's bytes, without the added CRs.
      size_t need = text && p[i] == '\n' ? 2 : 1;
      if (closed || files.written + need > files.writelimit) {
        failed = true;
        return i;
      }
      if (need == 2) data += '\r';
      data += p[i];
      files.written += need;
    }
    return n;
  }
  bool error() const override { return failed; }
  void clearerror() override { failed = false; }
  bool flush() override {
    if (!closed) files.put(name, data);
    return !failed;
  }
  bool close() override {
    // Only the first close stores, so a later one can't overwrite what another stream has since
    // put under the name. After a failed write, the bytes accepted before it are stored all the
    // same.
    if (!closed) files.put(name, data);
    closed = true;
    return !failed;
  }

 private:
  MemoryFiles& files;
  std::string name;
  bool text;
  std::string data;
  bool failed = false;
  bool closed = false;
};

}  // namespace

std::unique_ptr<Stream> MemoryFiles::open(const std::string& name, OpenMode mode) {
  std::optional<std::string> old = content(name);
  switch (mode) {
    case OpenMode::ReadBinary:
      if (!old) return nullptr;
      return std::make_unique<MemoryStream>(*old);
    case OpenMode::ReadText:
      if (!old) return nullptr;
      return std::make_unique<MemoryStream>(astext(*old));
    case OpenMode::WriteBinary:
    case OpenMode::WriteText:
      // The old content is gone as soon as the file is opened, before any byte is written.
      put(name, "");
      return std::make_unique<WriteStream>(*this, name, mode == OpenMode::WriteText, "");
    case OpenMode::AppendText:
      return std::make_unique<WriteStream>(*this, name, true, old.value_or(""));
  }
  return nullptr;
}

bool MemoryFiles::exists(const std::string& name) { return files.count(key(name)) != 0; }

bool MemoryFiles::remove(const std::string& name) { return files.erase(key(name)) != 0; }

// Unlike renamepath, this refuses a target that exists, which includes the same name in another
// case.
bool MemoryFiles::rename(const std::string& from, const std::string& to) {
  return exists(from) && !exists(to) && renamepath(from, to);
}

std::optional<std::string> MemoryFiles::hostpath(const std::string& name) { return name; }

PathStatus MemoryFiles::pathstatus(const std::string& path) {
  PathStatus st;
  st.writable = true;
  if (exists(path)) {
    st.exists = st.regular = true;
    st.mode = 0644;
    return st;
  }
  const std::string folder = key(path) + "\\";
  // Names under a folder sort together from "FOLDER\" onwards, so the first key not below it
  // settles whether there are any.
  auto it = files.lower_bound(folder);
  st.directory = st.exists = path == "." || path == "/" || (it != files.end() && it->first.starts_with(folder));
  return st;
}

std::unique_ptr<Stream> MemoryFiles::createnew(const std::string& path, const PathStatus*, bool& existed) {
  existed = exists(path);
  if (existed) return nullptr;
  return open(path, OpenMode::WriteBinary);
}

bool MemoryFiles::renamepath(const std::string& from, const std::string& to) {
  auto it = files.find(key(from));
  if (it == files.end()) return false;
  // The bytes are taken out before the erase, so renaming a file to its own name keeps its
  // content.
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[key(to)] = std::move(bytes);
  return true;
}

std::optional<std::string> MemoryFiles::content(const std::string& name) const {
  auto it = files.find(key(name));
  if (it == files.end()) return std::nullopt;
  return it->second;
}

void MemoryFiles::put(const std::string& name, std::string bytes) { files[key(name)] = std::move(bytes); }

}  // namespace dlr
