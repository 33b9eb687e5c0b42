#pragma once
// Runs the OS-layer probe program as a child process with a chosen
// environment and collects its standard output and exit code.

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mdos::testing {

struct TProbeRun {
  int exitCode = -1;
  std::string output;
};

// The probe beside this test program, or in the build tree ZELK_BUILD names.
inline std::string ProbePath() {
  if (const char* build = std::getenv("ZELK_BUILD")) return std::string(build) + "/src/mdos/mdos_osprobe";
  char self[4096] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return dir.substr(0, dir.rfind('/') + 1) + "mdos_osprobe";
}

// env holds "NAME=value" entries; nothing of this process's environment is
// passed on except what is listed.
inline TProbeRun RunProbe(const std::vector<std::string>& env, const std::vector<std::string>& args = {}) {
  TProbeRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  std::string path = ProbePath();
  std::vector<std::string> argStore{path};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = env;
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace mdos::testing
