#pragma once

#include <filesystem>
#include <string>

namespace sonavel::test {

// The stock alsa.conf defines pcm.file with FILE and FORMAT arguments over a
// null slave: the samples that reach it land in the file, raw and without
// timing. Without alsa-lib's config files the device does not open and the
// tests that use it fail.
inline std::string RawFileDevice(const std::filesystem::path& out) {
  return "file:FILE='" + out.string() + "',FORMAT=raw";
}

}  // namespace sonavel::test
