// Umbrella header of the Core Foundation stand-in.
#pragma once

#include "platform/corefoundation/CFBase.h"
#include "platform/corefoundation/CFDictionary.h"
#include "platform/corefoundation/CFString.h"
