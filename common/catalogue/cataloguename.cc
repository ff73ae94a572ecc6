/*
 * Settles which catalogue file a command line means, finds out what stands under that name and
 * loads it, handing failures back as values for the caller to report. The name from cataloguename
 * goes to lookupcatalogue, and readnamedcatalogue takes that lookup with the same name and opens
 * the file only when it was Present. Lookup and open are separate steps, so a file can disappear
 * or be locked between them; that comes back as Unopened.
 */
#include "common/catalogue/cataloguename.h"

#include "common/catalogue/records.h"
#include "common/console/completion.h"
#include "common/platform/media.h"

namespace dlr {

namespace {

constexpr std::string_view NoDrive = "no such drive";
constexpr std::string_view IsFolder = "is a folder";

// back() is undefined on an empty string, so the emptiness test has to come first.
bool endsinseparator(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

}  // namespace

std::string cataloguename(CommandHost& host, const std::optional<std::string>& given) {
  const std::optional<std::string> dlridir = host.getenv("DLRIDIR");
  if (given && !given->empty()) {
    if (std::optional<std::string> path = host.files().hostpath(*given)) {
      std::string error;
      MediaEntry e = host.media().stat(*path, &error);
      if (e.kind == MediaKind::Directory && !endsinseparator(*given)) {
        // The separator the name already uses, so that it reads as typed.
        const char separator =
            given->find('/') == std::string::npos && given->find('\\') != std::string::npos ? '\\'
                                                                                            : '/';
        return completename(*given + separator, dlridir, DefaultDatabaseName);
      }
      if (e.kind != MediaKind::Missing && e.kind != MediaKind::Directory) return *given;
    }
  }
  return completename(given, dlridir, DefaultDatabaseName);
}

CatalogueLookup lookupcatalogue(CommandHost& host, const std::string& name) {
  std::optional<std::string> path = host.files().hostpath(name);
  if (!path) return {CatalogueFile::Unusable, std::string(NoDrive)};
  std::string error;
  MediaEntry e = host.media().stat(*path, &error);
  switch (e.kind) {
    case MediaKind::Missing:
      // A Missing entry that carries an error text is a path the host could not search, which must
      // not pass for a file that is simply absent.
      if (error.empty()) return {CatalogueFile::Missing, {}};
      return {CatalogueFile::Unusable, error};
    case MediaKind::Directory:
      return {CatalogueFile::Unusable, std::string(IsFolder)};
    case MediaKind::File:
    case MediaKind::BlockDevice:
    case MediaKind::Other:
      break;
  }
  return {CatalogueFile::Present, {}};
}

std::string openfailure(CommandHost& host, const std::string& name) {
  std::optional<std::string> path = host.files().hostpath(name);
  if (!path) return std::string(NoDrive);
  // A second open only to learn the host's reason; it reads nothing.
  std::string error;
  if (host.media().openimage(*path, &error) == nullptr && !error.empty()) return error;
  return "cannot be read";
}

NamedLoad readnamedcatalogue(CommandHost& host, const std::string& name,
                             const CatalogueLookup& found, Catalogue& cat,
                             const LoadLimits& limits) {
  NamedLoad r;
  switch (found.state) {
    case CatalogueFile::Missing:
      // r still has its default end, Missing.
      return r;
    case CatalogueFile::Unusable:
      r.end = NamedLoadEnd::Unusable;
      r.why = found.why;
      return r;
    case CatalogueFile::Present:
      break;
  }
  std::unique_ptr<Stream> in = host.files().open(name, OpenMode::ReadBinary);
  if (!in) {
    r.end = NamedLoadEnd::Unopened;
    r.why = openfailure(host, name);
    return r;
  }
  r.load = readsizedcatalogue(cat, host, *in, name, limits);
  // The stream is closed after a failed read too, and closed is set only on this path; the earlier
  // returns leave it true.
  r.closed = in->close();
  r.end = r.load.end == LoadEnd::Done ? NamedLoadEnd::Read : NamedLoadEnd::Failed;
  return r;
}

}  // namespace dlr
