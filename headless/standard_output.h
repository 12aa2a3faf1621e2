// What both programs do around their work: signals and file-size limits end
// a write cleanly, and standard output is checked to the end.
#pragma once

#include <csignal>
#include <iostream>

#include "files/format/output_file.h"
#include "headless/cli_args.h"

// A kill leaves no temporary file; a file-size limit fails the write with a
// message ("File too large") instead of ending the program unannounced.
inline void prepareForOutput() {
    removeTemporariesOnSignals();
    std::signal(SIGXFSZ, SIG_IGN);
}

// The program's exit status once standard output is flushed and closed: a
// write that failed only now (a full disk, `> /dev/full`) is told and ends
// with status 1 instead of passing for success.
inline int endWithStandardOutput(const char* program, int status) {
    if (const auto failed = closeStandardOutput(std::cout); failed && status == 0) {
        std::cerr << program << ": cannot write to standard output: " << *failed << "\n";
        return kExitFile;
    }
    return status;
}
