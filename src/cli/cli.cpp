#include "cli/cli.h"

#include <cstdio>
#include <string_view>

namespace tr8::cli {

int Main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--version") {
        std::printf("tr8 %s\n", TR8_VERSION);
        return 0;
    }
    std::fprintf(stderr, "tr8: l'outil interactif n'est pas encore disponible\n");
    return 1;
}

}  // namespace tr8::cli
