#pragma once

#include <string>
#include <vector>

#include "app/measure_report.h"

namespace sonavel {

// The format a results file's name asks for: JSON for ".json" (in any case),
// CSV for every other name.
ReportFormat ResultsFormatOf(const std::string& path);

// The whole results file: the header, then every measurement's lines, as
// `sonavel-cli measure --format csv|json` writes them.
std::string ResultsFileText(const std::vector<FileMeasurement>& results, ReportFormat format);

}  // namespace sonavel
