/*
 * Asks pthreads for the calling thread; a nonzero answer means the main one.
 */
#include "members/MainThread.h"

#include <pthread.h>

#include "hostapi/Errors.h"

bool RequireMainThread() {
  if (pthread_main_np() != 0) return true;
  RaiseException("ThreadAccessingUIException", "This function must be called on main thread.");
  return false;
}
