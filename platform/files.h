#pragma once
// Files as the engine needs them on a case-sensitive file system.
//
// - Name resolution: game data and scripts name files with any letter case and
//   with '\' separators, as they were made for a case-insensitive system. A
//   name is resolved one component at a time: the exact name when it exists,
//   else the first entry of the folder (in byte order) that equals it ignoring
//   ASCII case. Folder listings are cached; an entry is re-read when the
//   folder's change stamp moves, and our own writers drop it explicitly, so a
//   file the game has just written is always found.
// - Confinement: a name that comes from a script or a data file resolves only
//   below the root it is given. Absolute names, drive prefixes and ".."
//   components are refused, so such a name can never leave the game folder.
// - Atomic writes: player data goes to a temporary file beside the target, is
//   flushed, renamed over the target and the folder is flushed. On any failure
//   the old file is left exactly as it was.
//
// Threading: every function may be called from any thread; the listing cache
// has its own lock. An AtomicFile object is used by one thread at a time.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The outcome of a file operation. `error` says what failed, on which path and
// the system's reason (its errno text); it is empty on success.
struct [[nodiscard]] FileResult {
  bool ok = true;
  std::string error;

  explicit operator bool() const { return ok; }
  static FileResult success() { return FileResult{}; }
  static FileResult failure(std::string text) { return FileResult{false, std::move(text)}; }
};

// `name` with every '\' turned into '/'.
std::string to_native_separators(std::string_view name);

// True when `name` may be resolved under a root: not empty, no NUL byte, not
// absolute ('/' or '\' first), no drive prefix ("C:"), no ".." component, and
// at least one component other than ".".
bool is_confined_name(std::string_view name);

enum class LookupStatus {
  kFound,    // `path` names an existing file or folder
  kMissing,  // nothing of that name; `path` is where it would be created
  kRefused,  // the name would leave the root (see is_confined_name); `path` is empty
};

struct Lookup {
  LookupStatus status = LookupStatus::kRefused;
  std::filesystem::path path;

  bool found() const { return status == LookupStatus::kFound; }
  bool refused() const { return status == LookupStatus::kRefused; }
};

// Resolves a relative name from a script or a data file under `root` (which is
// used as it is given, not resolved). For a missing name, the existing leading
// folders are matched as above and the rest is kept as written, so a caller
// that creates the file puts it where a later lookup finds it.
//
// Symbolic links on the way are followed only while they lead to a place below
// `root` (compared after resolving both); a link that leads out of it, dangles
// or loops makes the name refused, exactly like "..". A file link as the last
// component that stays inside is answered as the link itself, so an atomic
// save replaces the link and never writes through it.
Lookup resolve_under(const std::filesystem::path& root, std::string_view name);

// True when `path` exists and, with every symbolic link resolved, is `root` or
// lies below it (also resolved).
bool is_below(const std::filesystem::path& root, const std::filesystem::path& path);

// Matches every component of `path` (absolute, or relative to the current
// folder) that exists ignoring ASCII case; the components from the first one
// that does not exist are kept as written. No confinement: for paths that the
// engine builds itself (the executable folder, the expanded save folder).
// "." and ".." components are kept as they are.
std::filesystem::path match_existing_case(const std::filesystem::path& path);

// True when `name` matches `pattern` ignoring ASCII case, where "*" stands for
// any run of characters and "?" for any one character (the rule of the classic
// file search; no other character is special).
bool wildcard_match(std::string_view pattern, std::string_view name);

// True when an entry of `folder` (a file or a folder) matches `pattern`.
bool folder_has_match(const std::filesystem::path& folder, std::string_view pattern);

// Forgets every cached folder listing.
void invalidate_file_cache();
// Forgets the listing of one folder (the folder of a file just created,
// renamed or removed).
void invalidate_folder(const std::filesystem::path& folder);

// Writes `bytes` as the whole new contents of `path`, atomically (see above).
// A new file gets the usual permissions (0666 less the umask); a replaced file
// keeps its permission bits.
FileResult write_file_atomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
FileResult write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Removes from `folder` (not its sub-folders) the temporary files that atomic
// writes of processes no longer running left behind when they were killed:
// regular files named ".<name>.tmp-<pid>-<n>" whose process id is not a
// running process. Answers how many were removed.
int remove_stale_temporaries(const std::filesystem::path& folder);

// The steps of an atomic write, as the fault hook sees them.
enum class AtomicFileStep {
  kTemporaryCreated,  // the temporary file exists beside the target
  kWrite,             // before each write into the temporary file
  kFlush,             // before the temporary file is flushed
  kRename,            // before it is renamed over the target
  kFolderFlush,       // before the folder is flushed (the rename is done)
};

// For tests only: called at each step of every atomic write (any thread). A
// hook that answers false makes that step fail as if the system had refused
// it; a hook may also end the process there, to show what a crash at that
// step leaves behind. Null (the default) costs one load per step.
using AtomicFileFaultHook = bool (*)(AtomicFileStep step);
// Installs `hook` (null removes it) and answers the previous one.
AtomicFileFaultHook set_atomic_file_fault_hook(AtomicFileFaultHook hook);

// The streaming form of write_file_atomic: open a temporary file beside the
// target, write it in pieces (or through its descriptor, which also allows
// seeking back to patch a header), then commit or abandon. Destroying an
// object that was not committed abandons it: the target is never touched.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file in the folder of `target`. An object that is
  // already open is abandoned first.
  FileResult open(const std::filesystem::path& target);
  bool is_open() const { return m_fd >= 0; }
  // The temporary file's descriptor (read and write), -1 when not open. Owned
  // by this object: valid until commit or abandon, never to be closed by the caller.
  int descriptor() const { return m_fd; }
  const std::filesystem::path& target() const { return m_target; }

  // Writes all of `bytes` at the current position. After a failed write the
  // object can only be abandoned: commit refuses it.
  FileResult write(std::span<const uint8_t> bytes);
  FileResult write(std::string_view bytes);
  // Flushes the temporary file, renames it over the target and flushes the
  // folder. On failure before the rename the temporary file is removed and the
  // target keeps its old contents. Either way the object is closed afterwards.
  FileResult commit();
  // Removes the temporary file; the target is not touched.
  void abandon();

 private:
  std::filesystem::path m_target;
  std::filesystem::path m_temp;
  int m_fd = -1;
  bool m_failed = false;
  std::string m_failure;
};

}  // namespace platform
