// The tests' own folder of port lock files: every device a test opens through the system (and
// every program a test starts that inherits its environment) writes its lock files there, never
// in the machine's /run/lock. A test that needs the machine's folder names it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tr8::testing {
namespace {

// Removed at the end by the process that made it only: a test's forked child that ends through
// exit() runs this destructor too.
class LockFolder {
  public:
    LockFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tr8-locks-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        ::setenv("TR8_LOCK_DIR", path_.c_str(), 1);
    }
    ~LockFolder() {
        if (path_.empty() || ::getpid() != maker_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    LockFolder(const LockFolder&) = delete;
    LockFolder& operator=(const LockFolder&) = delete;

  private:
    std::filesystem::path path_;
    pid_t maker_ = ::getpid();
};

const LockFolder kLockFolder;

}  // namespace
}  // namespace tr8::testing
