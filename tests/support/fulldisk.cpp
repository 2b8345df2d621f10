/*
 * Lowers this process's soft file-size limit to bytesLeft while the object lives and ignores
 * SIGXFSZ, so a write past the limit fails instead of ending the process. The destructor restores
 * both, but only when the constructor managed to set the limit.
 */
#include "fulldisk.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

FullDisk::FullDisk(std::size_t bytesLeft)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    previousLimit = limit.rlim_cur;
    limit.rlim_cur = bytesLeft;
    full = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (full)
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
#else
    Q_UNUSED(bytesLeft);
#endif
}

FullDisk::~FullDisk()
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (!full)
        return;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = previousLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // SIG_ERR means std::signal failed, so there is no earlier handler to put back.
    if (previousHandler != SIG_ERR)
        std::signal(SIGXFSZ, previousHandler);
#endif
}

bool FullDisk::isAvailable()
{
#ifdef Q_OS_UNIX
    return true;
#else
    return false;
#endif
}

bool FullDisk::isFull() const
{
    return full;
}
