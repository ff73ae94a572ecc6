/*
 * Moves the catalogue's header and its disk, subdirectory and file records between streams and
 * structs. Reading goes front to back: the header comes first, since its counts say how many
 * records follow and its version says whether file records hold a category part. Readers and
 * writers stop at the first part that fails. A second path serves copying: two functions measure
 * records whose bytes can go across unchanged, and whatever they answer with 0 has to be read and
 * written part by part.
 */
#include "common/catalogue/records.h"

#include <algorithm>
#include <cstring>

namespace dlr {

HeaderStatus readheaderlines(DatabaseHeader& h, Stream& in) {
  std::string magic;
  if (!readtextline(magic, MagicLineSize, in)) return HeaderStatus::ReadError;
  if (magic != DatabaseMagic) return HeaderStatus::NotDatabase;
  if (!readtextline(h.version, VersionLineSize, in)) return HeaderStatus::ReadError;
  return HeaderStatus::Ok;
}

bool readheadercounts(DatabaseHeader& h, Stream& in) {
  // The order of the pointers is the order in the file. A failure leaves the counts read before it
  // in h.
  for (uint16_t* count : {&h.numDisks, &h.numSubdirs, &h.numFiles}) {
    *count = readword(in);
    if (*count == WordEof) return false;
  }
  return true;
}

HeaderStatus readheader(DatabaseHeader& h, Stream& in) {
  HeaderStatus status = readheaderlines(h, in);
  if (status != HeaderStatus::Ok) return status;
  return readheadercounts(h, in) ? HeaderStatus::Ok : HeaderStatus::ReadError;
}

bool writeheader(const DatabaseHeader& h, Stream& out) {
  // writetextline reports success as 0, the word writers as true, hence the mixed tests.
  return writetextline(DatabaseMagic, out) == 0 && writetextline(DatabaseVersion, out) == 0 &&
         writeword(h.numDisks, out) && writeword(h.numSubdirs, out) && writeword(h.numFiles, out);
}

std::string padvolumename(std::string_view name) {
  std::string padded(name.substr(0, VolumeNameLength));
  padded.resize(VolumeNameLength, ' ');
  return padded;
}

bool readvolumename(std::string& name, Stream& in) {
  // A whole name in the read-ahead buffer is taken at once.
  std::basic_string_view<uint8_t> run = in.buffered().substr(0, VolumeNameLength);
  // memchr must not see the null data of an empty run.
  const void* lf = run.empty() ? nullptr : std::memchr(run.data(), '\n', run.size());
  // Without a LF or 11 bytes at hand nothing has been skipped yet, so the loop below starts again
  // from the first byte. For "AB\nCD" n is 3, the LF included.
  if (lf || run.size() == VolumeNameLength) {
    size_t n = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - run.data()) + 1
                  : VolumeNameLength;
    // The run views the stream's buffer, so its bytes are copied out before the stream moves on.
    name.assign(reinterpret_cast<const char*>(run.data()), n);
    in.skip(n);
    return true;
  }
  name.clear();
  while (name.size() < VolumeNameLength) {
    int c = in.nextbyte();
    if (c < 0) return false;
    name.push_back(static_cast<char>(c));
    // Tested after the push, so the LF stays in the name.
    if (c == '\n') break;
  }
  return true;
}

bool readdisk(DiskRecord& d, Stream& in) {
  return readvolumename(d.name, in) && readblock(d.block.bytes.data(), DiskBlockSize, in);
}

bool writedisk(const DiskRecord& d, Stream& out) {
  return writeblock(d.name.data(), d.name.size(), out) &&
         writeblock(d.block.bytes.data(), DiskBlockSize, out);
}

bool readsubdir(SubdirRecord& s, Stream& in) {
  s.disk = readword(in);
  return s.disk != WordEof && readtextline(s.path, TextLineSize, in);
}

bool writesubdir(const SubdirRecord& s, Stream& out) {
  return writeword(s.disk, out) && writetextline(s.path, out) == 0;
}

namespace {

void setfieldtext(uint8_t* field, size_t room, std::string_view text) {
  // One byte is kept for the terminator: "LONGERNAME" in a field of 9 is cut to "LONGERNA".
  size_t n = std::min(text.size(), room - 1);
  std::copy_n(text.data(), n, field);
  field[n] = 0;
}

}  // namespace

