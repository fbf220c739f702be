#include "cli/interactive.h"

#include <iostream>

namespace tr8::cli {

int RunInteractive(const Options&) {
    std::cerr << "tr8: l'outil interactif n'est pas encore disponible\n";
    return 1;
}

}  // namespace tr8::cli
