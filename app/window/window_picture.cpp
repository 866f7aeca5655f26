// The window's handlers that keep the picture: as a PNG file, on the clipboard;
// as it shows, or with its scales and notes when the window's option says so.
#include <filesystem>

#include "app/measure_text.h"
#include "app/png_writer.h"
#include "app/window/annotated_picture.h"
#include "app/window/measure_curves.h"
#include "app/window/sonavel_window.h"
#include "app/window/speed_meter.h"
#include "app/window/write_file.h"
#include "controls/number_format.h"

namespace sonavel {

// The picture that shows. While listening it is the sound heard, which carries
// its own status line: it is kept as it shows, without the notes.
const Image& TSonavel::ShownPicture() const {
  if (Listening()) return w_.ListenImage;
  return IntensityShown() ? w_.IntensityImage : w_.Image1;
}

void TSonavel::SavePicture() {
  const Image& picture = ShownPicture();
  if ((!s_.FileValid && !Listening()) || picture.Picture().empty()) return;
  const std::string file = Listening() ? listen_->Path() : s_.FileName;
  const std::string name = std::filesystem::path(file).stem().string() + ".png";
  const std::optional<std::string> path =
      platform_.SaveFileDialog(edition_.Desktop.SavePictureTitle, "*.png", name);
  if (!path || path->empty()) return;
  std::vector<uint8_t> png;
  bool written = false;
  if (w_.AnnotateCheckBox.Checked() && !Listening())
    written = WritePng(KeptPicture(), png);
  else
    written = WritePng(picture.Picture(), picture.PictureWidth(), picture.PictureHeight(), png);
  if (!written || !WriteWholeFile(*path, {reinterpret_cast<const char*>(png.data()), png.size()})) {
    std::string message = edition_.Desktop.CannotWritePicture;
    ReplaceAll(message, "{path}", *path);
    throw SonavelError(message);
  }
}

void TSonavel::CopyPicture() {
  const Image& picture = ShownPicture();
  if ((!s_.FileValid && !Listening()) || picture.Picture().empty()) return;
  if (w_.AnnotateCheckBox.Checked() && !Listening()) {
    const OffscreenBitmap kept = KeptPicture();
    platform_.CopyPicture(kept.Pixels(), kept.Width(), kept.Height());
    return;
  }
  platform_.CopyPicture(picture.Picture(), picture.PictureWidth(), picture.PictureHeight());
}

// The picture as it shows, its scales around it, and above it the file, the
// temperature and what was measured.
OffscreenBitmap TSonavel::KeptPicture() const {
  const Image& picture = w_.Image1;
  const int value = w_.SpinEdit1.Value();
  std::string temperature = edition_.Results.TemperatureWord + " " + std::to_string(value);
  if (edition_.TemperatureInFahrenheit)
    temperature += " F (" + FormatFixed(FieldCelsius(value, edition_), 1) + " C)";
  else
    temperature += " C";
  PictureNotes notes;
  notes.file = std::filesystem::path(s_.FileName).filename().string() + "   " + temperature;
  const std::string parts[] = {
      w_.Label1.Caption(), w_.lblSnapped.Caption(),
      measured_ ? MeasurementText(*measured_, edition_.Measure, StoredSpan(s_)) : std::string()};
  for (const std::string& part : parts)
    if (!part.empty()) notes.result += (notes.result.empty() ? "" : "   ") + part;
  return AnnotatedPicture(picture.Picture(), picture.PictureWidth(), picture.PictureHeight(),
                          w_.FrequencyAxis.Ticks(), w_.TimeAxis.Ticks(), notes, glyphs_);
}

}  // namespace sonavel
