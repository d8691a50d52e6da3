// A fresh folder under the system's temporary folder, removed with all it
// holds at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fenk-test-XXXXXX";
        if (mkdtemp(&pattern[0]))
            path = pattern;
        EXPECT_FALSE(path.empty()) << "no temporary folder";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes a file of the given content below the folder; its full path.
    std::string File(const std::string& name, const std::string& content = "x") const
    {
        std::string full = path + "/" + name;
        FILE* f = fopen(full.c_str(), "wb");
        EXPECT_NE(nullptr, f) << full;
        if (f) {
            fwrite(content.data(), 1, content.size(), f);
            fclose(f);
        }
        return full;
    }
    std::string Folder(const std::string& name) const
    {
        std::string full = path + "/" + name;
        std::error_code ignored;
        std::filesystem::create_directories(full, ignored);
        return full;
    }
    std::string Read(const std::string& full) const
    {
        std::string out;
        if (FILE* f = fopen(full.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                out.append(buf, n);
            fclose(f);
        }
        return out;
    }

    std::string path;
};
