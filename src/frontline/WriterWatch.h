#pragma once

// A read lease on a file while a copy of it is made: granted only while no other program has the
// file open for writing, and broken (the kernel then holds back that program's open until we let
// go) as soon as one opens it. A program that appends to the file therefore never writes into a
// file that the copy is about to replace. A broken lease is signalled with SIGURG, whose default
// is to be ignored, instead of SIGIO, which would end the process. Where leases are not to be
// had (NFS, fs.leases-enable=0, another owner without CAP_LEASE) it sees no writer.
class WriterWatch {
  public:
    explicit WriterWatch(int readOnlyFd);  // the descriptor must not be open for writing
    ~WriterWatch();
    WriterWatch(const WriterWatch&) = delete;
    WriterWatch& operator=(const WriterWatch&) = delete;

    // Another program had the file open for writing, or opened it since.
    bool otherWriter() const;
    void release();

  private:
    int m_fd;
    bool m_held = false;
    bool m_otherWriter = false;
};
