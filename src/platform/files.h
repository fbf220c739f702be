#pragma once

// File helpers: finding the program's data files and writing files so that a crash or a full disk
// never leaves a half-written file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/fd.h"

namespace tr8::platform {

// The directory the program was started in; captured at the first call (call it early).
const std::filesystem::path& StartDirectory();

// The directory holding the running executable (/proc/self/exe), or nothing when unknown.
std::optional<std::filesystem::path> ExecutableDirectory();

// Where data files shipped with the program are looked for after the start directory, next to
// the executable first: the data/ copy beside an uninstalled executable, the share/tr8 folder
// beside the bin/ of an installed one, then the data directory of the prefix it was built for.
std::vector<std::filesystem::path> DataDirectories();

// The first regular file named `name` (compared without regard to ASCII case; an exact match wins
// in a directory) in the given directories, in order; nothing when none has it.
std::optional<std::filesystem::path> FindFileIn(std::string_view name,
                                                const std::vector<std::filesystem::path>& dirs);
// The start directory, then DataDirectories(): where FindDataFile looks, in order.
std::vector<std::filesystem::path> DataSearchPath();
// FindFileIn over DataSearchPath().
std::optional<std::filesystem::path> FindDataFile(std::string_view name);

// Whatever stands in `directory` under `name` compared without regard to ASCII case (a file, a
// directory, even a dangling link): the exact name first, else the first such name in byte order;
// nothing when there is none.
std::optional<std::filesystem::path> FindNameIn(const std::filesystem::path& directory,
                                                std::string_view name);

// Why a data file could not be found, for standard error (UTF-8): `what` ("fichier PROGDEF.TR8")
// then "introuvable ; cherché dans :" and every directory searched, in the order searched (empty
// ones left out), or "(aucun répertoire)".
std::string MissingFileMessage(std::string_view what,
                               const std::vector<std::filesystem::path>& searched);

// True when anything exists at the path (a file, a directory, even a dangling link), whether or
// not it can be read.
bool PathExists(const std::filesystem::path& path);

// The whole contents of a file, or the errno-based reason it cannot be read.
struct ReadResult {
    std::optional<std::string> bytes;
    std::error_code error;
    bool tooLarge = false;  // ReadFileAtMost: the file holds more than its limit (no bytes)
};
ReadResult ReadWholeFile(const std::filesystem::path& path);

// The most a text the program reads whole from outside may hold (a channel plan, a JSON
// configuration): such a text is a few kilobytes, and a bound keeps a device such as /dev/zero
// or a huge file from taking the machine's memory.
inline constexpr std::size_t kTextInputLimit = std::size_t{1} << 20;

// The whole contents of a file of at most `limit` bytes. Never reads more than `limit` + 1 bytes
// and never holds more than `limit`: a longer file (or an endless device) gives no bytes and
// `tooLarge`.
ReadResult ReadFileAtMost(const std::filesystem::path& path, std::size_t limit);

// The user's folders of the XDG base directories: $XDG_CONFIG_HOME (else ~/.config) and
// $XDG_DATA_HOME (else ~/.local/share). A variable counts only when it holds an absolute path;
// nothing when neither it nor HOME gives a folder.
std::optional<std::filesystem::path> XdgConfigHome();
std::optional<std::filesystem::path> XdgDataHome();
// The same rule on given values (either may be null: variable not set); `underHome` is the
// folder below HOME, e.g. ".config".
std::optional<std::filesystem::path> XdgFolder(const char* variable, const char* home,
                                               std::string_view underHome);

// Why the writer refuses a target that the system itself would let it replace.
enum class WriteRefusal {
    NotRegularFile = 1,  // a device, a named pipe or a socket: it is never replaced by a file
    UnprotectedLink,     // a link another user planted in a shared folder such as /tmp
    SeveralLinks,        // a file with other hard links, which a new file would part from it
};
const std::error_category& WriteRefusalCategory();
std::error_code make_error_code(WriteRefusal refusal);

// The file a save to `path` writes, as an absolute path without links: links are followed (also
// to a file not yet created) only where the kernel's protection of shared folders would follow
// them, as WriteFileAtomically describes; `error` is set when the path must not be written: a
// link refused (UnprotectedLink, the link in `refusedLink`), a loop of links, a directory
// (EISDIR), anything else that is not a regular file (NotRegularFile), or a folder on the way
// that is missing or is no folder. A path only: a writer that opens the file by it may meet a
// folder swapped for a link meanwhile, which AppendFile and WriteFileAtomically never do.
struct WriteTarget {
    std::filesystem::path target;
    std::error_code error;
    std::filesystem::path refusedLink;  // UnprotectedLink: the link refused
};
WriteTarget ResolveWriteTarget(const std::filesystem::path& path);

enum class WriteMode {
    Replace,  // an existing file is replaced
    NewOnly,  // an existing name (even a link) is refused with EEXIST and left as it is
};

// Writes `bytes` to a new temporary file in the target's directory, flushes it to disk and
// renames it over the target, so that the target is either the old file or the whole new one
// (a file that must be written in place, below, has a whole copy beside it meanwhile).
//
// The path is walked from the root down, each folder opened relative to the one above it and
// never through a link, and everything after is done relative to the folder reached: no folder
// on the way can be swapped for a link once it has been checked. A link, whether it is the file
// or a folder on the way to it, is followed to what it names (also to a file not yet created),
// but only where the kernel's protection of shared folders would follow it: in a sticky
// world-writable folder such as /tmp, only a link that belongs to this user or to the folder's
// owner; another is refused (UnprotectedLink). An existing target that is not a regular file is
// refused: a directory with EISDIR, a device, pipe or socket with NotRegularFile. A file this
// process may not write (made read-only by its owner) is refused with EACCES, as writing it in
// place would be; a file with several hard links with SeveralLinks (a new file would keep only
// one of its names).
//
// Who may read and write the file stays as it was. When this process may give the new file the
// old one's owner and group (root may, and the owner in the file's group), the new file gets
// them, the old permissions and exactly the old access list: none when it had none, whatever
// default list its folder has. When it may not (a colleague whose right to write comes from the
// group or from the file's access list), the file itself is written instead: a whole copy of it
// is made beside it first, then the file is overwritten, flushed and cut to length, and on any
// failure the copy is put back; owner, group, permissions and access list stay as they are. A
// new file gets 0666 less the umask (and its folder's default access list). With NewOnly the
// path itself must be free (a backup never replaces anything) and the new file is put in place
// without replacing one made meanwhile.
//
// The temporary file is named ".tr8-<pid>-<n>.tmp", short whatever the target's name, and is
// locked while in use. A write first removes those that a killed write left: in the same folder,
// regular files of exactly that form owned by this user whose process is gone and which nobody
// holds locked; nothing else. The copy of a file written in place is ".tr8-<pid>-<n>.old": it
// stays, holding the old content, only when the process is killed while the file is written or
// when putting it back fails, and is never removed by a later write.
//
// On any failure the temporary file is removed, the old file is left as it was and the reason
// is returned; success returns an empty error_code.
std::error_code WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    WriteMode mode = WriteMode::Replace);

