#pragma once

#include <string>

#include "controls/edition.h"

namespace sonavel {

// The messages of a load that say which file it was: the pattern of the
// edition's LoadTexts with {file} the file's name (its last part) and
// {reason} the reason.
std::string NamedLoadText(const std::string& pattern, const std::string& path,
                          const std::string& reason);

// Why the open test failed, from OpenRegularFile's error, in the edition's
// words where it has them, else in the system's.
std::string OpenProblemText(const LoadTexts& texts, int error);
// The same for the file at `path`, tried once more.
std::string OpenProblemOf(const LoadTexts& texts, const std::string& path);

// A decoder's message as the error box shows it: with the file named in
// front, unless the message names it already.
std::string NamedDecoderMessage(const LoadTexts& texts, const std::string& path,
                                const std::string& message);

}  // namespace sonavel
