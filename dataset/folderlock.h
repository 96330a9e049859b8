#pragma once

#include "dataset_global.h"

#include <QString>

#include <memory>

class QLockFile;

// A lock on a folder that several processes change at once: the program, the command-line tool
// and a download station may all save into one History folder. Whoever changes what the folder
// holds in more than one step (looks at its files, then renames or removes some; reads an index,
// then rewrites it; appends to a shared log) takes the lock first, so no process acts on what
// another is halfway through.
//
// The lock is the file ".logdesk-lock" in the folder, made and removed by whoever holds it. A lock
// left by a process that is gone (a crash) is taken over. It is held by one FolderLock at a time,
// within a process too, and is not recursive. Hold it for short steps only: others wait for it.
//
//     FolderLock lock(folder);
//     if (!lock.lock())
//         ... lock.errorString() says why; change nothing that needs it
//     ... the steps; the lock goes with the object (or unlock())
class DATASET_EXPORT FolderLock
{
public:
    static constexpr int kDefaultWaitMs = 20000;

    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, waiting up to waitMs while another holder has it. False, with errorString(),
    // when it stayed taken or the folder takes no files.
    bool lock(int waitMs = kDefaultWaitMs);
    void unlock();
    bool isLocked() const;
    QString errorString() const { return m_error; }

    // The lock file's name in the folder, so that listings can pass it over.
    static QString fileName();

private:
    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};
