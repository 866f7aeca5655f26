#include "app/cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <cmath>

namespace sonavel::cli {

std::string NumberText(double value) {
  char text[32];
  const bool whole = value == std::trunc(value) && std::fabs(value) < 1e15;
  const auto end =
      whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr
            : std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

namespace {

// The name that messages use: the long one where there is one.
std::string LongName(const std::string& names) {
  std::vector<std::string> parts = CLI::detail::split(names, ',');
  for (const std::string& part : parts)
    if (part.rfind("--", 0) == 0) return part;
  return parts.front();
}

}  // namespace

bool Interval::Contains(double value) const {
  return (low_included ? value >= low : value > low) && value <= high;
}

std::string Interval::Text() const {
  const bool bounded_above = high < std::numeric_limits<double>::max();
  if (low_included) {
    if (bounded_above) return "from " + NumberText(low) + " to " + NumberText(high);
    return "of at least " + NumberText(low);
  }
  return "above " + NumberText(low) + (bounded_above ? ", up to " + NumberText(high) : "");
}

double Number(const std::string& option, const std::string& text) {
  // from_chars ignores the locale and takes no spaces, '+' or base prefix.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size() ||
      (error != std::errc() && error != std::errc::result_out_of_range))
    throw UsageError(option + ": '" + text + "' is not a number");
  if (error == std::errc::result_out_of_range)
    throw UsageError(option + ": '" + text + "' is out of range");
  if (!std::isfinite(value)) throw UsageError(option + ": '" + text + "' is not a finite number");
  return value;
}

double NumberIn(const std::string& option, const std::string& text, const Interval& range) {
  const double value = Number(option, text);
  if (!range.Contains(value))
    throw UsageError(option + ": '" + text + "' is not a number " + range.Text());
  return value;
}

int64_t WholeNumberIn(const std::string& option, const std::string& text, int64_t min,
                      int64_t max) {
  // from_chars reads plain decimal only: no sign but '-', no spaces, no base prefix.
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max)
    throw UsageError(option + ": '" + text + "' is not a whole number from " + std::to_string(min) +
                     " to " + std::to_string(max));
  return value;
}

int OneOf(const std::string& option, const std::string& text,
          const std::vector<std::string>& words) {
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == text) return static_cast<int>(i);
  std::string list;
  for (const std::string& word : words) list += (list.empty() ? "" : ", ") + word;
  throw UsageError(option + ": '" + text + "' is not one of " + list);
}

double Celsius(const std::string& option, const std::string& text) {
  const char unit = text.empty()
                        ? '\0'
                        : static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  if (unit != 'C' && unit != 'F') {
    Number(option, text);  // a word is not a number, whatever its unit
    throw UsageError(option + ": '" + text + "' needs a unit, such as 20C or 68F");
  }
  const double value = Number(option, text.substr(0, text.size() - 1));
  const double celsius = unit == 'C' ? value : (value - 32) * 5 / 9.0;
  if (celsius <= -273.15) throw UsageError(option + ": '" + text + "' is below absolute zero");
  return celsius;
}

Options::Options() : app_(std::make_unique<CLI::App>()) {
  // Our own help flag, registered first so that its callback runs before any
  // conversion: "--help" wins over a wrong value on the same line.
  app_->set_help_flag();
  app_->add_flag_callback("-h,--help", [] { throw CLI::CallForHelp(); });
  // Unknown options are collected and named by Parse, with our wording.
  app_->allow_extras();
}

Options::~Options() = default;

void Options::Value(const std::string& names, Convert convert) {
  const std::string name = LongName(names);
  app_->add_option_function<std::string>(
      names,
      [convert = std::move(convert), name](const std::string& text) { convert(name, text); });
}

void Options::Repeated(const std::string& names, Convert convert) {
  const std::string name = LongName(names);
  app_->add_option_function<std::vector<std::string>>(
          names,
          [convert = std::move(convert), name](const std::vector<std::string>& texts) {
            for (const std::string& text : texts) convert(name, text);
          })
      ->allow_extra_args(false);  // one value per occurrence: a file name after it stays one
}

void Options::Text(const std::string& names, std::string& target) {
  Value(names, [&target](const std::string&, const std::string& text) { target = text; });
}

void Options::Flag(const std::string& names, bool& target) { app_->add_flag(names, target); }

void Options::Choice(const std::string& names, int& index, std::vector<std::string> words) {
  Value(names,
        [&index, words = std::move(words)](const std::string& option, const std::string& text) {
          index = OneOf(option, text, words);
        });
}

void Options::Number(const std::string& names, double& target, Interval range) {
  Value(names, [&target, range](const std::string& option, const std::string& text) {
    target = NumberIn(option, text, range);
  });
}

void Options::Rest(std::vector<std::string>& target) { app_->add_option("arguments", target); }

bool Options::Parse(const std::vector<std::string>& args) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them backwards
  try {
    app_->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return false;
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  // CLI11 keeps the end of the options among the extras, in order: whatever
  // follows it is an argument, whatever its first character.
  bool options_ended = false;
  for (const std::string& extra : app_->remaining()) {
    if (extra == "--" && !options_ended) {
      options_ended = true;
      continue;
    }
    if (!options_ended && extra.size() > 1 && extra[0] == '-')
      throw UsageError("unknown option " + extra.substr(0, extra.find('=')));
    throw UsageError("unexpected argument '" + extra + "'");
  }
  return true;
}

}  // namespace sonavel::cli
