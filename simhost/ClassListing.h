// A readable listing of a plugin class exactly as the host registered it.
#pragma once

#include <string>

#include "simhost/Host.h"

namespace simhost {

std::string describeClass(const PluginClassInfo& info);

}  // namespace simhost
