#pragma once

#include <signal.h>

// A write beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default, possibly in
// the middle of an in-place write. Blocked, the write fails with EFBIG instead and we can put
// the old bytes back; a signal left pending is taken before the mask is restored.
class FileSizeSignalBlock {
  public:
    FileSizeSignalBlock();
    ~FileSizeSignalBlock();
    FileSizeSignalBlock(const FileSizeSignalBlock&) = delete;
    FileSizeSignalBlock& operator=(const FileSizeSignalBlock&) = delete;

  private:
    bool m_active = false;
    sigset_t m_signal;
    sigset_t m_previous;
};
