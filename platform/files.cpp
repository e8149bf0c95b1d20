/*
 * Resolves file names regardless of ASCII case, keeps script names below a root, and replaces
 * files through a temporary file and a rename. A lookup splits the name and asks match_component
 * for each part; that tries the exact name on disk first and only then the one shared
 * ListingCache, which checks a listing against a fresh stat of the folder. AtomicFile runs in the
 * order open, write, commit; commit drops the folder's cached listing after the rename, and each
 * failure before the rename ends in abandon. Code that creates or removes files in other ways has
 * to call invalidate_folder itself if it wants the listing dropped at once.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Builds the message text: "Cannot write", save.dat and ENOSPC give "Cannot write 'save.dat': No
// space left on device" on Linux. Callers pass errno as a value, so later system calls cannot
// change the reason.
std::string describe(std::string_view what, const std::filesystem::path& path, int error) {
  std::string text(what);
  text += " '";
  text += path.string();
  text += "': ";
  text += errno_text(error);
  return text;
}

// Folds A to Z only and ignores the locale. The bytes of a UTF-8 accented letter pass unchanged,
// so such letters have to match exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// The key and the system name of a folder: the current folder is ".".
std::string folder_key(const std::filesystem::path& folder) {
  return folder.empty() ? std::string(".") : folder.string();
}

// Nanoseconds count too: two changes within one second are told apart where the file system stores
// such fine stamps.
bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Folder listings, re-read whenever the folder's identity or change times move.
class ListingCache {
 public:
  // The first entry of `folder` (in byte order) equal to `name` ignoring ASCII case.
  std::optional<std::string> find(const std::string& folder, std::string_view name) {
    // The stamps are taken before the folder is read. A change that comes during the reading then
    // differs from the stored stamps, or falls under the racy rule, and is noticed by a later
    // lookup.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    // The lock is held through a reload as well, so a second thread that wants the same folder
    // waits and then finds the new listing.
    std::scoped_lock lock(m_mutex);
    auto it = m_listings.find(folder);
    bool fresh = false;
    if (it == m_listings.end() || !matches(it->second, st)) {
      if (!reload(folder, st, it)) return std::nullopt;
      fresh = true;
    }
    if (std::optional<std::string> entry = search(it->second, name)) return entry;
    // A folder changed within the time-stamp granularity of the listing may
    // have changed again without moving its stamp, so a miss reads it again.
    if (!fresh && it->second.racy) {
      if (!reload(folder, st, it)) return std::nullopt;
      return search(it->second, name);
    }
    return std::nullopt;
  }

  void clear() {
    std::scoped_lock lock(m_mutex);
    m_listings.clear();
  }

  void erase(const std::string& folder) {
    std::scoped_lock lock(m_mutex);
    m_listings.erase(folder);
  }

 private:
  static constexpr size_t kMaxFolders = 512;
  // Coarser than any file system's time stamps we meet (FAT keeps 2 seconds).
  static constexpr time_t kRacySeconds = 2;

  // The names of one folder together with the identity and stamps it had just before they were
  // read; the names can be used only while those still match.
  struct Listing {
    bool racy = false;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    std::vector<std::string> names;
  };

  // Device and inode show that another folder now stands at the same path, for instance after a
  // rename, even if its times happen to be equal.
  static bool matches(const Listing& listing, const struct stat& st) {
    return listing.dev == st.st_dev && listing.ino == st.st_ino &&
           same_time(listing.mtime, st.st_mtim) && same_time(listing.ctime, st.st_ctim);
  }

  using Iterator = std::unordered_map<std::string, Listing>::iterator;

  static std::optional<std::string> search(const Listing& listing, std::string_view name) {
    for (const std::string& entry : listing.names) {
      if (ascii_iequal(entry, name)) return entry;
    }
    return std::nullopt;
  }

  // Reads the folder first and touches the map only on success, so a folder that cannot be opened
  // leaves the old listing in place. Called with m_mutex held.
  bool reload(const std::string& folder, const struct stat& st, Iterator& it) {
    std::optional<Listing> listing = read(folder, st);
    if (!listing) return false;
    // The cache only speeds things up; a game folder has few folders, so a
    // full cache is simply started again.
    if (m_listings.size() >= kMaxFolders) m_listings.clear();
    // Clearing the map, or a rehash on insertion, makes the old iterator invalid, so the caller's
    // `it` is set anew here and must be the one used afterwards.
    it = m_listings.insert_or_assign(folder, std::move(*listing)).first;
    return true;
  }

  static std::optional<Listing> read(const std::string& folder, const struct stat& st) {
    // File time stamps are wall-clock times, so this compares with the wall
    // clock (it only decides whether to trust a cached listing).
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    Listing listing;
    listing.dev = st.st_dev;
    listing.ino = st.st_ino;
    listing.mtime = st.st_mtim;
    listing.ctime = st.st_ctim;
    const time_t newest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    // With the clock at 100, a folder last changed at 98 is racy (2 <= 2) and one changed at 97 is
    // not. A stamp in the future gives a negative difference and counts as racy too.
    listing.racy = now.tv_sec - newest <= kRacySeconds;
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      listing.names.emplace_back(name);
    }
    ::closedir(dir);
    // readdir promises no order. Sorting makes the choice between names that differ only in case
    // repeatable: "README" comes before "Readme", because 'E' is the smaller byte.
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
  }

  std::mutex m_mutex;
  std::unordered_map<std::string, Listing> m_listings;
};

ListingCache& listing_cache() {
  // Never destroyed: threads may still resolve names while the process exits.
  static ListingCache* cache = new ListingCache;
  return *cache;
}

// The name on disk of `component` inside `folder`: the exact name when it
// exists, else the first match ignoring ASCII case.
std::optional<std::string> match_component(const std::filesystem::path& folder,
                                           const std::string& component) {
  struct stat st {};
  const std::filesystem::path exact = folder / component;
  // lstat does not follow links, so a dangling link still counts as an existing name;
  // resolve_under decides later whether it may be used.
  if (::lstat(exact.c_str(), &st) == 0) return component;
  // The parent is a file and not a folder, so no listing could hold the component.
  if (errno == ENOTDIR) return std::nullopt;
  const std::string key = folder_key(folder);
  std::optional<std::string> found = listing_cache().find(key, component);
  // A listing read within one tick of a removal may still hold the removed name.
  if (found && ::lstat((folder / *found).c_str(), &st) != 0) {
    // With the entry erased, the second find has to read the folder from disk. Its answer is
    // returned without another check.
    listing_cache().erase(key);
    found = listing_cache().find(key, component);
  }
  return found;
}

// Splits at both kinds of separator and drops empty parts: "a//b\c" gives a, b, c, and a trailing
// separator adds nothing.
std::vector<std::string> split_components(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (!part.empty()) parts.emplace_back(part);
    // When no separator is left, end is name.size(), so start goes one past it and the loop stops.
    // An empty name therefore takes one turn and yields no part.
    start = end + 1;
  }
  return parts;
}

// Shared by all AtomicFile objects of the process, so two threads that save the same target at
// once get different temporary names.
std::atomic<uint64_t> g_temp_counter{0};

}  // namespace

std::string to_native_separators(std::string_view name) {
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool is_confined_name(std::string_view name) {
  if (name.empty()) return false;
  // The system calls read a path only up to its first NUL, so a name with one inside would be
  // checked as one text and opened as another.
  if (name.find('\0') != std::string_view::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
  // Refuses "C:\x" and also "C:x", which has no separator after the colon.
  if (name.size() >= 2 && letter && name[1] == ':') return false;
  bool any = false;
  for (const std::string& part : split_components(name)) {
    if (part == "..") return false;
    if (part != ".") any = true;
  }
  return any;
}

// Walks the name part by part, matching against the disk until one part is missing; from there on
// the text is appended as written. If only data/maps exists below the root, "Data\Maps\New.txt"
// becomes data/maps/New.txt with kMissing. The result starts out as kRefused, so each early return
// is a refusal with an empty path.
Lookup resolve_under(const std::filesystem::path& root, std::string_view name) {
  Lookup result;
  if (!is_confined_name(name)) return result;
  std::filesystem::path current = root;
  // The longest leading part that exists, and whether a symbolic link lies on it.
  std::filesystem::path existing = root;
  bool through_link = false;
  bool missing = false;
  for (const std::string& part : split_components(name)) {
    if (part == ".") continue;
    if (!missing) {
      if (std::optional<std::string> on_disk = match_component(current, part)) {
        current /= *on_disk;
        existing = current;
        struct stat st {};
        if (::lstat(current.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) through_link = true;
        continue;
      }
      missing = true;
    }
    current /= part;
  }
  // Without a link, a name free of ".." stays below the root by its text alone.
  // A link is followed only when where it leads is still below the root; one
  // that cannot be followed (it dangles or loops) is refused too.
  if (through_link && !is_below(root, existing)) return result;
  result.status = missing ? LookupStatus::kMissing : LookupStatus::kFound;
  result.path = std::move(current);
  return result;
}

bool is_below(const std::filesystem::path& root, const std::filesystem::path& path) {
  const std::string root_name = folder_key(root);
  const std::string path_name = folder_key(path);
  char root_buffer[PATH_MAX];
  char path_buffer[PATH_MAX];
  // realpath fails for a path that does not exist, so a missing root or path answers false.
  if (::realpath(root_name.c_str(), root_buffer) == nullptr) return false;
  if (::realpath(path_name.c_str(), path_buffer) == nullptr) return false;
  const std::string_view real_root(root_buffer);
  const std::string_view real_path(path_buffer);
  if (real_path.substr(0, real_root.size()) != real_root) return false;
  // A common prefix is not enough: "/game2" starts with "/game" but lies beside it, so the next
  // character has to be '/'. The root "/" already ends in the separator and needs its own case.
  return real_path.size() == real_root.size() || real_root == "/" ||
         real_path[real_root.size()] == '/';
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  // Greedy walk with one backtrack point: linear in practice, never recursive.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and first lets it stand for nothing; `resume` is the place in the name
      // where its run would end.
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and the rest of the pattern is
      // tried again. For "*.sav" and "a.b.sav", the try at the first dot fails on 'b', `resume`
      // moves on to 3, and ".sav" then matches to the end.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool folder_has_match(const std::filesystem::path& folder, std::string_view pattern) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (wildcard_match(pattern, name)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Unlike resolve_under, this accepts absolute paths and "..", and does not look at where links
// lead. An empty last element, which a trailing '/' produces, is dropped.
std::filesystem::path match_existing_case(const std::filesystem::path& path) {
  std::filesystem::path current;
  bool missing = false;
  for (const std::filesystem::path& element : path) {
    const std::string part = element.string();
    if (part.empty()) continue;
    if (element == path.root_directory() && current.empty()) {
      current = element;
      continue;
    }
    // "." and ".." are appended without a lookup and do not set `missing`, so the parts after them
    // are still matched on disk.
    if (!missing && part != "." && part != "..") {
      if (std::optional<std::string> on_disk = match_component(current, part)) {
        current /= *on_disk;
        continue;
      }
      missing = true;
    }
    current /= part;
  }
  return current;
}

void invalidate_file_cache() { listing_cache().clear(); }

void invalidate_folder(const std::filesystem::path& folder) {
  listing_cache().erase(folder_key(folder));
}

FileResult write_file_atomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  AtomicFile file;
  // Returning here leaves the target as it was, since no temporary file remains after a failed
  // open.
  if (FileResult opened = file.open(path); !opened) return opened;
  if (FileResult written = file.write(bytes); !written) {
    file.abandon();
    // `written` holds its own copy of the message, so abandon clearing m_failure does not lose it.
    return written;
  }
  return file.commit();
}

FileResult write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  return write_file_atomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

namespace {

// The process id of a temporary file's name ".<name>.tmp-<pid>-<n>", or 0.
pid_t temporary_owner(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  // The last mark counts, because the target's own name may contain ".tmp-". In
  // ".save.dat.tmp-1234-7" it stands at 9, the rest is "1234-7" and the answer is 1234.
  const size_t mark = name.rfind(".tmp-");
  if (mark == std::string_view::npos || mark < 1) return 0;
  std::string_view rest = name.substr(mark + 5);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 >= rest.size()) return 0;
  auto all_digits = [](std::string_view text) {
    // Ten digits at most keep stoll from overflowing; 9999999999 still fits a long long and is
    // then turned down by the INT32_MAX test.
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string_view pid_text = rest.substr(0, dash);
  if (!all_digits(pid_text) || !all_digits(rest.substr(dash + 1))) return 0;
  const long long pid = std::stoll(std::string(pid_text));
  // Zero must not reach kill, where it means the caller's own process group; here it stands for
  // "not a temporary name".
  return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

// Signal 0 sends nothing and only tests for the process. EPERM means that it exists but belongs to
// another user, so it counts as running.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int remove_stale_temporaries(const std::filesystem::path& folder) {
  const std::string key = folder_key(folder);
  DIR* dir = ::opendir(key.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = temporary_owner(entry->d_name);
    // This process's own files may belong to an AtomicFile still in use on another thread, so they
    // are left alone.
    if (pid == 0 || pid == ::getpid() || process_runs(pid)) continue;
    stale.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  int removed = 0;
  // Removal waits until the folder has been read to the end, since readdir need not give a
  // consistent view of a folder that changes meanwhile.
  for (const std::string& name : stale) {
    const std::filesystem::path path = std::filesystem::path(key) / name;
    struct stat st {};
    // lstat and S_ISREG leave a link or a folder alone even if its name fits the pattern.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) {
      ++removed;
    }
  }
  if (removed > 0) invalidate_folder(folder);
  return removed;
}

namespace {

std::atomic<AtomicFileFaultHook> g_fault_hook{nullptr};

// False when the test's hook makes this step fail.
bool step_allowed(AtomicFileStep step) {
  AtomicFileFaultHook hook = g_fault_hook.load(std::memory_order_relaxed);
  return hook == nullptr || hook(step);
}

}  // namespace

// The exchange is one atomic step, so a test can keep the answer and put the former hook back
// afterwards.
AtomicFileFaultHook set_atomic_file_fault_hook(AtomicFileFaultHook hook) {
  return g_fault_hook.exchange(hook);
}

// After a rename both the descriptor and m_temp are already cleared, so this does nothing to the
// saved file.
AtomicFile::~AtomicFile() { abandon(); }

FileResult AtomicFile::open(const std::filesystem::path& target) {
  abandon();
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return FileResult::failure("Cannot write '" + target.string() + "': no file name");
  }
  const std::filesystem::path folder = target.parent_path();
  // A hidden name beside the target, so the rename stays inside one file
  // system; a long target name is shortened to keep within NAME_MAX.
  const std::string stem = "." + name.substr(0, std::min<size_t>(name.size(), 200)) + ".tmp-" +
                           std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path temp =
        folder / (stem + std::to_string(g_temp_counter.fetch_add(1, std::memory_order_relaxed)));
    // O_EXCL makes the call fail if the name exists, even as a link, so a file left by an earlier
    // process with the same id is never overwritten; the loop then takes the next number.
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return FileResult::failure(describe("Cannot create a temporary file for", target, errno));
    }
    // A replaced file keeps its permissions (a settings file made read-only
    // for others stays so).
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      (void)::fchmod(fd, st.st_mode & 07777);
    }
    // The members are set only once the file exists, and before the hook is asked, so that abandon
    // can close and remove it when the hook refuses.
    m_target = target;
    m_temp = temp;
    m_fd = fd;
    m_failed = false;
    m_failure.clear();
    if (!step_allowed(AtomicFileStep::kTemporaryCreated)) {
      abandon();
      return FileResult::failure(describe("Cannot create a temporary file for", target, EIO));
    }
    return FileResult::success();
  }
  return FileResult::failure("Cannot create a temporary file for '" + target.string() +
                             "': too many temporary files");
}

FileResult AtomicFile::write(std::span<const uint8_t> bytes) {
  if (m_fd < 0) return FileResult::failure("Cannot write '" + m_target.string() + "': not open");
  // A failure sticks: later writes and commit repeat the first reason, so a file with a gap in it
  // cannot replace the target.
  if (m_failed) return FileResult::failure(m_failure);
  if (!step_allowed(AtomicFileStep::kWrite)) {
    m_failed = true;
    m_failure = describe("Cannot write", m_target, EIO);
    return FileResult::failure(m_failure);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      m_failed = true;
      m_failure = describe("Cannot write", m_target, errno);
      return FileResult::failure(m_failure);
    }
    // The system may take fewer bytes than offered. If 4096 of 10000 are written, the next call
    // offers the remaining 5904 from that offset.
    done += static_cast<size_t>(n);
  }
  return FileResult::success();
}

FileResult AtomicFile::write(std::string_view bytes) {
  return write(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

FileResult AtomicFile::commit() {
  if (m_fd < 0) return FileResult::failure("Cannot save '" + m_target.string() + "': not open");
  if (m_failed) {
    // The message is copied before abandon clears m_failure.
    FileResult failed = FileResult::failure(m_failure);
    abandon();
    return failed;
  }
  // A copy, because m_target is cleared further down while the messages still need the path.
  const std::filesystem::path target = m_target;
  // The contents must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an empty or partial file.
  const int flushed = step_allowed(AtomicFileStep::kFlush) ? (::fsync(m_fd) == 0 ? 0 : errno) : EIO;
  if (flushed != 0) {
    FileResult failed = FileResult::failure(describe("Cannot flush", target, flushed));
    abandon();
    return failed;
  }
  const int fd = m_fd;
  // Cleared before the close, whatever it returns: a second close from abandon could hit a
  // descriptor that another thread has just been given.
  m_fd = -1;
  if (::close(fd) != 0) {
    FileResult failed = FileResult::failure(describe("Cannot close", target, errno));
    abandon();
    return failed;
  }
  const int renamed = step_allowed(AtomicFileStep::kRename)
                          ? (::rename(m_temp.c_str(), target.c_str()) == 0 ? 0 : errno)
                          : EIO;
  if (renamed != 0) {
    FileResult failed = FileResult::failure(describe("Cannot replace", target, renamed));
    abandon();
    return failed;
  }
  // The temporary name is gone from here on, so a later abandon or the destructor has nothing to
  // unlink. Failures below say "Saved, but", since the new contents are already in place.
  m_temp.clear();
  std::filesystem::path folder = target.parent_path();
  // Dropped even if the folder flush fails, because the new name is already visible to lookups.
  invalidate_folder(folder);
  // Without flushing the folder, the rename itself may be lost in a crash.
  const std::string folder_name = folder_key(folder);
  if (!step_allowed(AtomicFileStep::kFolderFlush)) {
    m_target.clear();
    return FileResult::failure(describe("Saved, but cannot flush the folder of", target, EIO));
  }
  const int dir = ::open(folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return FileResult::failure(describe("Saved, but cannot open the folder of", target, errno));
  const int synced = ::fsync(dir);
  // Kept at once, since close may overwrite errno.
  const int sync_error = errno;
  ::close(dir);
  // Some file systems cannot flush a folder; the rename is then as safe as it gets.
  if (synced != 0 && sync_error != EINVAL && sync_error != ENOTSUP) {
    return FileResult::failure(
        describe("Saved, but cannot flush the folder of", target, sync_error));
  }
  m_target.clear();
  return FileResult::success();
}

// May be called in any state and more than once: each part is skipped if it is already closed or
// removed. m_target is kept, so a later write or commit can still name the file in its "not open"
// message.
void AtomicFile::abandon() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temp.empty()) {
    ::unlink(m_temp.c_str());
    m_temp.clear();
  }
  m_failed = false;
  m_failure.clear();
}

}  // namespace platform
