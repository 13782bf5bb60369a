/*
 * Parses member declarations by hand, without a grammar. parseDeclaration first looks for a
 * parameter list: with one, it cuts the text into name, parameters and result; without one, it
 * tries "Name as Type" and falls back to a bare name. Keywords and type names are compared in
 * lower case, while member and parameter names keep their spelling.
 */
#include "simhost/Declaration.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace simhost {

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Splits "x as Type" at the last " as " (case-insensitive).
bool splitAs(const std::string& text, std::string& left, std::string& right) {
  // Lowering keeps the length, so a position found here also fits the original text.
  std::string l = lower(text);
  size_t at = l.rfind(" as ");
  if (at == std::string::npos) return false;
  left = trim(text.substr(0, at));
  right = trim(text.substr(at + 4));
  return true;
}

struct TypeRow {
  const char* text;
  TypeName type;
};
const TypeRow kTypes[] = {
    {"integer", TypeName::Integer}, {"double", TypeName::Double},
    {"boolean", TypeName::Boolean}, {"string", TypeName::String},
    {"picture", TypeName::Picture}, {"variant", TypeName::Variant},
    {"ptr", TypeName::Ptr},         {"picture.handletype", TypeName::HandleType},
};

}  // namespace

TypeName parseTypeName(const std::string& text) {
  std::string l = lower(trim(text));
  for (const TypeRow& row : kTypes) {
    if (l == row.text) return row.type;
  }
  throw std::invalid_argument("unknown type name: " + text);
}

const char* typeNameText(TypeName type) {
  static const char* const names[] = {"",        "Integer", "Double", "Boolean",           "String",
                                      "Picture", "Variant", "Ptr",    "Picture.HandleType"};
  // Indexed by the enum's value: the names must stay in the order of TypeName, with "" for None.
  return names[static_cast<int>(type)];
}

size_t Declaration::requiredCount() const {
  // For "Name(a as Integer, b as Boolean = true)" this gives 1, which chooseMethod takes as the
  // smallest argument count that fits.
  size_t n = 0;
  for (const Parameter& p : parameters) {
    if (!p.defaultValue) ++n;
  }
  return n;
}

Declaration parseDeclaration(const std::string& text) {
  Declaration d;
  std::string rest = trim(text);
  size_t open = rest.find('(');
  if (open != std::string::npos) {
    // The list runs from the first "(" to the last ")", so parentheses inside it stay part of it.
    size_t close = rest.rfind(')');
    if (close == std::string::npos || close < open) throw std::invalid_argument("unbalanced declaration: " + text);
    d.hasParameterList = true;
    d.name = trim(rest.substr(0, open));
    std::string params = rest.substr(open + 1, close - open - 1);
    std::string tail = trim(rest.substr(close + 1));
    if (!tail.empty()) {
      std::string l = lower(tail);
      if (l.rfind("as ", 0) != 0) throw std::invalid_argument("bad result type: " + text);
      d.result = parseTypeName(tail.substr(3));
    }
    size_t start = 0;
    // A blank list such as "Name()" gives no parameters. A trailing comma leaves start equal to
    // the size, so one more, empty piece is read and rejected for having no type.
    while (start <= params.size() && !trim(params).empty()) {
      size_t comma = params.find(',', start);
      std::string piece = trim(params.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      Parameter p;
      size_t eq = piece.find('=');
      if (eq != std::string::npos) {
        p.defaultValue = trim(piece.substr(eq + 1));
        piece = trim(piece.substr(0, eq));
      }
      std::string l = lower(piece);
      if (l.rfind("assigns ", 0) == 0) piece = trim(piece.substr(8));
      std::string name, type;
      // The added space lets a nameless "as Integer" match " as " at position 0 and pass with an
      // empty name.
      if (!splitAs(" " + piece, name, type)) throw std::invalid_argument("parameter without type: " + text);
      p.name = name;
      p.type = parseTypeName(type);
      d.parameters.push_back(p);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return d;
  }
  std::string name, type;
  if (splitAs(rest, name, type)) {
    d.name = name;
    d.result = parseTypeName(type);
  } else {
    d.name = rest;
  }
  return d;
}

}  // namespace simhost
