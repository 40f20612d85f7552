// The simulated program's command line: its own two options, read once the QApplication has
// taken Qt's out of it.
#include "app/SimArguments.h"
#include "app/QtOptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace wq::app {
namespace {

using std::nullopt;
using Path = std::optional<std::filesystem::path>;

// The command line as QCoreApplication::arguments() gives it: the program first.
std::vector<std::string> Line(std::initializer_list<const char*> arguments) {
  std::vector<std::string> line{"WiiQuibo_MK-sim"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

struct AcceptedCase {
  const char* name;
  std::vector<std::string> arguments;
  Path replay;
  Path log;
};

TEST(SimArguments, TheProgramsOwnOptionsAreRead) {
  const AcceptedCase cases[] = {
      {"none", Line({}), nullopt, nullopt},
      {"replay and log", Line({"--log", "out.log", "--replay", "demo.replay"}), "demo.replay", "out.log"},
      {"one dash, as Qt's", Line({"-replay", "demo.replay"}), "demo.replay", nullopt},
      {"value after =", Line({"--log=out.log"}), nullopt, "out.log"},
      {"a value like an option", Line({"--replay", "--log"}), "--log", nullopt},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<SimArguments> parsed = ParseSimArguments(c.arguments, error);
    if (!parsed) {
      ADD_FAILURE() << "refused: " << error;
      continue;
    }
    EXPECT_EQ(parsed->replay, c.replay);
    EXPECT_EQ(parsed->log, c.log);
    EXPECT_EQ(error, "");
  }
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string error;
};

TEST(SimArguments, AnythingElseIsRefusedNamingWhat) {
  const RefusedCase cases[] = {
      {"replay twice", Line({"--replay", "a", "--replay", "b"}), "--replay given twice"},
      {"log twice", Line({"--log", "a", "-log", "b"}), "--log given twice"},
      {"replay without its file", Line({"--log", "l", "--replay"}), "--replay needs a file"},
      {"log with an empty file", Line({"--log="}), "--log needs a file"},
      {"an option Qt left", Line({"--log", "l", "-display"}), "unknown argument: -display"},
      {"a value without its option", Line({":1"}), "unknown argument: :1"},
      {"a word after the options", Line({"--log", "out.log", "demo"}), "unknown argument: demo"},
      {"an option of another program", Line({"--verbose"}), "unknown argument: --verbose"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(ParseSimArguments(c.arguments, error), nullopt);
    EXPECT_EQ(error, c.error);
  }
}

// Qt's options with their values, even a value that looks like one of the program's, are
// Qt's; the program reads what is left.
TEST(SimArguments, QtsOwnOptionsAreLeftToQt) {
  std::vector<std::string> words{"WiiQuibo_MK-sim", "-platform",  "offscreen",   "-reverse",     "--replay",
                                 "demo.replay",     "-style",     "Fusion",      "-qwindowtitle", "--log",
                                 "-qwindowgeometry", "435x641+0+0", "--style", "Windows", "-widgetcount",
                                 "--log",           "out.log"};
  QStringList line;
  for (const std::string& word : words) {
    line << QString::fromStdString(word);
  }
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());
  const QApplication application(argc, argv.data());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft) << "Qt read -reverse";

  // Read before the application object, the command line loses what Qt takes from it.
  EXPECT_EQ(WithoutQtsOptions(line), QCoreApplication::arguments());

  std::string error;
  const std::optional<SimArguments> parsed = ParseSimArguments(Utf8Words(QCoreApplication::arguments()), error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->replay, Path("demo.replay"));
  EXPECT_EQ(parsed->log, Path("out.log"));
}

TEST(SimArguments, HelpAndVersionAreAskedFor) {
  std::string error;
  EXPECT_TRUE(ParseSimArguments(Line({"--help"}), error).value_or(SimArguments{}).help);
  EXPECT_TRUE(ParseSimArguments(Line({"-version"}), error).value_or(SimArguments{}).version);
  const std::optional<SimArguments> neither = ParseSimArguments(Line({"--log", "out.log"}), error);
  ASSERT_TRUE(neither) << error;
  EXPECT_FALSE(neither->help || neither->version);
}

}  // namespace
}  // namespace wq::app
