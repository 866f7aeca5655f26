// The window's handlers that keep the picture: as a PNG file, on the clipboard.
#include <filesystem>
#include <fstream>

#include "app/png_writer.h"
#include "app/window/sonavel_window.h"
#include "controls/number_format.h"

namespace sonavel {
namespace {

// Writes the whole file; false when any of it could not be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace

void TSonavel::SavePicture() {
  const Image& picture = IntensityShown() ? w_.IntensityImage : w_.Image1;
  if (!s_.FileValid || picture.Picture().empty()) return;
  const std::string name = std::filesystem::path(s_.FileName).stem().string() + ".png";
  const std::optional<std::string> path =
      platform_.SaveFileDialog(edition_.Desktop.SavePictureTitle, "*.png", name);
  if (!path || path->empty()) return;
  std::vector<uint8_t> png;
  if (!WritePng(picture.Picture(), picture.PictureWidth(), picture.PictureHeight(), png) ||
      !WriteFile(*path, png)) {
    std::string message = edition_.Desktop.CannotWritePicture;
    ReplaceAll(message, "{path}", *path);
    throw SonavelError(message);
  }
}

void TSonavel::CopyPicture() {
  const Image& picture = IntensityShown() ? w_.IntensityImage : w_.Image1;
  if (!s_.FileValid || picture.Picture().empty()) return;
  platform_.CopyPicture(picture.Picture(), picture.PictureWidth(), picture.PictureHeight());
}

}  // namespace sonavel
