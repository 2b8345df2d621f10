#ifndef FILESYNC_H
#define FILESYNC_H

class QFileDevice;

// The one platform call of the study log: making the operating system write
// what it holds of a file onto the disk, so that the file survives a crash of
// the machine and not only of the program.
namespace FileSync {

// Flushes the file's own buffer and then the system's. False when either
// fails or the file is not open.
bool toDisk(QFileDevice &file);

} // namespace FileSync

#endif
