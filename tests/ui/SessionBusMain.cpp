// SPDX-License-Identifier: GPL-3.0-or-later
// The main() of the test programs that need a session bus: a message bus of the program's own,
// started before the application connects to any, so that every test process talks only to it
// (and not to the desktop session of whoever runs the tests).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp below, so the daemon starts with the test program's own environment.
extern char** environ;

namespace {

// Owns one dbus-daemon child and the temporary directory it listens in; Start is called once, and
// the destructor stops the child and removes the directory.
class PrivateSessionBus {
public:
    bool Start() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/bs-sni-bus-XXXXXX";
        if (!::mkdtemp(pattern))
            return false;
        dir_ = pattern;
        const std::string config = dir_ + "/bus.conf";
        // A session bus listening in a socket directory inside the temporary directory, with a
        // policy letting any connection send, own any name and eavesdrop, so a test can claim a
        // service name of its own.
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << dir_
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        // The child's standard output becomes the pipe's write end, and the child drops the read
        // end it inherits.
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string configArg = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), configArg.data(),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"),
                        nullptr};
        const int spawned = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            pid_ = -1;
            return false;
        }
        // --print-address=1 makes the daemon write its address on standard output; it is read a
        // byte at a time up to the first newline.
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            address_ += c;
        ::close(fds[0]);
        // No address read means no usable bus.
        return !address_.empty();
    }
    // The child is stopped and waited for, so no daemon or zombie outlives the test run.
    ~PrivateSessionBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string address_;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    PrivateSessionBus bus;
    // Only listing the tests needs no bus, so --gtest_list_tests works even where dbus-daemon is
    // missing.
    if (!::testing::GTEST_FLAG(list_tests)) {
        if (!bus.Start()) {
            std::fprintf(stderr, "no dbus-daemon to run a private session bus\n");
            return 1;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    }
    return RUN_ALL_TESTS();
}
