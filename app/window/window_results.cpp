// The window's handler that keeps the session's measured passes as a file.
#include "app/window/results_file.h"
#include "app/window/sonavel_window.h"
#include "app/window/write_file.h"
#include "controls/number_format.h"

namespace sonavel {

void TSonavel::SaveResults() {
  if (session_results_.empty()) return;
  const std::optional<std::string> path = platform_.SaveFileDialog(
      edition_.Results.SaveResultsTitle, "*.csv *.json", "sonavel-results.csv");
  if (!path || path->empty()) return;
  const std::string text = ResultsFileText(session_results_, ResultsFormatOf(*path));
  if (!WriteWholeFile(*path, text)) {
    std::string message = edition_.Results.CannotWriteResults;
    ReplaceAll(message, "{path}", *path);
    throw SonavelError(message);
  }
}

}  // namespace sonavel
