// Counts the opens of the files of a folder as the kernel reports them
// (inotify), so that a test sees how often a routine opens a file without
// tracing its system calls.  The kernel merges identical events that follow
// each other unread: the reads and closes are watched too, so that the
// opens of a file are told apart by what happens between them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder)
    {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0 && inotify_add_watch(fd, folder.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE) < 0) {
            close(fd);
            fd = -1;
        }
        EXPECT_GE(fd, 0) << "no watch on " << folder;
    }
    ~OpenWatch()
    {
        if (fd >= 0)
            close(fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The opens of each file of the folder, by name, since the last call.
    std::map<std::string, int> Opens()
    {
        std::map<std::string, int> opens;
        alignas(inotify_event) char events[4096];
        ssize_t n;
        while (fd >= 0 && (n = read(fd, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                if (e->len && (e->mask & IN_OPEN))
                    ++opens[e->name];
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return opens;
    }

private:
    int fd = -1;
};
