#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace sonavel::cli {

// A wrong option or value: the message says which, the program exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The numbers an option takes: from `low` (or above it, when `low_included` is
// false) up to `high`. Never NaN or infinite.
struct Interval {
  double low = -std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::max();
  bool low_included = true;

  static Interval Above(double low) { return {low, std::numeric_limits<double>::max(), false}; }
  bool Contains(double value) const;
  std::string Text() const;  // "from 0 to 30", "above 0", "above 0, up to 1e+04"
};

// A number as people write it in a message: 1000000, 0.15, 1e-09.
std::string NumberText(double value);

// Strict conversions of an option's text. Each throws a UsageError that names
// the option and quotes the text.
double Number(const std::string& option, const std::string& text);  // finite only
double NumberIn(const std::string& option, const std::string& text, const Interval& range);
// Decimal digits with an optional minus sign; no exponent, hex or octal.
int64_t WholeNumberIn(const std::string& option, const std::string& text, int64_t min, int64_t max);
// The index of `text` in `words`.
int OneOf(const std::string& option, const std::string& text,
          const std::vector<std::string>& words);
// A temperature with its unit, such as "68F" or "20C", in degrees Celsius.
// A bare number is refused: nobody can tell which scale it meant.
double Celsius(const std::string& option, const std::string& text);

// The options of one command, parsed by CLI11 with our conversions. Values
// are converted when the option is given, in the order of registration;
// `--` ends the options. Names are CLI11's, such as "-o,--output".
class Options {
 public:
  Options();
  ~Options();
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  // An option with a value, handed to `convert` with the option's long name.
  using Convert = std::function<void(const std::string& option, const std::string& text)>;
  void Value(const std::string& names, Convert convert);

  // An option that may be given more than once: `convert` takes each value,
  // in the order given.
  void Repeated(const std::string& names, Convert convert);

  void Text(const std::string& names, std::string& target);
  void Flag(const std::string& names, bool& target);
  void Choice(const std::string& names, int& index, std::vector<std::string> words);
  void Number(const std::string& names, double& target, Interval range);
  template <std::integral T>
  void WholeNumber(const std::string& names, T& target, T min, T max) {
    Value(names, [&target, min, max](const std::string& option, const std::string& text) {
      target = static_cast<T>(
          WholeNumberIn(option, text, static_cast<int64_t>(min), static_cast<int64_t>(max)));
    });
  }
  // The arguments that are not options, such as file names.
  void Rest(std::vector<std::string>& target);

  // Parses the arguments after the command's name. False when help was asked
  // for (it wins over any other option); a UsageError for anything wrong.
  bool Parse(const std::vector<std::string>& args);

 private:
  std::unique_ptr<CLI::App> app_;
};

}  // namespace sonavel::cli
