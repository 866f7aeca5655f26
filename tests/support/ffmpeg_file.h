#pragma once

// Recordings of every kind made in the tests with the ffmpeg program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sonavel::test {

// Runs the ffmpeg program with `arguments` (its inputs and the output's
// options) to write `output`, over any file of that name; `output`. A run that
// fails fails the test.
inline std::string FfmpegFile(const std::string& arguments, const std::string& output) {
  const std::string command = "ffmpeg -nostdin -loglevel error -y " + arguments + " " + output;
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not run: " << command;
  return output;
}

}  // namespace sonavel::test
