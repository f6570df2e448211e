/*
 * Wraps one process_vm_readv call, refusing a zero address or non-positive pid and treating a
 * partial read as failure.
 */
#include "FrameReadout.h"

#include <sys/uio.h>

bool readProcessMemory(qint64 pid, quint64 address, void* out, std::size_t size)
{
    if (pid <= 0 || address == 0)
        return false;
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(pid_t(pid), &local, 1, &remote, 1, 0) == ssize_t(size);
}
