// The options of sonavel-flyby for its harder recordings: each value reaches
// its field, each wrong one is refused with the option's name.
#include "tools/flyby_args.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"

namespace sonavel::flyby {
namespace {

// Checks how a command line becomes simulator options, without touching a file. Most tests are
// tables: a row holds the options as one line, the splitter below cuts it at whitespace as a shell
// would do for unquoted words, and ParseFlybyArgs turns the words into a request or throws
// cli::UsageError. One table proves that values arrive, another that bad ones are refused, and the
// rest cover defaults, the order of precedence between help, version and errors, and the usage
// text. The tests share no state, so rows and tests can be added in any order.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(FlybyArgsTest, EachHarderCaseReachesItsField) {
  struct Case {
    std::string args;
    // The lambdas have different types, so std::function gives the rows one. It returns a single
    // yes or no, which is why a failure can print the row's words but not the field that differed.
    std::function<bool(const FlybyOptions&)> holds;
  };
  // Some rows carry a second option only to make the first acceptable. A drift of 0.5 per second
  // scales the pitch by 1 + 0.5 s, with s counted from the pass: in a clip of 1 s passed at its
  // middle it starts near 1 - 0.25 = 0.75, while 4 s before the pass of the default clip it would
  // be 1 - 2 = -1.
  const Case cases[] = {
      {"--drift -0.02", [](const FlybyOptions& o) { return o.drift_per_s == -0.02; }},
      {"--drift 0.5 --length 1", [](const FlybyOptions& o) { return o.drift_per_s == 0.5; }},
      {"--reflection 0.7 --mic-height 1 --source-height 20",
       [](const FlybyOptions& o) {
         // The heights differ by 19 m, within the default distance of 20 m. The next row sits on
         // the limit: 20 - 0 = 20 m, straight overhead.
         return o.reflection == 0.7 && o.mic_height_m == 1 && o.source_height_m == 20;
       }},
      {"--reflection -1 --mic-height 0 --source-height 20",
       [](const FlybyOptions& o) { return o.reflection == -1 && o.mic_height_m == 0; }},
      // Without a ground the heights may be anything in range.
      {"--distance 5 --source-height 1000",
       [](const FlybyOptions& o) { return o.source_height_m == 1000 && o.reflection == 0; }},
      {"--absorption 5", [](const FlybyOptions& o) { return o.absorption_db_per_km_khz == 5; }},
      {"--tone 50:0.3 --tone 1130:2 --tone 50:0",
       [](const FlybyOptions& o) {
         // Repeated tones are appended in the order given, and the second 50 Hz neither replaces
         // the first nor is merged with it. The size is tested first so that the indexing stays in
         // range.
         return o.background_tones.size() == 3 && o.background_tones[0].hz == 50 &&
                o.background_tones[0].level == 0.3 && o.background_tones[1].hz == 1130 &&
                o.background_tones[1].level == 2 && o.background_tones[2].level == 0;
       }},
      {"--rate 8000 --tone 3999.5:100",
       [](const FlybyOptions& o) { return o.background_tones.at(0).hz == 3999.5; }},
      {"--second-source 1500:0.4",
       [](const FlybyOptions& o) {
         return o.second_source_hz == 1500 && o.second_source_level == 0.4;
       }},
      {"--second-pass 6.5", [](const FlybyOptions& o) { return o.second_pass_time_s == 6.5; }},
      {"--second-pass 0 --pass 8",
       [](const FlybyOptions& o) { return o.second_pass_time_s == 0 && o.pass_time_s == 8; }},
      {"--speedup -0.05", [](const FlybyOptions& o) { return o.speedup_per_s == -0.05; }},
      {"--blip 3.5:0.1:0.4",
       [](const FlybyOptions& o) {
         // Three different numbers, so that two parts read in the wrong order would show.
         return o.blip.time_s == 3.5 && o.blip.depth == 0.1 && o.blip.width_s == 0.4;
       }},
      {"--wander 2:0.5",
       [](const FlybyOptions& o) { return o.wander_fraction == 0.02 && o.wander_seconds == 0.5; }},
      {"--accel -0.3", [](const FlybyOptions& o) { return o.accel == -0.3; }},
      {"--curve -80", [](const FlybyOptions& o) { return o.curve_radius_m == -80; }},
      {"--wind -12", [](const FlybyOptions& o) { return o.wind_ms == -12; }},
      {"--rotors 4:0.05",
       [](const FlybyOptions& o) { return o.rotors == 4 && o.rotor_spread == 0.05; }},
  };
  for (const Case& c : cases) {
    // The leading space keeps -o from fusing with the row's last value.
    const FlybyRequest request = ParseFlybyArgs(Words(c.args + " -o pass.wav"));
    EXPECT_FALSE(request.help) << c.args;
    EXPECT_EQ(request.output, "pass.wav") << c.args;
    EXPECT_TRUE(c.holds(request.options)) << c.args;
  }
}

TEST(FlybyArgsTest, LeavesTheHarderCasesOffUnlessAsked) {
  const FlybyOptions o = ParseFlybyArgs({"-o", "pass.wav"}).options;
  const FlybyOptions plain;
  EXPECT_EQ(o.drift_per_s, 0);
  EXPECT_EQ(o.reflection, 0);
  EXPECT_EQ(o.absorption_db_per_km_khz, 0);
  EXPECT_TRUE(o.background_tones.empty());
  EXPECT_EQ(o.second_source_hz, 0);
  // Off is a negative time here, since 0 is a real moment at which a second pass may be asked for.
  EXPECT_LT(o.second_pass_time_s, 0);
  EXPECT_FALSE(o.source || o.background_sound);
  EXPECT_EQ(o.speedup_per_s, 0);
  EXPECT_EQ(o.blip.width_s, 0);
  EXPECT_EQ(o.wander_fraction, 0);
  EXPECT_EQ(o.accel, 0);
  // Zero means a straight path, not an arc of no radius; the sign of other values picks the side
  // it bends to.
  EXPECT_EQ(o.curve_radius_m, 0);
  EXPECT_EQ(o.wind_ms, 0);
  EXPECT_EQ(o.rotors, 1);
  // Comparing the finished recordings also covers fields not listed above. It works because equal
  // options, seed included, give equal noise.
  EXPECT_TRUE(FlybyWav(o) == FlybyWav(plain));
}

TEST(FlybyArgsTest, RefusesWrongValuesNamingTheOption) {
  struct Case {
    // The option is the one the message must name, which need not come first in the row: too great
    // a speed reached by accelerating is blamed on --accel, not on --speed.
    std::string args, option;
  };
  const Case cases[] = {
      {"--drift 0.6", "--drift"},
      {"--drift nan", "--drift"},
      {"--drift -0.5 --length 30", "--drift"},  // at 4 s before the pass the engine stops
      {"--drift 0.3 --pass 0 --length 5 --second-pass 5", "--drift"},  // before the second
      {"--reflection 1.5", "--reflection"},
      {"--reflection -1.01", "--reflection"},
      {"--reflection 0.7 --distance 5", "--source-height"},  // 10 m and 1.5 m: 8.5 m apart
      {"--mic-height -1", "--mic-height"},
      {"--source-height 1001", "--source-height"},
      {"--absorption -1", "--absorption"},
      {"--absorption 1e4", "--absorption"},
      {"--tone 50", "--tone"},
      {"--tone 50:", "--tone"},
      {"--tone :0.3", "--tone"},
      {"--tone 0:1", "--tone"},
      {"--tone -50:1", "--tone"},
      {"--tone 50:101", "--tone"},
      {"--tone 50:-0.1", "--tone"},
      {"--tone 50:0.3:1", "--tone"},
      {"--tone 11025:1", "--tone"},  // half the default rate
      {"--tone 50:0.3 --tone 20000:1", "--tone"},
      {"--second-source 1500", "--second-source"},
      {"--second-source 1500:0.4 --second-source 900:1", "--second-source"},
      {"--second-source 12000:0.5", "--second-source"},
      {"--second-source 0:0.5", "--second-source"},
      {"--second-pass 9", "--second-pass"},  // after the end of the default 8 s
      {"--second-pass -1", "--second-pass"},
      {"--speedup 0.6", "--speedup"},
      {"--blip 4:0.1", "--blip"},
      {"--blip 4:-1:0.5", "--blip"},
      {"--blip 4:0.1:0", "--blip"},
      {"--wander 2", "--wander"},
      {"--wander 25:1", "--wander"},
      {"--wander 2:0", "--wander"},
      {"--accel 1", "--accel"},
      {"--speed 1000 --accel 0.3", "--accel"},  // 364 m/s: faster than sound
      {"--speed 1150 --wind -40", "--wind"},    // 319 m/s against sound at 300 m/s
      {"--curve -20", "--curve"},               // round the microphone, through it
      {"--rotors 4", "--rotors"},
      {"--rotors 2.5:0.1", "--rotors"},
      {"--rotors 9:0.1", "--rotors"},
      {"--source-start 2", "--source-start"},  // without --source
      {"--snr 10", "--snr"},                   // without --background
  };
  for (const Case& c : cases) {
    try {
      ParseFlybyArgs(Words(c.args + " -o pass.wav"));
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << c.args << " was taken";
    } catch (const cli::UsageError& e) {
      // Only the name is looked for, which leaves the wording of the message free. An exception of
      // another type is not caught here and ends the test as failed.
      EXPECT_NE(std::string(e.what()).find(c.option), std::string::npos)
          << c.args << ": " << e.what();
    }
  }
}

TEST(FlybyArgsTest, VersionNeedsNoOutputAndHelpWinsOverIt) {
  struct Case {
    std::vector<std::string> args;
    bool help, version;
  };
  const Case cases[] = {
      {{"--version"}, false, true},
      {{"--rate", "48000", "--version"}, false, true},
      {{"--version", "-h"}, true, false},
      {{"-o", "pass.wav"}, false, false},
  };
  for (const Case& c : cases) {
    const FlybyRequest request = ParseFlybyArgs(c.args);
    // The label takes the first word, so a row needs at least one.
    EXPECT_EQ(request.help, c.help) << c.args.front();
    EXPECT_EQ(request.version, c.version) << c.args.front();
  }
  // Asking for the version does not excuse a bad value before it, unlike asking for help in the
  // next test.
  EXPECT_THROW(ParseFlybyArgs({"--rate", "1", "--version"}), cli::UsageError);
}

TEST(FlybyArgsTest, TheHelpNamesEveryOption) {
  // The tone lacks its level and there is no output, yet help still wins, even when it comes last.
  EXPECT_TRUE(ParseFlybyArgs({"--tone", "x", "--help"}).help);
  // Entries with HZ:LEVEL also pin the form of the value shown to the user. The list is kept by
  // hand, so a new option is looked for only once it is added here.
  for (const char* option : {"--drift", "--reflection", "--mic-height", "--source-height",
                             "--absorption", "--tone HZ:LEVEL", "--second-source HZ:LEVEL",
                             "--second-pass", "--speed", "--output", "--version"})
    EXPECT_NE(std::string(kFlybyUsage).find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace sonavel::flyby
