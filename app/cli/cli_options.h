#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sonavel::cli {

// A wrong option or value: the message says which, the program exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments of one command: its options with their values, the flags it
// was given, and the rest (file names).
struct Arguments {
  std::map<std::string, std::string> values;
  std::vector<std::string> flags;
  std::vector<std::string> files;
  bool Has(const std::string& flag) const;
  std::optional<std::string> Value(const std::string& option) const;
};

// Splits arguments after the command. `with_value` lists the options that take
// a value ("--view 2d" or "--view=2d"), `flags` those that stand alone.
Arguments Parse(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                const std::vector<std::string>& flags);

// An integer or number in a range, or a UsageError naming the option.
int IntegerIn(const std::string& option, const std::string& text, int min, int max);
double Number(const std::string& option, const std::string& text);

// One of the given words; its index in `words`.
int OneOf(const std::string& option, const std::string& text,
          const std::vector<std::string>& words);

// A temperature such as "68F" or "20C" (a plain number is Fahrenheit), in
// degrees Celsius.
double Celsius(const std::string& option, const std::string& text);

}  // namespace sonavel::cli
