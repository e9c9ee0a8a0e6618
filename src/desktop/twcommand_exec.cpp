/*
 * Starts a named program from the twcommand folder beside the running program, after checking that
 * the name holds only letters, digits, dots and underscores. startTwcommandProgram validates the
 * argument and builds the folder with twcommandFolder. It then spawns the program inside that
 * folder with every descriptor from 3 upward closed, and hands the child's pid to a detached
 * thread that waits for it.
 */
#include "desktop/twcommand_exec.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace vexa {

namespace {

// Waits for a started program so that it does not linger as a zombie.
void* reapChild(void* pid) {
    // The pid arrives as an integer cast to a pointer, the reverse of the cast made when the
    // thread is created.
    pid_t child = static_cast<pid_t>(reinterpret_cast<intptr_t>(pid));
    int status = 0;
    // Only a wait interrupted by a signal is retried; any other failure ends the thread.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

}  // namespace

bool execArgumentAllowed(std::string_view argument) {
    if (argument.empty() || argument == "." || argument == "..") return false;
    for (char c : argument) {
        // With '/' excluded, the name cannot reach outside the twcommand folder.
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

std::string twcommandFolder(const std::string& programPath) {
    size_t slash = programPath.rfind('/');
    // A path without a slash, such as vexa, gives ./twcommand; /opt/v/vexa gives /opt/v/twcommand.
    std::string folder = slash == std::string::npos ? std::string(".") : programPath.substr(0, slash);
    return folder + "/twcommand";
}

bool startTwcommandProgram(const std::string& programPath, std::string_view argument) {
    if (!execArgumentAllowed(argument) || programPath.empty()) return false;
    std::string folder = twcommandFolder(programPath);
    std::string program = folder + "/" + std::string(argument);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // If either file action cannot be added, the spawn is skipped and false is returned.
    bool ready = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0 &&
                 posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    pid_t child = 0;
    // argv[0] is the full program path, and no further arguments follow.
    char* const argv[] = {program.data(), nullptr};
    bool started = ready && posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    pthread_t reaper;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // True is returned even if the thread is not created, since the child is already running.
    if (pthread_create(&reaper, &attributes, reapChild, reinterpret_cast<void*>(static_cast<intptr_t>(child))) != 0) {
        // Without a reaper thread the child is left to end on its own.
    }
    pthread_attr_destroy(&attributes);
    return true;
}

}  // namespace vexa