// WriteFileAtomically in two steps, for a file whose content comes only after a long wait (a
// radio read): Begin makes every check and creates the temporary file, so that a target that
// cannot be written is known before the wait; Commit writes the content and puts it in place,
// checking the old file again. A write begun and not committed removes its temporary file.
class AtomicWrite {
  public:
    AtomicWrite() = default;
    AtomicWrite(const AtomicWrite&) = delete;
    AtomicWrite& operator=(const AtomicWrite&) = delete;
    ~AtomicWrite();

    std::error_code Begin(const std::filesystem::path& path, WriteMode mode = WriteMode::Replace);
    std::error_code Commit(std::string_view bytes);
    // Removes the temporary file of a write begun.
    void Abandon();

  private:
    Fd folder_;                     // the target's folder, as the walk reached it
    std::string name_;              // the target's name in it
    std::filesystem::path target_;  // the target's path
    std::string temp_;              // the temporary file's name in the folder, while it has one
    std::string copy_;              // the name a copy of the old file written in place takes
    Fd file_;                       // the temporary file
    WriteMode mode_ = WriteMode::Replace;
};

// A file that grows by whole rows, such as a log: opened for appending, so that rows written by
// several programs at once never overwrite each other, and each row is one write. A row that does
// not fit (a full disk) is taken back: the file never keeps half a row, to which the next row
// would be glued.
class AppendFile {
  public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Opens (creates) the file ResolveWriteTarget names, relative to its folder as the walk of
    // WriteFileAtomically reached it; a refusal or the system's reason, for WriteErrorText.
    std::error_code Open(const std::filesystem::path& path);
    bool IsOpen() const { return fd_ >= 0; }
    // True when the file held nothing when opened.
    bool WasEmpty() const { return wasEmpty_; }
    // Appends the whole row, or nothing and the reason.
    std::error_code Append(std::string_view row);
    // The same, the row then flushed to disk: a row the disk could not keep is taken back too.
    std::error_code AppendFlushed(std::string_view row);

  private:
    // Cuts the last `written` bytes off again, unless another writer has added to the file since.
    std::error_code TakeBack(std::size_t written);

    int fd_ = -1;
    bool wasEmpty_ = false;
};

// Makes a folder and the folders above it that are missing, following links on the way only
// where WriteFileAtomically would; a link refused is UnprotectedLink.
std::error_code CreateFolders(const std::filesystem::path& folder);

// Whether files can be written into `folder` (made when missing), tried as they are written: the
// temporary file of a file named `trial` is made and removed at once. A file already named
// `trial` is no failure, since writers that keep files never replace one.
std::error_code TryFolderForWriting(const std::filesystem::path& folder, std::string_view trial);

// Why a write to `path` failed, for the user, in French (CP437): the system's reason or the
// writer's refusal; a link refused is named ("... non suivi : /tmp/x/lien").
std::string WriteErrorText(const std::filesystem::path& path, const std::error_code& error);

// True for a name of the writer's temporary files (".tr8-<pid>-<n>.tmp").
bool IsTemporaryFileName(std::string_view name);

// For tests: a function called at each step of a save, so that a test can end the process there
// (OldCopied: the copy of a file about to be written in place is made).
enum class SaveStep { TemporaryWritten, TemporaryFlushed, OldCopied };
void SetSaveStepHook(void (*hook)(SaveStep step));

}  // namespace tr8::platform

template <>
struct std::is_error_code_enum<tr8::platform::WriteRefusal> : std::true_type {};
