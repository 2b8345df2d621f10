#ifndef FULLDISK_H
#define FULLDISK_H

#include <cstddef>

// A disk that fills up, for as long as this object lives: no file of this
// process may grow beyond the given size, and a write past it fails as it
// does on a full disk (the signal that would end the process is ignored).
// Only where the system has a file size limit (not on Windows).
class FullDisk
{
public:
    explicit FullDisk(std::size_t bytesLeft);
    ~FullDisk();

    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    static bool isAvailable();
    bool isFull() const;

private:
    bool full = false;
    unsigned long long previousLimit = 0;
    void (*previousHandler)(int) = nullptr;
};

#endif
