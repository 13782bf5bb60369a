// Declarations of host-language members: "Name(a as Integer, b as Boolean = true) as String",
// "Name as Type" (property style) and plain "Name". Type names are matched without case.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace simhost {

enum class TypeName { None, Integer, Double, Boolean, String, Picture, Variant, Ptr, HandleType };

struct Parameter {
  std::string name;
  TypeName type = TypeName::Integer;
  std::optional<std::string> defaultValue;
};

struct Declaration {
  std::string name;
  std::vector<Parameter> parameters;
  TypeName result = TypeName::None;
  bool hasParameterList = false;  // "Name(...)" as opposed to "Name as Type"
  size_t requiredCount() const;
};

// Throws std::invalid_argument for text that is not a declaration.
Declaration parseDeclaration(const std::string& text);
TypeName parseTypeName(const std::string& text);
const char* typeNameText(TypeName type);

}  // namespace simhost
