#pragma once

namespace tr8::cli {

// The program's entry: without arguments the interactive tool, otherwise an option or a batch
// command. Returns the process exit code.
int Main(int argc, char** argv);

}  // namespace tr8::cli
