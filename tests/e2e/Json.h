// A small JSON reader for the simulator's control answers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Json {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  static Json Parse(const std::string& text);  // Null on malformed input

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  double Number() const { return number_; }
  long long Int() const { return static_cast<long long>(number_); }
  bool Bool() const { return boolean_; }
  const std::string& String() const { return string_; }  // UTF-8
  const std::vector<Json>& Items() const { return items_; }
  const std::map<std::string, Json>& Members() const { return members_; }
  // A member, or a Null value when there is none.
  const Json& operator[](const std::string& key) const;
  const Json& operator[](size_t index) const;
  size_t Size() const { return kind_ == Kind::Array ? items_.size() : members_.size(); }

 private:
  friend class JsonParser;
  Kind kind_ = Kind::Null;
  double number_ = 0;
  bool boolean_ = false;
  std::string string_;
  std::vector<Json> items_;
  std::map<std::string, Json> members_;
};
