#include "app/cli/cli_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sonavel::cli {

bool Arguments::Has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<std::string> Arguments::Value(const std::string& option) const {
  auto found = values.find(option);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

Arguments Parse(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                const std::vector<std::string>& flags) {
  auto listed = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  Arguments parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') {
      parsed.files.push_back(arg);
      continue;
    }
    std::optional<std::string> inline_value;
    if (const size_t equals = arg.find('=');
        arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      inline_value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    if (listed(flags, arg) && !inline_value) {
      parsed.flags.push_back(arg);
    } else if (listed(with_value, arg)) {
      if (!inline_value && i + 1 >= args.size())
        throw UsageError("option " + arg + " needs a value");
      parsed.values[arg] = inline_value ? *inline_value : args[++i];
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return parsed;
}

double Number(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value))
    throw UsageError(option + ": '" + text + "' is not a number");
  return value;
}

int IntegerIn(const std::string& option, const std::string& text, int min, int max) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < min || value > max)
    throw UsageError(option + ": '" + text + "' is not a whole number from " + std::to_string(min) +
                     " to " + std::to_string(max));
  return static_cast<int>(value);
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
  if (text.empty()) throw UsageError(option + ": no temperature");
  const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  const bool has_unit = unit == 'C' || unit == 'F';
  const double value = Number(option, has_unit ? text.substr(0, text.size() - 1) : text);
  return unit == 'C' ? value : (value - 32) * 5 / 9.0;
}

}  // namespace sonavel::cli
