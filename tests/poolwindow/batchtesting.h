// What the tests of batch commands share: small data files of every kind
// written by the program's own writers, a shown and active pool of them,
// the saving options answered through the dialog script, and a snapshot
// of a folder (names and contents) to compare before and after a run.
#pragma once

#include "harness/guitest.h"

#include "app/app.h"
#include "app/childwindow.h"
#include "app/dialogscript.h"
#include "base/filedialogs.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/tomodata.h"
#include "dialogs/dialogdriving.h"
#include "poolwindow/poolwindow.h"

#include <dirent.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace batchtest {

inline bool WriteWith(const std::string& path, const std::function<bool(FILE*)>& write)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = write(f);
    return fclose(f) == 0 && ok;
}

// Writes the object in the given format bits (FILE_BINARY, FILE_ASCII ...).
inline bool WriteImageFile(const std::string& path, const ByteField& image, int format = FILE_BINARY)
{
    return WriteWith(path, [&](FILE* f) { return image.Write(f, FILE_GREY_IMAGE | format, nullptr, ' '); });
}

inline bool WriteFieldFile(const std::string& path, const DoubleField& field, int format = FILE_BINARY)
{
    return WriteWith(path, [&](FILE* f) { return field.Write(f, field.kind | format, nullptr, ' ', nullptr); });
}

inline bool WriteArrayFile(const std::string& path, const DoubleArray& a, int format = FILE_BINARY)
{
    return WriteWith(path, [&](FILE* f) { return a.Write(f, a.kind | format, nullptr, '\n', nullptr); });
}

// An image whose pixel (x, y) is (base + 3x + 5y) mod 256.
inline ByteField Ramp(int w, int h, int base = 0)
{
    ByteField image(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)((base + 3 * x + 5 * y) & 255);
    return image;
}

// A field whose value at (x, y) is f(x, y), of the given kind.
inline DoubleField FieldOf(int w, int h, const std::function<double(int, int)>& f, int kind = KIND_2D_DATA)
{
    DoubleField field(w, h, true);
    field.kind = kind;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            field.rows[y][x] = f(x, y);
    return field;
}

inline DoubleArray ArrayOf(const std::vector<double>& values, int kind = KIND_PROJECTION)
{
    DoubleArray a(int(values.size()), true);
    a.kind = kind;
    for (size_t i = 0; i < values.size(); ++i)
        a.items[i] = values[i];
    return a;
}

inline bool WriteSetFile(const std::string& path, int projections = 3, int points = 8)
{
    TomoData set;
    for (int i = 0; i < projections; ++i) {
        tomoProjection& p = set.projections.At(i);
        p.angle = 180.0 * i / projections;
        p.name = StrDupReserve(("p" + std::to_string(i)).c_str(), 0);
        p.projection.Create(points, true);
    }
    return WriteWith(path, [&](FILE* f) { return set.Write(f); });
}

// A pool named folder/name.fpl of the given files (names relative to
// folder), each probed as the pool's update does, shown and active.
inline FilePoolWindow* ShownPool(const std::string& folder, const std::vector<std::string>& files,
                                 const std::string& name = "pool.fpl")
{
    tEntry<poolFile> list(int(files.size()) + 1);
    for (size_t i = 0; i < files.size(); ++i) {
        poolFile& e = list.At(int(i));
        e.name = StrDupReserve(files[i].c_str(), 0);
        std::string path = folder + "/" + files[i];
        if (!FilePool::ProbeFile(path.c_str(), &e.type, &e.width, &e.height)) {
            // A file that is gone or refused keeps the kind of its name's
            // use in the test: 2D data in binary.
            if (!e.type)
                e.type = KIND_2D_DATA | FILE_BINARY;
        }
    }
    auto* w = new FilePoolWindow(list, (folder + "/" + name).c_str());
    w->Show(true);
    ActivateFrame(w->frame);
    return w;
}

// The newest pool window other than those given (a result pool), or null.
inline FilePoolWindow* NewestPool()
{
    for (auto it = ChildFrames().rbegin(); it != ChildFrames().rend(); ++it)
        if (auto* pool = dynamic_cast<FilePoolWindow*>((*it)->window))
            return pool;
    return nullptr;
}

// Answers the next "Saving Options For File Pool" with these choices
// (mode 0 overwrite / 1 new; format 0 same .. 4 raw ASCII; name position
// 0 name*.ext / 1 *name.ext; image type 0 pic / 1 img / 2 bmp) and, when
// given, the tag and the ASCII format text.  A raw format's question is
// answered Yes.
inline void ScriptSavingOptions(int mode, int format, int namePos = 0, int imageType = 1,
                                const char* tag = nullptr, const char* ascii = nullptr)
{
    ScriptDialog("Saving Options For File Pool", [=](DialogDriver& d) {
        if (d.IsEnabled("Saving Mode", 0))
            d.SetRadio("Saving Mode", 0, mode);
        d.SetRadio("Saving Format", 0, format);
        d.SetRadio("New Filename", 0, namePos);
        if (d.IsEnabled("Binary Image File Type", 0))
            d.SetRadio("Binary Image File Type", 0, imageType);
        if (tag)
            d.SetText("* in New Filename", 0, tag);
        if (ascii)
            d.SetText("Ascii Format String", 0, ascii);
        if (format == 3 || format == 4)
            ScriptMessageBox(MSG_YESNO, nullptr, nullptr, ANSWER_YES);
        d.PressButton(DIALOG_OK);
    });
}

// Answers the next text prompt with text (null: Cancel), checking the
// default it offers when expected is given.
inline void AnswerPrompt(const char* text, const char* expected = nullptr)
{
    ScriptDialog(nullptr, [text, expected](DialogDriver& d) {
        if (expected) {
            EXPECT_EQ(expected, d.GetText("", 0));
        }
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// The data of a file as the program reads them (the program's box when the
// file does not open; empty when it does not read).
inline ByteField ReadImageFile(const std::string& path)
{
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    ByteField image;
    image.Load(n, nullptr);
    return image;
}

inline DoubleField ReadFieldFile(const std::string& path)
{
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    DoubleField field;
    field.Load(n, nullptr);
    return field;
}

// The values of a 1D file (empty when it does not read).
inline std::vector<double> ArrayValues(const std::string& path, int* kind = nullptr)
{
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    DoubleArray a;
    a.Load(n, nullptr);
    if (kind)
        *kind = a.kind;
    return a.IsEmpty() ? std::vector<double>() : std::vector<double>(a.items, a.items + a.length);
}

inline void ScriptSavingOptionsCancel()
{
    ScriptDialog("Saving Options For File Pool", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
}

inline std::string FileText(const std::string& path)
{
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        fclose(f);
    }
    return text;
}

// Every regular file of a folder (not its subfolders) with its contents.
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "/" + name;
            if (IsExistingFile(path.c_str()))
                files[name] = FileText(path);
        }
        closedir(dir);
    }
    return files;
}

// The files that after has and before had not, or whose contents changed.
inline std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after)
{
    std::vector<std::string> names;
    for (const auto& [name, text] : after) {
        auto it = before.find(name);
        if (it == before.end() || it->second != text)
            names.push_back(name);
    }
    return names;
}

}  // namespace batchtest
