// Lock.h - the reader/writer lock of one scene and of the table of handles. Private to capi/.
#ifndef VELDAMO_CAPI_LOCK_H
#define VELDAMO_CAPI_LOCK_H

#if defined(_WIN32)
// The Windows build's runtime uses the win32 thread model, which has no std::shared_mutex: Windows's own
// slim reader/writer lock stands in for it.
#include <windows.h>
#else
#include <shared_mutex>
#endif

namespace capi {

// Many readers or one writer.
class SharedMutex {
public:
  SharedMutex() = default;
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;
#if defined(_WIN32)
  void lock() {
    AcquireSRWLockExclusive(&lock_);
  }
  void unlock() {
    ReleaseSRWLockExclusive(&lock_);
  }
  void lock_shared() {
    AcquireSRWLockShared(&lock_);
  }
  void unlock_shared() {
    ReleaseSRWLockShared(&lock_);
  }

private:
  SRWLOCK lock_ = SRWLOCK_INIT;
#else
  void lock() {
    lock_.lock();
  }
  void unlock() {
    lock_.unlock();
  }
  void lock_shared() {
    lock_.lock_shared();
  }
  void unlock_shared() {
    lock_.unlock_shared();
  }

private:
  std::shared_mutex lock_;
#endif
};

// Holds a lock for its scope: exclusively, or shared with other readers.
class ExclusiveLock {
public:
  explicit ExclusiveLock(SharedMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~ExclusiveLock() { mutex_.unlock(); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
  SharedMutex& mutex_;
};

class SharedLock {
public:
  explicit SharedLock(SharedMutex& mutex) : mutex_(mutex) { mutex_.lock_shared(); }
  ~SharedLock() { mutex_.unlock_shared(); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

private:
  SharedMutex& mutex_;
};

} // namespace capi

#endif