uint64_t FileBlock::fieldorder(std::string_view text, size_t chars) {
  // The characters, at most eight, copied into a word of zeros.
  uint8_t bytes[8] = {};
  const size_t n = std::min({text.size(), chars, sizeof bytes});
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  // "AB" gives 0x4142000000000000. orderof also drops whatever follows a zero byte inside the
  // text.
  return orderof(bytes, sizeof bytes);
}

std::string FileBlock::name() const { return std::string(nameview()); }
std::string FileBlock::ext() const { return std::string(extview()); }
void FileBlock::setName(std::string_view name) {
  setfieldtext(&bytes[NameAt], FileNameField, name);
}
void FileBlock::setExt(std::string_view ext) { setfieldtext(&bytes[ExtAt], FileExtField, ext); }

bool readoptionaltext(std::optional<std::string>& text, Stream& in) {
  switch (readflag(in)) {
    case PresenceFlag::Failed:
      // Cleared on failure too, so a reused record never shows the text of the one before.
      text.reset();
      return false;
    case PresenceFlag::Absent:
      text.reset();
      return true;
    case PresenceFlag::Present:
      break;
  }
  // A text already held lends its storage to the line.
  if (!text) text.emplace();
  if (readtextline(*text, TextLineSize, in)) return true;
  text.reset();
  return false;
}

bool writeoptionaltext(const std::optional<std::string>& text, Stream& out) {
  if (!writeflag(text.has_value(), out)) return false;
  // An empty text is still present: it goes out as the flag and a bare LF, unlike an absent one.
  return !text || writetextline(*text, out) == 0;
}

RecordCopy copyoptionaltext(Stream& in, Stream& out, std::string& line,
                            const std::optional<std::string>& absent) {
  switch (readflag(in)) {
    case PresenceFlag::Failed:
      return RecordCopy::ReadError;
    case PresenceFlag::Absent:
      return writeoptionaltext(absent, out) ? RecordCopy::Ok : RecordCopy::WriteError;
    case PresenceFlag::Present:
      break;
  }
  // Most lines read back as the bytes they are: those go straight across.
  std::basic_string_view<uint8_t> run = in.buffered();
  if (size_t n = plainline(run, TextLineSize)) {
    const bool written = writeflag(true, out) && writeblock(run.data(), n, out);
    // Skipped only after the write, because run points into the read buffer.
    in.skip(n);
    return written ? RecordCopy::Ok : RecordCopy::WriteError;
  }
  if (!readtextline(line, TextLineSize, in)) return RecordCopy::ReadError;
  return writeflag(true, out) && writetextline(line, out) == 0 ? RecordCopy::Ok
                                                               : RecordCopy::WriteError;
}

size_t plainsubdirrecord(std::basic_string_view<uint8_t> bytes) {
  // A disk word of 0xFFFF is refused here so that readsubdir meets it and reports the error.
  if (bytes.size() < 2 || decodeword(bytes.data()) == WordEof) return 0;
  const size_t n = plainline(bytes.substr(2), TextLineSize);
  return n ? 2 + n : 0;
}

size_t plaintextsrecord(std::basic_string_view<uint8_t> bytes, bool categoryDue) {
  size_t at = FileBlockSize;
  // The comment part, then the category part: a blank, or "C" and a line.
  for (bool category : {false, true}) {
    if (at >= bytes.size()) return 0;
    if (bytes[at] == static_cast<uint8_t>(FlagAbsent)) {
      // A blank category must be replaced by the common one, which changes the record's length.
      if (category && categoryDue) return 0;
      ++at;
      continue;
    }
    // Other flags also mean present but are written back as "C", so such a record is not copied as
    // it is.
    if (bytes[at] != static_cast<uint8_t>(FlagPresent)) return 0;
    const size_t n = plainline(bytes.substr(at + 1), TextLineSize);
    if (n == 0) return 0;
    at += 1 + n;
  }
  // Comment "hi" and a blank category give 25 + 1 + 3 + 1 = 30.
  return at;
}

bool readfile(FileRecord& f, bool release1, Stream& in) {
  f.block = FileBlock{};
  // A release-1 read returns without touching the category, so an old one has to go first.
  f.category.reset();
  if (!readblock(f.block.bytes.data(), FileBlockSize, in)) return false;
  if (!readoptionaltext(f.comment, in)) return false;
  return release1 || readoptionaltext(f.category, in);
}

bool writefile(const FileRecord& f, Stream& out) {
  return writeblock(f.block.bytes.data(), FileBlockSize, out) &&
         writeoptionaltext(f.comment, out) && writeoptionaltext(f.category, out);
}

}  // namespace dlr
