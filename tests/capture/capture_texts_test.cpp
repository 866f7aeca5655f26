// The listening messages of both editions: each names the device, and the
// German ones are German, not copies of the English.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/edition.h"

namespace sonavel {
namespace {

std::vector<std::string> All(const CaptureTexts& t) {
  return {t.NoDevice,    t.DeviceBusy, t.CannotOpen, t.CannotCapture,
          t.Disappeared, t.Failed,     t.Overrun};
}

TEST(CaptureTextsTest, EveryMessageNamesTheDeviceInBothEditions) {
  for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
    SCOPED_TRACE(edition->Name);
    for (const std::string& text : All(edition->Capture))
      EXPECT_NE(text.find("{device}"), std::string::npos) << text;
    EXPECT_NE(edition->Capture.Overrun.find("{count}"), std::string::npos);
  }
}

TEST(CaptureTextsTest, TheGermanMessagesAreTheirOwn) {
  const std::vector<std::string> en = All(kEnglishEdition.Capture),
                                 de = All(kGermanEdition.Capture);
  for (size_t i = 0; i < en.size(); ++i) {
    EXPECT_NE(en[i], de[i]);
    EXPECT_NE(de[i].find("Toneingang"), std::string::npos) << de[i];
  }
}

}  // namespace
}  // namespace sonavel
