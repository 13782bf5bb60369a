/*
 * Gives the shared values their constant start state, in place before any code of the plugin runs.
 */
#include "hostapi/Globals.h"

REALResolver gResolver = nullptr;
double rbversion = 0.0;
uint32_t CurrentREALControlVersion = 15;

uint8_t DebuggingEnabled = 0;

bool CocoaInited = false;
bool ExceptionsInitialized = false;
CFMutableDictionaryRef instances = nullptr;

bool CheckedApplication = false;
bool IsDesktop = false;
bool IsConsole = false;
