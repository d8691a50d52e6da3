// The library stack holds in the sources, not only in the link lines: a
// file includes headers of its own library and of the libraries that its
// target links, directly or through others, and a library without the
// toolkit includes no toolkit header.  A file belongs to the target of its
// folder, the program as much as a library, so that the folders show the
// stack.  The links are read from the CMake files, so a new library or a
// new link needs no edit here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = FENK_SOURCE_DIR;

// Folders that hold no library of the program.
bool IsOutsideTheLibraries(const std::string& relative)
{
    for (const char* top : {"tests", "fuzz", "bench", "scripts", "build", ".git", ".ci"})
        if (relative == top || relative.rfind(std::string(top) + "/", 0) == 0 ||
            relative.rfind(std::string(top) + "-", 0) == 0)
            return true;
    return false;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Relative(const fs::path& path)
{
    return fs::relative(path, kRoot).generic_string();
}

struct Stack {
    // folder -> the targets built there (one, where the folders show the stack)
    std::map<std::string, std::vector<std::string>> folderTargets;
    std::map<std::string, std::set<std::string>> links;  // target -> the targets it names
    std::set<std::string> toolkit;  // targets that link the toolkit themselves
};

Stack ReadStack()
{
    Stack stack;
    const std::regex target(R"(add_(?:library|executable)\(\s*(\w+))");
    const std::regex linkLine(R"(target_link_libraries\(\s*(\w+)([^)]*)\))");
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = Relative(it->path());
        if (it->is_directory() && IsOutsideTheLibraries(relative)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().filename() != "CMakeLists.txt" || it->path().parent_path() == kRoot)
            continue;
        const std::string text = ReadAll(it->path());
        const std::string folder = Relative(it->path().parent_path());
        for (std::sregex_iterator m(text.begin(), text.end(), target), end; m != end; ++m)
            stack.folderTargets[folder].push_back((*m)[1]);
        for (std::sregex_iterator m(text.begin(), text.end(), linkLine), end; m != end; ++m) {
            std::istringstream words((*m)[2].str());
            for (std::string word; words >> word;) {
                if (word.find("wxWidgets") != std::string::npos || word.find("GTK") != std::string::npos)
                    stack.toolkit.insert((*m)[1]);
                else
                    stack.links[(*m)[1]].insert(word);
            }
        }
    }
    return stack;
}

// The target of a file: the first one built in the nearest folder above it.
std::string TargetOf(const Stack& stack, const std::string& file)
{
    for (fs::path folder = fs::path(file).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        auto found = stack.folderTargets.find(folder.generic_string());
        if (found != stack.folderTargets.end())
            return found->second.front();
    }
    return {};
}

std::set<std::string> Closure(const Stack& stack, const std::string& target)
{
    std::set<std::string> seen{target};
    std::vector<std::string> open{target};
    while (!open.empty()) {
        const std::string next = open.back();
        open.pop_back();
        auto found = stack.links.find(next);
        if (found == stack.links.end())
            continue;
        for (const std::string& linked : found->second)
            if (seen.insert(linked).second)
                open.push_back(linked);
    }
    return seen;
}

bool UsesToolkit(const Stack& stack, const std::string& target)
{
    for (const std::string& linked : Closure(stack, target))
        if (stack.toolkit.count(linked))
            return true;
    return false;
}

std::vector<std::string> SourceFiles()
{
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = Relative(it->path());
        if (it->is_directory()) {
            if (IsOutsideTheLibraries(relative))
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (extension == ".cpp" || extension == ".h")
            files.push_back(relative);
    }
    return files;
}

}  // namespace

TEST(Layers, TheCMakeFilesNameTheStack)
{
    const Stack stack = ReadStack();
    for (const char* target : {"fenk_base", "fenk_processing", "fenk_data", "fenk_fieldkernels",
                               "fenk_filepool"}) {
        EXPECT_TRUE(Closure(stack, target).count(target)) << target;
        EXPECT_FALSE(UsesToolkit(stack, target)) << target << " must build without a display";
    }
    EXPECT_TRUE(Closure(stack, "fenk_fieldkernels").count("fenk_base"));
    EXPECT_TRUE(Closure(stack, "fenk_filepool").count("fenk_data"));
    EXPECT_EQ(TargetOf(stack, "processing/oned/abel.cpp"), "fenk_processing");
    // The program too has a folder of its own: one folder, one target.
    for (const auto& [folder, targets] : stack.folderTargets)
        EXPECT_EQ(1u, targets.size()) << folder << " builds " << targets.front() << " and "
                                      << targets.back();
}

TEST(Layers, EveryIncludeNamesALibraryThatItsTargetLinks)
{
    const Stack stack = ReadStack();
    const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    const std::regex toolkitHeader(R"(^\s*#\s*include\s*<(wx|gtk|gdk|glib)[/-])");
    std::map<std::string, std::set<std::string>> closures;
    std::map<std::string, bool> toolkitTargets;
    size_t checked = 0;
    for (const std::string& file : SourceFiles()) {
        const std::string target = TargetOf(stack, file);
        if (target.empty())
            continue;
        if (!closures.count(target)) {
            closures[target] = Closure(stack, target);
            toolkitTargets[target] = UsesToolkit(stack, target);
        }
        std::ifstream in(kRoot / file);
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            std::smatch match;
            if (!toolkitTargets[target] && std::regex_search(line, match, toolkitHeader))
                ADD_FAILURE() << file << ":" << lineNumber << ": " << target
                              << " builds without the toolkit but includes " << line;
            if (!std::regex_search(line, match, quoted))
                continue;
            const std::string header = match[1];
            if (fs::exists(kRoot / fs::path(file).parent_path() / header) &&
                !fs::exists(kRoot / header))
                continue;  // beside the file: its own library
            if (!fs::exists(kRoot / header))
                continue;  // a system or generated header
            ++checked;
            const std::string owner = TargetOf(stack, header);
            if (!owner.empty() && !closures[target].count(owner))
                ADD_FAILURE() << file << ":" << lineNumber << ": includes " << header << " of "
                              << owner << ", which " << target << " does not link";
        }
    }
    EXPECT_GT(checked, 0u) << "no include line was read under " << kRoot;
}
