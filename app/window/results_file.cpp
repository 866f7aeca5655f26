/*
 * Picks a results file's format from its name and builds its text in memory.
 */
#include "app/window/results_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sonavel {

ReportFormat ResultsFormatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".json" ? ReportFormat::Json : ReportFormat::Csv;
}

std::string ResultsFileText(const std::vector<FileMeasurement>& results, ReportFormat format) {
  std::string text = ReportHeader(format);
  // Without results the text is the header alone.
  for (const FileMeasurement& result : results) text += ReportLines(result, format);
  return text;
}

}  // namespace sonavel
