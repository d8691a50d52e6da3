// The file pool document: a list of data files on disk, each with the file
// kind and size found when it was last probed, and its ".fpl" list file.
//
// Stored names are relative to the folder of the pool's own file name and
// use '/' between folders; the reader also takes '\', the separator of
// lists written by earlier versions.  The pool window owns one document
// and forwards to it; batch runs without a display use it directly.
#pragma once

#include "base/containers.h"
#include "base/strings.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One entry of a pool.
struct poolFile {
    int width = 0;   // image, 2D data: width; 1D data: length; tomographic input: points
    int height = 0;  // image, 2D data: height; 1D data: 0; tomographic input: projections
    int type = 0;    // the full file kind code, format bits included
    NewString name;  // relative to the pool's folder; empty: not in use

    // Copies e, with a new copy of its name, into one program-wide entry and
    // returns that; a caller that moves the name out owns a deep copy.
    // Null when memory runs out (the name cannot be copied).
    static poolFile* StaticCopy(const poolFile& e);

    // An entry is in use when it has a non-empty name: equal names (two
    // empty ones included) make equal entries.
    bool operator==(const poolFile& other) const;
    // By name in unsigned byte order, an empty name after every other.
    bool operator<(const poolFile& other) const;
};

// The kind code of a pool list file, "PO".
enum { POOL_FILE_CODE = 0x1000002 };

// How a list is saved: every entry's absolute path, or its stored name.
enum PoolPathMode { POOL_ABSOLUTE = 0, POOL_RELATIVE = 1 };

class FilePool {
public:
    tEntry<poolFile> entries;
    NewString fileName;      // the full name of the ".fpl" file; its folder is the base
    NewString addFolder;     // folder last used to add files
    NewString outputFolder;  // output folder of batch runs; empty: beside each input
    // Entries probed so far: an update probes each entry once, however it
    // was asked for.
    long probeCount = 0;

    // An empty pool with room for 500 entries (no room when memory runs out).
    FilePool();
    // Takes over the elements of list (left empty), named name.
    FilePool(tEntry<poolFile>& list, const char* name);

    int Count() const { return entries.Count(); }

    // True when path names an existing file by an absolute name, not a
    // folder, of a kind that pools admit: 2D data other than spectra, grey
    // images, 1D data other than plain 1D data, tomographic input.  *type
    // receives the kind code also for a refused file; the sizes (when both
    // pointers are given; 0 where the header does not read) are the
    // entry's width and height.
    static bool ProbeFile(const char* path, int* type, int* width, int* height);
    // Probes entry i (its name resolved against the base folder) into its
    // own type and sizes; false when the file is no longer admitted.
    bool ProbeEntry(int i);
    // Probes every entry again, from the last to the first (probing, when
    // given, is told each absolute path first), and drops those no longer
    // admitted, the others keeping their order.  The number dropped.
    int Update(const std::function<void(const char* path)>& probing);
    // Probes each of paths (absolute names) and puts those admitted, in
    // their order, before entry at (at the end when at is outside the
    // pool), named relative to the base folder; a file already in the pool
    // is added again.  The list grows once for all of them.  The number
    // added; -1, with nothing added, when memory runs out.
    int Add(const std::vector<std::string>& paths, int at);
    // Drops the entries at indices (in any order; repeats and indices
    // outside the pool are ignored) in one pass, the others keeping their
    // order.  The number dropped.
    int Remove(const std::vector<int>& indices);
    // Drops every entry.
    void Clear();

    // The smallest (largest) width and height over the entries as probed
    // (a 1D file's width is its length); 0 for an empty pool.
    void SmallestSize(int* width, int* height) const;
    void LargestSize(int* width, int* height) const;
    // The first entry whose size differs from entry 0's; -1 when all agree.
    int FirstOtherSize() const;
    // The OR of every entry's type; 0 for an empty pool.
    int AllTypes() const;
    // The index of the first entry whose type shares a bit with mask; -1.
    int FindType(int mask) const;

    // The output of entry i of a batch run, by NewFileName and NewFileType
    // of filepool/batch.h with the pool's output folder; *status (when
    // given) receives a BatchNameStatus.
    char* NewFileName(int i, bool saveAsNew, int format, int namePos, int imageType,
                      const char* tag, int newKind, const char* extra, int* status) const;
    int NewFileType(int i, bool saveAsNew, int format, int imageType, int newKind,
                    int* status) const;

    // The absolute path of entry i (new buffer), "" when it has no name;
    // null when memory runs out.
    char* AbsolutePath(int i) const;

    // Reads a ".fpl" list from an open stream at its start; name is the
    // list's full file name.  Null, without a message, for a wrong id, a
    // first line without a mode word, or a list that memory cannot hold.
    static FilePool* Read(FILE* file, const char* name);
    // Read of the named file; null also when it does not open.
    static FilePool* Load(const char* name);

    // Writes the list under name into an open stream: the id, the mode
    // word, then "\n" and one path per entry.  The stored names are left
    // as they are; when the folder changes, the names re-based onto name's
    // folder are put into rebased (one per entry, else rebased is empty).
    // 0 when a write fails or a name holds a line break (it could not be
    // read back as one path), else 2.
    int Write(FILE* file, const char* name, int mode, tEntry<NewString>& rebased) const;
    // After the written file was closed in place: the pool takes name as
    // its file name and the new names from rebased (when it holds any).
    // False, with the pool unchanged, when memory runs out.
    bool Adopt(tEntry<NewString>& rebased, const char* name);
    // Write into a temporary file beside name, then put it in name's place
    // and Adopt.  On failure the old file and the pool stay as they were.
    bool Save(const char* name, int mode);

private:
    char* BaseFolder() const;
    // Closes the gaps of dropped entries and gives their room back, so that
    // no long unused tail is left for Count() to walk past.
    void CloseGaps();
    void ExtremeSize(int* width, int* height, bool largest) const;
};
