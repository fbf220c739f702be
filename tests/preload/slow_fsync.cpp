// Loaded into the program under test (LD_PRELOAD) in the place of a slow USB stick: each fsync
// first says it has begun (the file $TR8_FSYNC_DIR/begun), then waits until the test lets it go
// (the file $TR8_FSYNC_DIR/go; a minute at most), then syncs.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (const char* dir = std::getenv("TR8_FSYNC_DIR")) {
        const std::string begun = std::string(dir) + "/begun";
        const int marker = ::open(begun.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (marker >= 0) ::close(marker);
        const std::string go = std::string(dir) + "/go";
        for (int i = 0; i < 6000 && ::access(go.c_str(), F_OK) != 0; ++i) {
            timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    return real(fd);
}
