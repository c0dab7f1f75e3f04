#pragma once
// The operating system's services the program needs, behind one small interface.
// Every OS header and OS-specific call lives in OsPosix.cpp or OsWindows.cpp
// (the build takes one of them); the rest of the code includes only this header.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

namespace platform::os {

// Memory aligned to `alignment` (a power of two, a multiple of the pointer size).
// Null when the system refuses; free it with FreeAligned only.
void* AllocateAligned(std::size_t size, std::size_t alignment);
void FreeAligned(void* p);

// The machine's physical memory, and its memory and swap (page file) together:
// the most one process could ever hold. Empty when the system does not say.
std::optional<std::uint64_t> PhysicalMemoryBytes();
std::optional<std::uint64_t> MemoryAndSwapBytes();

// A C++ type name as written in source, from the compiler's mangled name
// (the mangled name itself where the runtime cannot demangle it).
std::string DemangledName(const char* mangled);
// The demangled type of the exception being handled, or empty.
std::string CurrentExceptionTypeName();

// --- Files by handle, read-only mappings ---------------------------------
// Every call that can fail returns the system's error code (0 on success);
// ErrorText turns a code into the system's own words.

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

QString ErrorText(int code);

// Codes of the failures that shared code reports itself (or a test injects).
enum class Failure { DiskFull, FileTooLarge, InputOutput, OutOfMemory, IsFolder, AccessDenied };
int ErrorCode(Failure failure);

struct FileFacts {
    enum class Kind { Missing, Regular, Folder, Other };
    Kind kind = Kind::Missing;
    std::uint64_t size = 0;
    std::uint64_t links = 0;
    // Identity and change marks: a file that keeps all four has not been replaced or written.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::int64_t accessedNs = 0;
    // Permission bits, owner and group where the system has them.
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;

    bool SameContentMarks(const FileFacts& o) const {
        return kind == o.kind && size == o.size && device == o.device && inode == o.inode
               && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
};

// Facts of the item at `path` (links followed); a missing item is kind Missing and code 0.
int Stat(const QString& path, FileFacts& out);
int StatHandle(Handle h, FileFacts& out);
// The path with every link resolved, or the path itself when it does not exist;
// a link to a missing file gives the path of the file it names.
QString ResolvedPath(const QString& path);
bool IsWritable(const QString& path);

// Opens for reading without ever waiting (a FIFO or a device answers at once).
int OpenForReading(const QString& path, Handle& out);
// Creates a file that must not exist yet; `ownerOnly` makes it readable by its owner alone.
int CreateNew(const QString& path, bool ownerOnly, Handle& out);
// Reading and writing an existing file in place.
int OpenForUpdate(const QString& path, Handle& out);
int Close(Handle h);

// One call each; `done` may be less than `size`.
int ReadAt(Handle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done);
int WriteAt(Handle h, std::uint64_t offset, const void* data, std::size_t size, std::size_t& done);
// Sets the file's length.
int Resize(Handle h, std::uint64_t size);
// Data (and the length) on the disk, not only in the system's cache.
int SyncData(Handle h);
// Gives the file `from`'s owner (where this process may) and permission bits.
int KeepOwnerAndMode(Handle h, const FileFacts& from);
// Puts back `from`'s access and modification times.
int KeepTimes(Handle h, const FileFacts& from);

// 0 when this process may write the existing file at `path`, else the system's
// refusal: a file its owner made read-only is not replaced behind that.
int MayWrite(const QString& path);

// Puts `from` in the place of `to` in one step. On failure `to` is as it was,
// and `from` is still there to be removed.
int Replace(const QString& from, const QString& to);
#ifdef _WIN32
// Tests only: the next Replace meets a failure of the system's replace call,
// with what the system documents it leaves behind: the old file still in place,
// or already moved aside.
enum class ReplaceFault { None, OldInPlace, OldMovedAside };
void SetReplaceFaultForTests(ReplaceFault fault);
#endif
int Remove(const QString& path);
// Makes a finished rename durable; failures only cost durability.
void SyncFolder(const QString& path);

// A read-only mapping of the first `size` bytes of the file that later writes
// of this process never reach.
int MapReadOnly(Handle h, std::uint64_t size, const void*& out);
// Ends a mapping, also one made private.
void Unmap(const void* p, std::uint64_t size);
// Whether a mapped file stays held while it is mapped and open, so that not
// even this process can write or replace it before MakeMappingPrivate and
// closing its handle `h` let go of it.
bool MappingLocksFile();
// Whether mapping the open file `h` would keep another program that has it open
// for writing from cutting it short: such a file is copied rather than mapped.
bool MappingHindersWriters(Handle h);
// Gives the mapping of the open file `h` private copies of all its pages at the
// same addresses, so that later writes to the file no longer reach it and
// closing `h` lets go of the file. On failure the mapping stays as it was.
int MakeMappingPrivate(Handle h, const void* p, std::uint64_t size);
// Guards a mapping against the file being cut short by another process, or its
// bytes going away with a removed drive or a lost network share: a read past
// the new end finds zero bytes instead of ending the program (on Windows, where
// a view cannot be mended in part, the whole mapping reads as zeros from then
// on), and the guard remembers it. Returns the guard's number, or -1 when no
// guard is free.
int GuardMapping(const void* p, std::uint64_t size);
bool MappingCut(int guard);
void UnguardMapping(int guard);

} // namespace platform::os
