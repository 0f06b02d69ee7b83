#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "sim/pty_simulator.h"
#include "sim/sim_link.h"

namespace vu1::sim {

namespace {

// Points `link` at `target`. A symbolic link already there is replaced in one step (a new link
// renamed over it); anything else is left alone and refused.
bool makeLink(const std::string& target, const std::string& link, std::string* error) {
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    *error = link + " exists and is not a symbolic link; not replaced";
    return false;
  }
  const std::string temporary = link + ".vu1-sim-" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
      ::rename(temporary.c_str(), link.c_str()) != 0) {
    *error = "cannot create " + link + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Removes `link` only while it still points at our device, so a newer simulator's link survives.
void removeLink(const std::string& target, const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  if (n > 0 && std::string_view(buffer, static_cast<std::size_t>(n)) == target) {
    ::unlink(link.c_str());
  }
}

}  // namespace

int runOnPseudoTerminal(const SimOptions& options, const std::string& link, SimLogFn log,
                        const std::string& commandHelp,
                        const std::function<void(UnitLine&)>& serve) {
  std::string error;
  auto sim = PtySimulator::start(options, log, &error);
  if (!sim) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  if (!makeLink(sim->devicePath(), link, &error)) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  log("linked " + link + " -> " + sim->devicePath() + "; " + commandHelp);

  serve(*sim);

  removeLink(sim->devicePath(), link);
  sim.reset();
  log("stopped");
  return 0;
}

}  // namespace vu1::sim
