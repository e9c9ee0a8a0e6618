/*
 * Makes a uniquely named directory under the system temporary path that is removed with its
 * contents on destruction, plus whole-file read and write helpers. runCommand uses a scratch
 * TempDir to catch a child's standard output and error in files, reading them back after the child
 * exits and before the directory goes.
 */
#include "support/temp_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vexa::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated copy; on
    // failure path_ stays empty.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data())) path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing, and an empty path is never
    // removed.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::vector<EnvironmentVariable>& environment) {
    CommandResult result;
    TempDir scratch;
    std::string outPath = scratch.file("out"), errPath = scratch.file("err");
    pid_t child = fork();
    // When fork fails, status stays -1 and both outputs stay empty.
    if (child < 0) return result;
    if (child == 0) {
        FILE* out = std::fopen(outPath.c_str(), "w");
        FILE* err = std::fopen(errPath.c_str(), "w");
        if (out) dup2(fileno(out), 1);
        if (err) dup2(fileno(err), 2);
        for (const EnvironmentVariable& variable : environment) {
            setenv(variable.name.c_str(), variable.value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit runs no destructors, so the child never removes
        // scratch, whose files the parent still reads.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A normal exit gives its code; a signal gives 128 plus its number, so SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto text = [](const std::string& path) {
        std::vector<uint8_t> bytes = readFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    result.out = text(outPath);
    result.err = text(errPath);
    return result;
}

}  // namespace vexa::test
