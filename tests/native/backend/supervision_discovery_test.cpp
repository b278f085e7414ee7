/*
 * Tests for finding and starting the back-end launcher. discover_launcher looks first along the
 * search path for a `wrenhaven` file, then in the profile's .wrenhaven/bin for .bat, .ps1 and the
 * archive, in that order. If none is found it falls back to a relative archive name, and it logs
 * which one it chose. launch_command turns a launcher into a program and argument vector, and the
 * JarLaunch case starts a fake java to see the arguments it receives.
 */
#include <gtest/gtest.h>

#include "backend/launcher.hpp"
#include "supervision_support.hpp"

namespace wh {
namespace {
using test::read_file;
using test::TempDir;
using test::write_file;
using test::write_script;
using Messages = std::vector<std::string>;

TEST(Discovery, FirstHitInOrderWithItsLogLine) {
  struct Case {
    const char* what;
    std::vector<std::string> on_path;  // folders of the search path that hold `wrenhaven`
    std::vector<std::string> in_bin;   // files in the profile's .wrenhaven/bin
    bool profile;
    LauncherKind kind;
    std::string path;  // relative to the temporary folder, or as is for the fallback
    std::string message;
  };
  const Case cases[] = {
      {"search path first, first entry",
       {"p1", "p2"},
       {"wrenhaven.bat"},
       true,
       LauncherKind::Script,
       "p1/wrenhaven",
       "Found wrenhaven command: "},
      {".bat before .ps1",
       {},
       {"wrenhaven.ps1", "wrenhaven.bat"},
       true,
       LauncherKind::Script,
       "home/.wrenhaven/bin/wrenhaven.bat",
       "Found wrenhaven.bat: "},
      {".ps1 before the archive",
       {},
       {"wrenhaven-cli.jar", "wrenhaven.ps1"},
       true,
       LauncherKind::Script,
       "home/.wrenhaven/bin/wrenhaven.ps1",
       "Found wrenhaven.ps1: "},
      {"archive in bin",
       {},
       {"wrenhaven-cli.jar"},
       true,
       LauncherKind::Jar,
       "home/.wrenhaven/bin/wrenhaven-cli.jar",
       "Found JAR: "},
      {"nothing found", {}, {}, true, LauncherKind::Jar, "", ""},
      {"no profile: bin not searched", {}, {"wrenhaven.bat"}, false, LauncherKind::Jar, "", ""},
  };
  for (const auto& c : cases) {
    TempDir temp;
    test::LogCapture log(temp / "desktop.log");
    // The first search entry is a folder that is never created, so a missing entry is skipped
    // rather than ending the search.
    std::string search_path = (temp / "empty").string();
    for (const auto& folder : c.on_path) {
      write_script(temp / folder / "wrenhaven", "#!/bin/sh\n");
      search_path += ":" + (temp / folder).string();
    }
    // Files in bin only matter when a profile is given; the no-profile case shows they are then
    // never looked at.
    for (const auto& file : c.in_bin) write_file(temp / "home" / ".wrenhaven" / "bin" / file, "");
    const auto profile =
        c.profile ? std::optional<std::string>((temp / "home").string()) : std::nullopt;

    const auto found = discover_launcher(search_path, profile);
    EXPECT_EQ(found.kind, c.kind) << c.what;
    // The fallback is the bare archive name with the Jar kind and its own fixed log line.
    if (c.path.empty()) {
      EXPECT_EQ(found.path, "wrenhaven-cli.jar") << c.what;
      EXPECT_EQ(log.messages(), Messages{"[wrenhaven] No wrenhaven command or JAR found"});
    } else {
      EXPECT_EQ(found.path, temp / c.path) << c.what;
      EXPECT_EQ(log.messages(), Messages{"[wrenhaven] " + c.message + (temp / c.path).string()})
          << c.what;
    }
  }
}

TEST(LaunchCommand, ArgumentVectorsForPort4808) {
  TempDir temp;
  for (const char* tool : {"pwsh", "powershell", "java"}) {
    write_script(temp / tool / tool, "#!/bin/sh\n");
  }
  // Both PowerShell folders are on the path, and pwsh is chosen first; powershell is used only
  // when it is the one present.
  const auto both = (temp / "pwsh").string() + ":" + (temp / "powershell").string();
  const auto java = (temp / "java").string();
  const std::vector<std::string> ps1_args = {"-ExecutionPolicy",     "Bypass", "-File",
                                             "/opt/x/wrenhaven.ps1", "serve",  "4808"};
  struct Case {
    BackendLauncher launcher;
    std::string search_path;
    std::filesystem::path program;
    std::vector<std::string> args;
  };
  // A .ps1 runs through PowerShell with the execution policy bypassed. Any other script, and a
  // .ps1 when no PowerShell is found, is run itself with just serve and the port. An archive needs
  // java, with UTF-8 set for the file and the three streams.
  const Case cases[] = {
      {{LauncherKind::Script, "/opt/x/wrenhaven.ps1"}, both, temp / "pwsh" / "pwsh", ps1_args},
      {{LauncherKind::Script, "/opt/x/wrenhaven.ps1"},
       (temp / "powershell").string(),
       temp / "powershell" / "powershell",
       ps1_args},
      // Without a PowerShell the script must carry its own interpreter line.
      {{LauncherKind::Script, "/opt/x/wrenhaven.ps1"},
       java,
       "/opt/x/wrenhaven.ps1",
       {"serve", "4808"}},
      {{LauncherKind::Script, "/opt/x/wrenhaven"}, both, "/opt/x/wrenhaven", {"serve", "4808"}},
      {{LauncherKind::Script, "/opt/x/wrenhaven.bat"},
       both,
       "/opt/x/wrenhaven.bat",
       {"serve", "4808"}},
      {{LauncherKind::Jar, "/opt/x/wrenhaven-cli.jar"},
       java,
       temp / "java" / "java",
       {"-Dfile.encoding=UTF-8", "-Dstdout.encoding=UTF-8", "-Dstderr.encoding=UTF-8",
        "-Dstdin.encoding=UTF-8", "-jar", "/opt/x/wrenhaven-cli.jar", "serve", "4808"}},
  };
  for (const auto& c : cases) {
    auto command = launch_command(c.launcher, "4808", c.search_path);
    ASSERT_TRUE(command) << c.launcher.path;
    EXPECT_EQ(command->program, c.program) << c.launcher.path;
    EXPECT_EQ(command->args, c.args) << c.launcher.path;
  }
  // An archive with no java on the search path gives the OS not-found error.
  EXPECT_EQ(launch_command({LauncherKind::Jar, "/opt/x/wrenhaven-cli.jar"}, "4808", both),
            std::unexpected(std::string("No such file or directory (os error 2)")));
}

// Changes this process's folder for the length of a test.
class InFolder {
 public:
  // Stores the current folder before changing it, and the destructor restores it; the working
  // folder belongs to the whole process, so every thread sees the change while the object lives.
  explicit InFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

class JarLaunch : public test::SupervisionTest {};

TEST_F(JarLaunch, JavaGetsTheArchiveByFullPath) {
  // A java that prints what it was given.
  write_script(temp_ / "path" / "java", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n");
  std::filesystem::create_directories(temp_ / "shell-folder");
  struct Case {
    bool in_bin;  // else the relative archive in the shell's own folder
    std::filesystem::path jar;
  };
  const Case cases[] = {
      {true, bin() / "wrenhaven-cli.jar"},
      // Found against the shell's folder, so java (started in the profile folder) must get
      // the full path.
      {false, temp_ / "shell-folder" / "wrenhaven-cli.jar"},
  };
  for (const auto& c : cases) {
    // Clearing the profile's folder leaves the second case no archive in bin, so it falls back to
    // the relative name in the working folder.
    std::filesystem::remove_all(temp_ / "home" / ".wrenhaven");
    write_file(c.jar, "");
    // Discovery resolves the relative archive against this folder.
    InFolder here(temp_ / "shell-folder");
    const auto before = log_.messages().size();
    const auto port = std::to_string(test::free_port());
    auto pid = start_backend_in(env_, "", static_cast<std::uint16_t>(std::stoi(port)));
    ASSERT_TRUE(pid) << pid.error();
    // The echoing java exits at once, so waiting for the status to read false also waits for its
    // output to land in server.log.
    ASSERT_TRUE(test::wait_until([] { return backend_status() == false; }));
    EXPECT_EQ(read_file(server_log()),
              "-Dfile.encoding=UTF-8\n-Dstdout.encoding=UTF-8\n-Dstderr.encoding=UTF-8\n"
              "-Dstdin.encoding=UTF-8\n-jar\n" +
                  c.jar.string() + "\nserve\n" + port + "\n");
    const auto messages = log_.messages();
    // Each start writes three log lines; the second names java, the archive by full path, serve
    // and the port.
    ASSERT_EQ(messages.size(), before + 3) << c.jar;
    EXPECT_EQ(messages[before + 1],
              "[wrenhaven] Starting: java -jar " + c.jar.string() + " serve " + port);
    std::filesystem::remove(c.jar);
  }
}

}  // namespace
}  // namespace wh
