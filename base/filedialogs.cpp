#include "base/filedialogs.h"

#include "base/paths.h"
#include "base/seams.h"
#include "base/shell.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

NewString theLastOpenFolder;

namespace {

FileDialogImpl theDialogImpl = nullptr;

// The texts returned by the dialogs, each until its function runs again.
NewString theFileDialogName;
NewString theMultiSelection;
NewString theMultiSelectionFirstFilter;

char theEmptyName[1] = "";

bool IsFolder(const char* name)
{
    struct stat status;
    return name && *name && stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const char* name)
{
    struct stat status;
    return name && *name && stat(name, &status) == 0;
}

// A text's copy in an array-new buffer (NULs included), for the dialogs'
// storage.
char* NewBuffer(const std::string& text)
{
    char* out = new (std::nothrow) char[text.size() + 1];
    if (out)
        memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The extension that a name typed without one gets from its filter: the
// pattern's text from its last '.', when that is a plain extension.
std::string FilterExtension(const std::string& pattern)
{
    size_t dot = pattern.rfind('.');
    if (dot == std::string::npos)
        return "";
    std::string ext = pattern.substr(dot);
    if (ext.find_first_of("*?") != std::string::npos || ext.size() < 2 || ext[1] == ' ')
        return "";
    return ext;
}

// The multiple-selection layout: one full path, or the folder shared by all
// paths, NUL, the names below it each followed by NUL, and a final NUL.
// Two NULs end the text in either form, so a reader never runs past it.
std::string SelectionText(const std::vector<std::string>& paths)
{
    if (paths.size() == 1)
        return paths[0] + '\0' + '\0';
    std::string folder = paths[0].substr(0, paths[0].rfind('/') + 1);
    for (const std::string& path : paths) {
        while (!folder.empty() && path.compare(0, folder.size(), folder) != 0) {
            size_t cut = folder.size() < 2 ? std::string::npos : folder.rfind('/', folder.size() - 2);
            folder.erase(cut == std::string::npos ? 0 : cut + 1);
        }
    }
    std::string text = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    text += '\0';
    for (const std::string& path : paths)
        text += path.substr(folder.size()) + '\0';
    return text + '\0';
}

char* SelectMulti(NewString& storage, const void* parent, const char* title, int* filterIndex,
                  int preselected, const char* initialFolder, const char* wildcard, int flags,
                  const char* defaultName, const char* defaultExtension)
{
    try {
        std::string filters = wildcard ? FilterList(wildcard) : "";
        FileDialogRequest request;
        request.parent = parent;
        request.title = title;
        request.initialFolder = initialFolder;
        request.defaultName = defaultName;
        request.defaultExtension = defaultExtension;
        request.filters = wildcard ? filters.c_str() : nullptr;
        if (preselected < 1 || preselected > FilterCount(filters))
            preselected = 1;
        request.filterIndex = wildcard ? preselected : 0;
        request.flags = FD_OPEN | (flags & (FD_OVERWRITE_PROMPT | FD_HIDE_READONLY | FD_MULTIPLE));
        FileDialogAnswer answer;
        bool chosen = ShowFileDialog(request, answer);
        if (filterIndex)
            *filterIndex = answer.filterIndex;
        if (!chosen || answer.paths.empty() || answer.paths[0].empty())
            return nullptr;
        storage = NewBuffer(SelectionText(answer.paths));
        return storage.data;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ---- Writing beside the target ------------------------------------------------

struct PendingSave {
    std::string temporary;
    std::string target;
};

// The streams that write into a temporary file, by stream.  Temporary files
// still open when the program ends are removed.
struct PendingSaves {
    std::map<FILE*, PendingSave> streams;
    ~PendingSaves()
    {
        for (auto& entry : streams) {
            fclose(entry.first);
            unlink(entry.second.temporary.c_str());
        }
    }
};

PendingSaves& Pending()
{
    static PendingSaves pending;
    return pending;
}

// The path that a name resolves to through its links when the file at the
// end does not exist yet: saving there creates that file and leaves the
// links as links.  A relative link counts from the folder of the link.
// The name itself when it is no link; a loop of links ends after 40 steps,
// as the system's own resolution does.
std::string DanglingLinkTarget(std::string path)
{
    for (int step = 0; step < 40; ++step) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        const std::string link = LinkTarget(path.c_str());
        if (link.empty())
            break;
        size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;
}

} // namespace

std::string FilterList(const char* wildcard)
{
    std::string list = wildcard;
    if (list.find('|') == std::string::npos)
        return "Files (" + list + ")|" + list;
    while (!list.empty() && list.back() == '|')
        list.pop_back();
    return list;
}

int FilterCount(const std::string& list)
{
    size_t bars = 0;
    for (char c : list)
        bars += c == '|';
    return int((bars + 1) / 2);
}

std::string FilterPattern(const std::string& list, int k)
{
    if (k < 1)
        return "";
    size_t start = 0;
    for (int field = 1; field < 2 * k; ++field) {
        start = list.find('|', start);
        if (start == std::string::npos)
            return "";
        ++start;
    }
    return list.substr(start, list.find('|', start) - start);
}

// A "w" mode writes into a new temporary file in the target's folder (mode
// bits of the target, or of a new file); other modes open the target
// itself.  Where no temporary file can be made (a folder that is not
// writable, a full disk) the save is refused: opening the target with "w"
// would empty it before a single byte of the new contents is safe.
FILE* OpenForSaving(const char* name, const char* mode)
{
    if (!name || !*name || IsFolder(name))
        return nullptr;
    if (!mode || mode[0] != 'w')
        return OpenRegularFile(name, mode ? mode : "wb");
    // A link is followed, so that the file it names is the one replaced.
    std::string target = name;
    struct stat status;
    bool exists = stat(name, &status) == 0;
    try {
        if (exists) {
            // A FIFO or a device node (also at the end of a link) is no
            // file of the user's: the rename would replace the node itself.
            if (!S_ISREG(status.st_mode))
                return nullptr;
            if (access(name, W_OK) != 0)
                return nullptr;  // a write-protected file stays protected
            if (char* real = realpath(name, nullptr)) {
                target = real;
                free(real);
            }
        } else {
            target = DanglingLinkTarget(target);
        }

        size_t slash = target.rfind('/');
        std::string temporary =
            (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) +
            "/.fenk-save-XXXXXX";
        int fd = TemporaryFileFailure() ? -1 : mkstemp(&temporary[0]);
        if (fd < 0)
            return nullptr;
        mode_t bits;
        if (exists) {
            bits = status.st_mode & 07777;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            bits = 0666 & ~mask;
        }
        fchmod(fd, bits);
        FILE* file = fdopen(fd, mode);
        if (!file) {
            close(fd);
            unlink(temporary.c_str());
            return nullptr;
        }
        Pending().streams[file] = {temporary, target};
        return file;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SetFileDialogImpl(FileDialogImpl impl)
{
    theDialogImpl = impl;
}

bool ShowFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer)
{
    answer.filterIndex = request.filterIndex;
    try {
        if (theDialogImpl)
            return theDialogImpl(request, answer);
        return ScriptedFileDialogAnswer(request, answer);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ThisFileClose(FILE* file)
{
    if (!file)
        return false;
    auto found = Pending().streams.find(file);
    if (found == Pending().streams.end())
        return fclose(file) == 0;
    PendingSave save = std::move(found->second);
    Pending().streams.erase(found);
    bool written = fflush(file) == 0 && !ferror(file) && fsync(fileno(file)) == 0;
    written = fclose(file) == 0 && written;
    // What stands at the target now, not what stood there when the save
    // began: a FIFO or a device node made meanwhile would be replaced by
    // the rename (the rule of OpenForSaving, links followed).
    struct stat status;
    if (written && stat(save.target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        written = false;
    if (written && rename(save.temporary.c_str(), save.target.c_str()) == 0)
        return true;
    unlink(save.temporary.c_str());
    return false;
}

void ThisFileDiscard(FILE* file)
{
    if (!file)
        return;
    auto found = Pending().streams.find(file);
    if (found == Pending().streams.end()) {
        fclose(file);
        return;
    }
    std::string temporary = std::move(found->second.temporary);
    Pending().streams.erase(found);
    fclose(file);
    unlink(temporary.c_str());
}

// ---- File selection ------------------------------------------------------------

char* ThisFileDialog(const void* parent, const char* title, int* filterIndex,
                     const char* initialFolder, const char* wildcard, int flags,
                     const char* defaultName)
{
    try {
        std::string filters = FilterList(wildcard ? wildcard : "*.*");
        int preselected = filterIndex ? *filterIndex : 1;
        if (preselected < 1 || preselected > FilterCount(filters))
            preselected = 1;
        FileDialogRequest request;
        request.parent = parent;
        request.title = title;
        request.initialFolder = initialFolder;
        request.defaultName = defaultName;
        request.filters = filters.c_str();
        request.filterIndex = preselected;
        // The overwrite question is asked below, never by the toolkit.
        request.flags = (flags & FD_SAVE ? FD_SAVE : FD_OPEN) | (flags & FD_HIDE_READONLY);
        FileDialogAnswer answer;
        if (!ShowFileDialog(request, answer) || answer.paths.empty() || answer.paths[0].empty())
            return nullptr;
        if (filterIndex)
            *filterIndex = answer.filterIndex;

        std::string name = answer.paths[0];
        NewString ext;
        ext = GetExtension(name.c_str());
        if (!ext.data)
            name += FilterExtension(FilterPattern(filters, answer.filterIndex));

        if ((flags & FD_OVERWRITE_PROMPT) && IsExistingFile(name.c_str())) {
            std::string question = "Replace file\n" + name + "\n?";
            if (ThisMessageBox(nullptr, question.c_str(), title, MSG_YESNO) != ANSWER_YES)
                return nullptr;
        }
        theFileDialogName = NewBuffer(name);
        return theFileDialogName.data;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

char* ThisFileSelectMulti(const void* parent, const char* title, int* filterIndex,
                          const char* initialFolder, const char* wildcard, int flags,
                          const char* defaultName, const char* defaultExtension)
{
    int preselected = filterIndex ? *filterIndex : 1;
    return SelectMulti(theMultiSelection, parent, title, filterIndex, preselected, initialFolder,
                       wildcard, flags, defaultName, defaultExtension);
}

char* ThisFileSelectMulti(const void* parent, const char* title, const char* initialFolder,
                          const char* wildcard, int flags, const char* defaultName,
                          const char* defaultExtension)
{
    return SelectMulti(theMultiSelectionFirstFilter, parent, title, nullptr, 1, initialFolder,
                       wildcard, flags, defaultName, defaultExtension);
}

// ---- Checked open and save ---------------------------------------------------

const char* const kOpenErrorText = "Cannot Open the Specified File: Open Error.";

const char* FileNameProblem(const char* file)
{
    if (!IsAbsolutePath(file) || strlen(file) <= 2)
        return "Wrong Filename: Please Specify an Absolute Path.";
    if (IsDirectoryOrDrive(file))
        return "Directory Specified: Cannot Open a Directory.";
    if (!IsExistingFile(file))
        return "Cannot Open the Specified File: File Does not Exist.";
    return nullptr;
}

const char* FileOpenProblem(const char* file)
{
    if (const char* problem = FileNameProblem(file))
        return problem;
    FILE* stream = OpenRegularFile(file, "rb");
    if (!stream)
        return kOpenErrorText;
    fclose(stream);
    return nullptr;
}

FILE* ThisFileOpen(const void* parent, char** name, int* filterIndex, const char* wildcard,
                   const char* mode, const char* defaultPath)
{
    if (!theLastOpenFolder.data)
        theLastOpenFolder = StrDupReserve(theWorkingFolder.data, 0);
    if (!name)
        return nullptr;
    if (!*name) {
        const char* title = "Please Specify a File to Open";
        char* chosen;
        if (defaultPath && *defaultPath) {
            NewString folder, proposal;
            folder = GetDirectory(defaultPath);
            proposal = RemoveExtension(defaultPath);
            chosen = ThisFileDialog(parent, title, filterIndex, folder.data, wildcard, FD_OPEN,
                                    proposal.data);
        } else {
            chosen = ThisFileDialog(parent, title, filterIndex, theLastOpenFolder.data, wildcard,
                                    FD_OPEN, nullptr);
        }
        if (!chosen) {
            *name = theEmptyName;
            return nullptr;
        }
        *name = chosen;
    }
    const char* file = *name;
    if (const char* problem = FileNameProblem(file)) {
        ThisMessageBox(parent, problem, file, MSG_ERROR);
        return nullptr;
    }
    // A FIFO or a device is refused here like a file that does not open.
    FILE* stream = OpenRegularFile(file, mode ? mode : "rb");
    theLastOpenFolder = GetDirectory(file);
    if (!stream)
        ThisMessageBox(parent, kOpenErrorText, file, MSG_ERROR);
    return stream;
}

namespace {

// The filter that matches a name's extension: the first "(*." of the
// wildcard followed by the extension, counted from 1; one past the last
// when none matches; 1 without a wildcard or an extension.
int FilterOfExtension(const char* wildcard, const char* ext)
{
    if (!wildcard || !ext || !*ext)
        return 1;
    size_t length = strlen(ext);
    int index = 0;
    for (const char* p = strstr(wildcard, "(*."); p; p = strstr(p + 3, "(*.")) {
        ++index;
        if (strncmp(p + 3, ext, length) == 0)
            return index;
    }
    return index + 1;
}

} // namespace

FILE* ThisFileSave(const void* parent, char** name, const char* wildcard, const char* mode)
{
    if (!name)
        return nullptr;
    // Copies first: *name may be a text that the dialog replaces.
    std::string current;
    NewString ext, proposal, folder;
    try {
        current = *name ? *name : "";
        size_t cut = current.find_last_of("\\/]");
        if (cut != std::string::npos)
            folder = NewBuffer(cut == 0 ? std::string("/") : current.substr(0, cut));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ext = GetExtension(current.c_str());
    proposal = RemoveExtension(current.c_str());
    int index = FilterOfExtension(wildcard, ext.data);
    char* chosen = ThisFileDialog(parent, "Please Specify a Filename to Save", &index,
                                  folder.data, wildcard, FD_SAVE, proposal.data);
    if (!chosen)
        return nullptr;
    if (IsFolder(chosen)) {
        ThisMessageBox(parent, "Directory Specified: Cannot Save to a Directory", chosen,
                       MSG_ERROR);
        return nullptr;
    }
    if (Exists(chosen) &&
        ThisMessageBox(parent, "The Specified File Already Exits. Overwrite the Existing File?",
                       chosen, MSG_YESNO) != ANSWER_YES)
        return nullptr;
    FILE* stream = OpenForSaving(chosen, mode);
    if (!stream) {
        ThisMessageBox(parent, "Cannot Write to Specified File: Open Error", chosen, MSG_ERROR);
        return nullptr;
    }
    *name = chosen;
    return stream;
}

FILE* ThisFileOpenWrite(const void* parent, const char* name, const char* mode)
{
    if (!name)
        return nullptr;
    if (IsFolder(name)) {
        ThisMessageBox(parent, FileSaveProblem(name), name, MSG_ERROR);
        return nullptr;
    }
    FILE* stream = OpenForSaving(name, mode);
    if (!stream)
        ThisMessageBox(parent, FileSaveProblem(name), name, MSG_ERROR);
    return stream;
}

const char* FileSaveProblem(const char* name)
{
    if (IsFolder(name))
        return "Directory Specified: Cannot Save to a Directory";
    return "Cannot Write to Specified File: Open Error";
}

// ---- Checks and messages -------------------------------------------------------

bool IsExistingFile(const char* name)
{
    struct stat status;
    return IsAbsolutePath(name) && strlen(name) > 2 && stat(name, &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

bool IsDirectoryOrDrive(const char* name)
{
    return IsAbsolutePath(name) && IsFolder(name);
}

std::string LinkTarget(const char* path)
{
    std::string link(256, '\0');
    for (;;) {
        const ssize_t n = readlink(path, &link[0], link.size());
        if (n <= 0)
            return std::string();
        if (size_t(n) < link.size()) {
            link.resize(size_t(n));
            return link;
        }
        link.resize(link.size() * 2);
    }
}

namespace {

struct FFTErrorText {
    int code;
    bool stops;
    const char* text;
};

const FFTErrorText theFFTErrors[] = {
    {1, true, "Error in Dimension of 2D-Data/Image - not powered by 2."},
    {3, true, "Mask does NOT Fit to 2D Frequency Data."},
    {5, false, "Zero-Frequency is NOT Masked in Back-FFT to 2D Modulo 2Pi Data."},
    {7, false, "Unmasked Frequencies in Symmetrical Quadrants."},
    {9, true, "Mask is NOT Symmetrical to Central Pixel.\nBack-FFT can not Result in Image Data."},
    {11, true, "Mask does NOT Fit to Image."},
    {-12000, true, "Mask does NOT Fit to 2D Modulo 2Pi Data."},
};

const FFTErrorText* FindFFTError(int code)
{
    for (const FFTErrorText& entry : theFFTErrors)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

bool ShowFFTError(const void* parent, int code)
{
    const FFTErrorText* entry = FindFFTError(code);
    if (!entry)
        return false;
    ThisMessageBox(parent, entry->text, "Error: Fast Fourier Transformation", MSG_ERROR);
    return true;
}

bool IsFFTError(int code)
{
    const FFTErrorText* entry = FindFFTError(code);
    return entry && entry->stops;
}
