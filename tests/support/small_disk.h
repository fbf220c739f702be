#pragma once

// A small file system of its own (tmpfs) mounted on a folder for a test, which can then be
// filled to the last byte; unmounted when the object goes. Only root may mount one: a test
// checks Mounted() and skips without.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tr8::testing {

class SmallDisk {
  public:
    explicit SmallDisk(std::filesystem::path dir) : dir_(std::move(dir)) {
        std::filesystem::create_directories(dir_);
        mounted_ =
            ::geteuid() == 0 && ::mount("tr8-test", dir_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return dir_; }

    // Takes every free block with a file of its own: files already there keep only the room
    // left in their last block.
    void Fill() const {
        const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

  private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

}  // namespace tr8::testing
