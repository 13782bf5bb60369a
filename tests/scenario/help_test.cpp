// The reference page of the plugin package's help says what qlxhost --describe says, member for
// member: read back from the HTML (entities decoded), it gives the same text, for the class the
// plugin registers and for declarations holding every character HTML escapes.
#include <gmock/gmock.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "tests/support/HostTest.h"
#include "tools/scenario/Describe.h"

namespace {

std::string decode(std::string text) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::strlen(entity), plain);
  }
  return text;
}

// The page's headings and entries written out as --describe writes them.
std::string textOfPage(const std::string& html) {
  static const std::regex title("<h1>(.*)</h1>"), heading("<h2>(.*)</h2>"), paragraph("<p>(.*)</p>"),
      term("<dt id=\"[^\"]*\"><code>(.*)</code>(?: \\((.*)\\))?</dt>"), words("<dd>(.*)</dd>");
  std::istringstream lines(html);
  std::string line, out;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, title)) out += decode(m[1]) + "\n";
    if (std::regex_match(line, m, heading)) out += decode(m[1]) + ":\n";
    if (std::regex_match(line, m, paragraph)) out += decode(m[1]) + "\n";
    if (std::regex_match(line, m, term))
      out += "  " + decode(m[1]) + (m[2].matched ? "  (" + decode(m[2]) + ")" : "") + "\n";
    if (std::regex_match(line, m, words)) out += "      " + decode(m[1]) + "\n";
  }
  return out;
}

class HelpPage : public HostTest {};


TEST_F(HelpPage, SaysWhatDescribeSaysOfEveryMember) {
  const simhost::PluginClassInfo* info = host().pluginClass("OverlayQLX");
  ASSERT_NE(info, nullptr);
  const std::string text = scenario::describeForUser(*info);
  EXPECT_EQ(textOfPage(scenario::describeAsHtml(*info)), text);
}

// The words are the one list of the members besides the class's own tables: a member added
// without words, words left behind by a member removed, and words given twice each fail, naming
// the member.
TEST_F(HelpPage, TheWordsDescribeEveryMemberOnceAndNothingElse) {
  const simhost::PluginClassInfo* info = host().pluginClass("OverlayQLX");
  ASSERT_NE(info, nullptr);
  for (const std::string& fault : scenario::wordsCoverageFaults(*info))
    ADD_FAILURE() << fault << " (tools/scenario/Describe.cpp)";
}

TEST(HelpPageEscaping, EscapesWhatHtmlWouldRead) {
  simhost::PluginClassInfo info;
  info.name = "A<B>";
  simhost::PluginMethod say;
  say.declarationText = "Say(text as string = \"<b> & 'c'\")";
  say.declaration.name = "Say";
  say.declaration.hasParameterList = true;
  info.methods.push_back(say);
  say.declarationText = "Say()";
  info.methods.push_back(say);
  simhost::PluginProperty odd;
  odd.name = "X&Y";
  odd.typeText = "Integer";
  info.properties.push_back(odd);
  info.constants.push_back("kLess = \"<\"");

  const std::string html = scenario::describeAsHtml(info);
  EXPECT_THAT(html, ::testing::HasSubstr("<code>Say(text as String = &quot;&lt;b&gt; &amp; &#39;c&#39;&quot;)</code>"));
  EXPECT_THAT(html, ::testing::HasSubstr("<h1>A&lt;B&gt; reference</h1>"));
  // Other pages link to a member by its name; the second of a name is told apart.
  EXPECT_THAT(html, ::testing::HasSubstr("<dt id=\"Say\"><code>Say(text"));
  EXPECT_THAT(html, ::testing::HasSubstr("<dt id=\"Say-2\"><code>Say()</code>"));
  EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<b>")));
  EXPECT_EQ(textOfPage(html), scenario::describeForUser(info));
}

}  // namespace
