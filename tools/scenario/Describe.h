// The class OverlayQLX as the program sees it: each member with its type and what it does, its
// default, where host versions differ and what surprises, in the words a user of the class needs
// (qlxhost --describe). The members come from the class the host
// registered; the words from a table here, so a member the table does not know shows as such.
#pragma once

#include <string>
#include <vector>

#include "simhost/Host.h"

namespace scenario {

std::string describeForUser(const simhost::PluginClassInfo& info);

// The same as HTML, the body of the reference page in the help the plugin package carries for
// the host's IDE: each entry carries its member's name as its id, for the other pages' links.
std::string describeAsHtml(const simhost::PluginClassInfo& info);

// Where the words and the class part: each member the help lists without words, each key two
// members share, each member with more than one row of words, each row that names no member.
// Empty when the words describe the class's members exactly, each once.
std::vector<std::string> wordsCoverageFaults(const simhost::PluginClassInfo& info);

}  // namespace scenario
