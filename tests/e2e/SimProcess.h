// quivelta-sim as a child process: started with options, ready once it has printed where its
// devices are, killed or stopped by the test.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class SimProcess {
  public:
    SimProcess() = default;
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the program and waits for its "ready" line; false when it did not come.
    bool Start(const std::vector<std::string>& arguments);
    // The KEY=VALUE lines it printed (QUIVELTA_COM1, QUIVELTA_SYSFS_ROOT, ...).
    const std::map<std::string, std::string>& Environment() const { return m_environment; }
    // Ends it at once, as a crash or a pulled cable would.
    void Kill();
    // Asks it to end and waits.
    void Stop();

  private:
    pid_t m_pid = -1;
    std::map<std::string, std::string> m_environment;
};
