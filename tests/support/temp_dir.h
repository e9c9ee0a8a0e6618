// A temporary directory that removes itself, and small file helpers for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);

// Runs a program (argv[0] is its path) with these environment variables set besides the
// test's own, and captures its standard output and exit status.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};
struct EnvironmentVariable {
    std::string name;
    std::string value;
};
CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::vector<EnvironmentVariable>& environment = {});

}  // namespace vexa::test
