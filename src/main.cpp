/*
 * Passes the command line on and exits with the result.
 */
#include "cli/cli.h"

int main(int argc, char** argv) {
    return tr8::cli::Main(argc, argv);
}
