// The main-thread rule of members that touch the window.
#pragma once

// True on the process's main thread. Elsewhere it raises the host exception
// "ThreadAccessingUIException" and answers false; the caller then returns to the host.
bool RequireMainThread();
