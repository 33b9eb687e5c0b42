#include "mdos-tmp/Session.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/Machine.h"
#include "machine/dos/Dos.h"
#include "machine/system/Security.h"
#include "mdos-tmp/CommandProcessor.h"
#include "mdos-tmp/Lifecycle.h"
#include "mdos-tmp/MachineHost.h"

extern char** environ;

namespace tmp {

namespace {

// Quotes a parameter that holds blanks, so that the batch sees one word.
std::string Param(const std::string& a) {
  return a.find_first_of(" \t") == std::string::npos ? a : "\"" + a + "\"";
}

}  // namespace

int RunConsoleSession(std::uint8_t claimed, const std::vector<std::string>& rest,
                      const std::vector<std::pair<std::string, std::string>>& extraEnv) {
  const char* hostPath = std::getenv("PATH");
  TMachineHost host(hostPath ? hostPath : "/usr/local/bin:/usr/bin:/bin");
  TCommandProcessor processor(host);
  // The DOS environment starts as this process's one; PATH is the DOS PATH.
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq || eq == *e) continue;
    std::string name(*e, static_cast<std::size_t>(eq - *e));
    if (name == "PATH") continue;
    if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      host.KeepHostVariable(*e);
      continue;
    }
    processor.Env().Set(name == "MDOS_PATH" ? std::string("PATH") : name, eq + 1);
  }
  processor.Env().Set("CONSOLE", std::to_string(claimed));
  for (const auto& [name, value] : extraEnv) processor.Env().Set(name, value);
  // A machine that limits its users' programs names the directories they
  // may come from.
  const machine::TConfig& cfg = machine::Machine().Config();
  machine::TIdentity me;
  if (!cfg.limits.programDirs.empty() && cfg.Limited(machine::OwnIdentity(me) ? me.group : 255))
    processor.LimitPrograms(cfg.limits.programDirs);
  host.InstallBreakHandler();
  WatchConsoleEnd();
  if (rest.empty()) {
    host.Write("mdos command processor on console " + std::to_string(claimed) + " of station " +
               std::to_string(cfg.StationOfConsole(claimed)) + ", machine " + cfg.machineName +
               " (EXIT ends it)\r\n\r\n");
    return processor.Interactive();
  }
  // A host path names the batch file by where it lies on the machine.
  std::string batch = rest[0];
  if (batch.find('/') != std::string::npos) {
    char real[4096];
    std::string dos;
    if (!realpath(batch.c_str(), real) || !machine::Dos_DosPathOfHost(real, dos)) {
      std::fprintf(stderr, "mdos: %s lies on no drive of this machine\n", batch.c_str());
      return 1;
    }
    batch = dos;
  }
  std::string params;
  for (std::size_t i = 1; i < rest.size(); ++i) params += (i > 1 ? " " : "") + Param(rest[i]);
  if (!processor.RunBatch(batch, params)) return 1;
  return processor.ExitRequested() ? processor.ExitCode() : processor.ErrorLevel();
}

}  // namespace tmp
