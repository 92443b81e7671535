// The command line as the desktop entry and a user give it.
#include "shell/command_line.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace shell {
namespace {

struct ArgumentsCase {
  const char* description;
  std::vector<const char*> arguments;  // after the program's name
  std::optional<int> exitCode;
  const char* out;        // a text the standard output holds; "" for none at all
  const char* err;        // a text the standard error holds; "" for none at all
  const char* startSite;  // afterwards
};

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

class CommandLineTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineTest, ReadsTheArguments) {
  const ArgumentsCase& given = GetParam();
  std::vector<const char*> argv{"zelvanowap"};
  argv.insert(argv.end(), given.arguments.begin(), given.arguments.end());
  platform::Settings settings;
  settings.startSite = "start";
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data(), settings, out, err),
            given.exitCode);
  const std::string printed = Contents(out), complained = Contents(err);
  std::fclose(out);
  std::fclose(err);
  if (*given.out == '\0') {
    EXPECT_EQ(printed, "");
  }
  EXPECT_NE(printed.find(given.out), std::string::npos) << printed;
  if (*given.err == '\0') {
    EXPECT_EQ(complained, "");
  }
  EXPECT_NE(complained.find(given.err), std::string::npos) << complained;
  EXPECT_EQ(settings.startSite, given.startSite);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        ArgumentsCase{"None", {}, std::nullopt, "", "", "start"},
        ArgumentsCase{"Help", {"--help"}, 0, "Usage: zelvanowap [WAP-ADDRESS]", "", "start"},
        ArgumentsCase{"Version", {"--version"}, 0, "zelvanowap V5.2\n", "", "start"},
        ArgumentsCase{
            "Address", {"wap.example.com/a?b=1"}, std::nullopt, "", "", "wap.example.com/a?b=1"},
        ArgumentsCase{"AddressWithScheme",
                      {"http://wap.example.com"},
                      std::nullopt,
                      "",
                      "",
                      "http://wap.example.com"},
        ArgumentsCase{"EmptyAddressKeepsTheStartSite", {""}, std::nullopt, "", "", "start"},
        ArgumentsCase{"AddressAfterTheOptionsEnd", {"--", "-odd"}, std::nullopt, "", "", "-odd"},
        ArgumentsCase{
            "UnknownOption", {"--fullscreen"}, 2, "", "unknown option --fullscreen", "start"},
        ArgumentsCase{"ToolkitOption", {"--display=:9"}, 2, "", "Usage:", "start"},
        ArgumentsCase{"TwoAddresses", {"a", "b"}, 2, "", "only one address", "start"}),
    [](const auto& info) { return std::string(info.param.description); });

// The installed program itself ends at once on these, before it opens any window.
struct ProgramCase {
  const char* argument;
  int exitStatus;
  const char* out;
  const char* err;
};

class ProgramArgumentsTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramArgumentsTest, EndsAtOnce) {
  char* argv[] = {const_cast<char*>(ZW_PROGRAM), const_cast<char*>(GetParam().argument), nullptr};
  g_autofree char* out = nullptr;
  g_autofree char* err = nullptr;
  int status = -1;
  // No display: the program must not need one to answer.
  char* envp[] = {const_cast<char*>("DISPLAY="), nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, argv, envp, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                           &status, nullptr));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam().exitStatus);
  EXPECT_NE(std::string(out).find(GetParam().out), std::string::npos) << out;
  EXPECT_NE(std::string(err).find(GetParam().err), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramArgumentsTest,
                         testing::Values(ProgramCase{"--version", 0, "zelvanowap V5.2\n", ""},
                                         ProgramCase{"--help", 0, "Usage: zelvanowap", ""},
                                         ProgramCase{"--geometry", 2, "", "unknown option"}),
                         [](const auto& info) { return std::string(info.param.argument + 2); });

}  // namespace
}  // namespace shell
