#include "platform/data/Os.h"
#include "platform/data/MappingGuards.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <typeinfo>

// MinGW's GCC runtime carries the Itanium C++ ABI; MSVC's type names are already readable.
#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include <QDir>
#include <QFileInfo>

namespace platform::os {

void* AllocateAligned(std::size_t size, std::size_t alignment) {
    // Large pages need a privilege ordinary users lack: no hint is given.
    return _aligned_malloc(size ? size : 1, alignment);
}

void FreeAligned(void* p) { _aligned_free(p); }

namespace {
std::optional<MEMORYSTATUSEX> MemoryStatus() {
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return status;
}
} // namespace

std::optional<std::uint64_t> PhysicalMemoryBytes() {
    const auto status = MemoryStatus();
    if (!status) return std::nullopt;
    return status->ullTotalPhys;
}

std::optional<std::uint64_t> MemoryAndSwapBytes() {
    // The commit limit: physical memory plus the page files.
    const auto status = MemoryStatus();
    if (!status) return std::nullopt;
    return status->ullTotalPageFile;
}

std::string DemangledName(const char* mangled) {
#if defined(__GNUC__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
#else
    return mangled;
#endif
}

std::string CurrentExceptionTypeName() {
#if defined(__GNUC__)
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? DemangledName(type->name()) : std::string();
#else
    return {};
#endif
}


namespace {

HANDLE H(Handle h) { return reinterpret_cast<HANDLE>(h); }

// Whether the last name of `path` may be one that the system takes for a device
// in any folder: NUL, CON, COM1 ..., also with an extension or trailing spaces
// ("nul.txt", "com1 .log").
bool MayNameDevice(const QString& path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    qsizetype end = 0;
    while (end < name.size() && name[end] != QLatin1Char('.') && name[end] != QLatin1Char(':'))
        ++end;
    name.truncate(end);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    name = name.toUpper();
    static const QStringList kDevices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (kDevices.contains(name))
        return true;
    // COM and LPT with one digit, the superscript ones included.
    static const QString kDigits = QStringLiteral("0123456789\u00B9\u00B2\u00B3");
    return name.size() == 4 && (name.startsWith(QLatin1String("COM")) || name.startsWith(QLatin1String("LPT")))
           && kDigits.contains(name[3]);
}

// A file's path as the system's file calls take it. An absolute path gets the
// "\\?\" prefix, which lifts the old limit of 260 characters and passes every
// name as it is: without it the system drops a name's trailing dots and spaces,
// and "name." would reach the file "name"; nor is a name taken for a device.
std::wstring FileName(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const bool drive = native.size() >= 3 && native[0].isLetter() && native[1] == QLatin1Char(':') && native[2] == QLatin1Char('\\');
    const bool unc = native.startsWith(QLatin1String("\\\\")) && !native.startsWith(QLatin1String("\\\\?\\"))
                     && !native.startsWith(QLatin1String("\\\\.\\"));
    // Behind the prefix the system no longer removes "." and ".." or doubled separators: done here.
    if (drive)
        return (QLatin1String("\\\\?\\") + QDir::toNativeSeparators(QDir::cleanPath(native))).toStdWString();
    if (unc)
        return (QLatin1String("\\\\?\\UNC\\") + QDir::toNativeSeparators(QDir::cleanPath(native.mid(2)))).toStdWString();
    return native.toStdWString();
}

// The path of an item that may be there, as the system's calls take it: the
// file's (above), but a name that may be a device's (see NamesDevice) keeps the
// system's own reading, unless a file of that name is there.
std::wstring Wide(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const std::wstring file = FileName(native);
    // Asking for a file's attributes behind the prefix looks in the folder only, never at a device.
    if (MayNameDevice(native) && file.starts_with(L"\\\\?\\") && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return native.toStdWString();
    return file;
}

// Whether `path` names a device: its name is kept for one (NUL, CON, COM1 ...,
// also "nul.txt" where the system reads it so), and no file of that name is
// there (a system that reads it as a file name makes one; so can other tools).
// No file of such a name is made here, which other programs might not open.
bool NamesDevice(const QString& path) {
    return MayNameDevice(QDir::toNativeSeparators(path)) && !Wide(path).starts_with(L"\\\\?\\");
}

// FILETIME counts 100 ns units from 1601, which in nanoseconds overflows 64 bits:
// the nanoseconds are counted from 1970 instead.
constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;

std::int64_t Ns(const FILETIME& t) {
    const auto ticks = static_cast<std::int64_t>((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    return (ticks - kTicksFrom1601To1970) * 100;
}

FILETIME Time(std::int64_t ns) {
    const auto v = static_cast<std::uint64_t>(ns / 100 + kTicksFrom1601To1970);
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

int Last() { return static_cast<int>(GetLastError()); }

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED o {};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

} // namespace

QString ErrorText(int code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString result = n ? QString::fromWCharArray(text, static_cast<qsizetype>(n)).trimmed() : QString::number(code);
    if (text)
        LocalFree(text);
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result;
}

int ErrorCode(Failure failure) {
    switch (failure) {
    case Failure::DiskFull: return ERROR_DISK_FULL;
    case Failure::FileTooLarge: return ERROR_FILE_TOO_LARGE;
    case Failure::InputOutput: return ERROR_WRITE_FAULT;
    case Failure::OutOfMemory: return ERROR_NOT_ENOUGH_MEMORY;
    case Failure::IsFolder: return ERROR_DIRECTORY;
    case Failure::AccessDenied: return ERROR_ACCESS_DENIED;
    }
    return ERROR_WRITE_FAULT;
}

namespace {
void Fill(const BY_HANDLE_FILE_INFORMATION& info, FileFacts& out) {
    out.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileFacts::Kind::Folder : FileFacts::Kind::Regular;
    out.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out.links = info.nNumberOfLinks;
    out.device = info.dwVolumeSerialNumber;
    out.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.modifiedNs = Ns(info.ftLastWriteTime);
    out.changedNs = out.modifiedNs;
    out.accessedNs = Ns(info.ftLastAccessTime);
    out.mode = info.dwFileAttributes;
}
} // namespace

int StatHandle(Handle h, FileFacts& out) {
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType(H(h)) != FILE_TYPE_DISK) {
        out = FileFacts{};
        out.kind = FileFacts::Kind::Other;
        return 0;
    }
    if (!GetFileInformationByHandle(H(h), &info))
        return Last();
    Fill(info, out);
    return 0;
}

int Stat(const QString& path, FileFacts& out) {
    out = FileFacts{};
    // A device is not opened, not even for its facts: opening one can act on it
    // (a serial port's lines); and it is one also where it is missing.
    if (NamesDevice(path)) {
        out.kind = FileFacts::Kind::Other;
        return 0;
    }
    // Opening with no access right reads the facts of anything, folders included.
    HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const int e = Last();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 0 : e;
    }
    const int e = StatHandle(reinterpret_cast<Handle>(h), out);
    CloseHandle(h);
    return e;
}

QString ResolvedPath(const QString& path) {
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    // A link to a file yet to be made names that file.
    if (canonical.isEmpty() && info.isSymbolicLink())
        canonical = info.symLinkTarget();
    return canonical.isEmpty() ? path : QDir::toNativeSeparators(canonical);
}

bool IsWritable(const QString& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

int OpenForReading(const QString& path, Handle& out) {
    // Others may keep reading; writers and renames are refused while the file is open.
    // Backup semantics open a folder too, so that its kind is told rather than a refusal.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS;
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
    // A file that another program already writes (a log, say) and lets others read
    // is read alongside it, as elsewhere: what it writes meanwhile shows as a change.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
        h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Last();
    out = reinterpret_cast<Handle>(h);
    return 0;
}

int CreateNew(const QString& path, bool ownerOnly, Handle& out) {
    (void)ownerOnly;  // a new file takes its folder's access rules
    // A new file, never a device, whatever its name.
    HANDLE h = CreateFileW(FileName(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Last();
    out = reinterpret_cast<Handle>(h);
    return 0;
}

int MayWrite(const QString& path) {
    // The read-only attribute binds every user, even where the system would let
    // this one write (Wine run by root).
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) ? ERROR_ACCESS_DENIED : 0;
}

int OpenForUpdate(const QString& path, Handle& out) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Last();
    out = reinterpret_cast<Handle>(h);
    return 0;
}

int Close(Handle h) { return CloseHandle(H(h)) ? 0 : Last(); }

int ReadAt(Handle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    OVERLAPPED o = At(offset);
    DWORD got = 0;
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!ReadFile(H(h), buffer, want, &got, &o)) {
        const int e = Last();
        return e == ERROR_HANDLE_EOF ? 0 : e;
    }
    done = got;
    return 0;
}

int WriteAt(Handle h, std::uint64_t offset, const void* data, std::size_t size, std::size_t& done) {
    done = 0;
    OVERLAPPED o = At(offset);
    DWORD put = 0;
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!WriteFile(H(h), data, want, &put, &o))
        return Last();
    done = put;
    return 0;
}

int Resize(Handle h, std::uint64_t size) {
    FILE_END_OF_FILE_INFO info {};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(H(h), FileEndOfFileInfo, &info, sizeof info) ? 0 : Last();
}

int SyncData(Handle h) { return FlushFileBuffers(H(h)) ? 0 : Last(); }

int KeepOwnerAndMode(Handle h, const FileFacts& from) {
    // Owner and access rules come with the replacement (ReplaceFileW); a read-only
    // file is never saved over; the hidden and system attributes are carried
    // here. The archive attribute is set, as on every changed file: a backup
    // that goes by it takes the new content.
    FILE_BASIC_INFO info {};
    if (!GetFileInformationByHandleEx(H(h), FileBasicInfo, &info, sizeof info))
        return Last();
    info.FileAttributes = (from.mode & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) | FILE_ATTRIBUTE_ARCHIVE;
    return SetFileInformationByHandle(H(h), FileBasicInfo, &info, sizeof info) ? 0 : Last();
}

int KeepTimes(Handle h, const FileFacts& from) {
    const FILETIME accessed = Time(from.accessedNs);
    const FILETIME modified = Time(from.modifiedNs);
    return SetFileTime(H(h), nullptr, &accessed, &modified) ? 0 : Last();
}

namespace {
std::atomic<ReplaceFault> gReplaceFault{ReplaceFault::None};

BOOL ReplaceKeepingBackup(const std::wstring& target, const std::wstring& replacement, const std::wstring& backup) {
    switch (gReplaceFault.exchange(ReplaceFault::None)) {
    case ReplaceFault::OldInPlace:
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    case ReplaceFault::OldMovedAside:
        if (MoveFileExW(target.c_str(), backup.c_str(), 0))
            SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        return FALSE;
    case ReplaceFault::None:
        break;
    }
    return ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
}

// `to` is the target's name as decided while it was there: once moved aside, a
// name that may be a device's would otherwise be taken for the device.
int ReplaceTarget(const QString& from, const std::wstring& to) {
    // ReplaceFileW keeps the target's owner and access rules; it needs an existing
    // target. It is given a backup name: without one, a failure part-way can leave
    // the old file gone, and the caller would then remove the only new copy.
    const std::wstring replacement = FileName(from);
    const std::wstring backup = FileName(from + QLatin1Char('~'));
    if (ReplaceKeepingBackup(to, replacement, backup)) {
        DeleteFileW(backup.c_str());
        return 0;
    }
    const int e = Last();
    if (e == ERROR_FILE_NOT_FOUND)
        return MoveFileExW(replacement.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : Last();
    if (e != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        return e;  // both files kept their names
    // The old file is the backup now and the new one still has its own name.
    if (MoveFileExW(replacement.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(backup.c_str());
        return 0;
    }
    const int again = Last();
    MoveFileExW(backup.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    return again;
}
} // namespace

void SetReplaceFaultForTests(ReplaceFault fault) { gReplaceFault = fault; }

int Replace(const QString& from, const QString& to) { return ReplaceTarget(from, Wide(to)); }

int Remove(const QString& path) { return DeleteFileW(FileName(path).c_str()) ? 0 : Last(); }

void SyncFolder(const QString&) {}  // MOVEFILE_WRITE_THROUGH and NTFS's journal cover it

namespace {
// A read-only view of the file's first `size` bytes, at `at` when given; null on failure.
void* MapView(Handle h, std::uint64_t size, void* at) {
    HANDLE mapping = CreateFileMappingW(H(h), nullptr, PAGE_READONLY, static_cast<DWORD>(size >> 32),
                                        static_cast<DWORD>(size), nullptr);
    if (!mapping)
        return nullptr;
    // The view keeps the mapping alive.
    void* p = MapViewOfFileEx(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size), at);
    const DWORD e = GetLastError();
    CloseHandle(mapping);
    SetLastError(e);
    return p;
}

// The view that MakeMappingPrivate last replaced. Another thread that reads it
// between the old view going and the new one coming waits for the new one.
std::mutex gMoveMutex;
std::atomic<std::uintptr_t> gMovedFrom{0};
std::atomic<std::uintptr_t> gMovedTo{0};
std::atomic<bool> gMoving{false};

LONG CALLBACK WaitForMovedView(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& r = *info->ExceptionRecord;
    // Only reads: a write to the read-only view is a fault as ever.
    if (r.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r.NumberParameters < 2 || r.ExceptionInformation[0] != 0)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto at = static_cast<std::uintptr_t>(r.ExceptionInformation[1]);
    if (at < gMovedFrom.load() || at >= gMovedTo.load())
        return EXCEPTION_CONTINUE_SEARCH;
    while (gMoving.load())
        SwitchToThread();
    return EXCEPTION_CONTINUE_EXECUTION;  // the read again, now from the new view
}

} // namespace

int MapReadOnly(Handle h, std::uint64_t size, const void*& out) {
    void* p = MapView(h, size, nullptr);
    if (!p)
        return Last();
    out = p;
    return 0;
}

void Unmap(const void* p, std::uint64_t) {
    {
        std::lock_guard lock(gMoveMutex);
        if (gMovedFrom.load() == reinterpret_cast<std::uintptr_t>(p)) {
            gMovedTo.store(0);
            gMovedFrom.store(0);
        }
    }
    UnmapViewOfFile(p);
}

// The file is opened without write sharing while it is mapped, and the system
// refuses to cut a mapped file short: other programs cannot change the bytes,
// and this one can write or replace the file only once the view is gone.
bool MappingLocksFile() { return true; }

bool MappingHindersWriters(Handle h) {
    // A second handle that lets nobody else write is refused while another writer has the file open.
    HANDLE alone = ReOpenFile(H(h), GENERIC_READ, FILE_SHARE_READ, 0);
    if (alone == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(alone);
    return false;
}

int MakeMappingPrivate(Handle h, const void* p, std::uint64_t size) {
    // A view cannot turn private: the bytes go to memory of the page file, whose
    // view then takes the file's view's place at the same addresses.
    const auto n = static_cast<SIZE_T>(size);
    HANDLE memory = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                       static_cast<DWORD>(size), nullptr);
    if (!memory)
        return Last();
    void* fill = MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, n);
    if (!fill) {
        const int e = Last();
        CloseHandle(memory);
        return e;
    }
    std::memcpy(fill, p, n);
    UnmapViewOfFile(fill);

    static const bool waiting = AddVectoredExceptionHandler(1, WaitForMovedView) != nullptr;
    (void)waiting;
    std::lock_guard lock(gMoveMutex);
    void* at = const_cast<void*>(p);
    gMoving.store(true);
    gMovedFrom.store(reinterpret_cast<std::uintptr_t>(at));
    gMovedTo.store(reinterpret_cast<std::uintptr_t>(at) + n);
    int e = UnmapViewOfFile(at) ? 0 : Last();
    if (!e && MapViewOfFileEx(memory, FILE_MAP_READ, 0, 0, n, at) != at) {
        e = Last();
        // The file, which nobody could write meanwhile, goes back in place; where
        // another thread took the addresses, the blocks there would read foreign memory.
        if (MapView(h, size, at) != at)
            std::abort();
    }
    gMoving.store(false);
    CloseHandle(memory);  // the view keeps the memory
    return e;
}

namespace {

// Nobody can cut a mapped file short here, but its bytes can still go away: a
// removed drive or a lost network share fails the reads of pages not in memory.
// A view cannot be mended page by page: the whole view becomes zero pages at the
// same addresses, and the read is made again.
LONG CALLBACK ZeroLostView(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& r = *info->ExceptionRecord;
    // Wine reports a read of a page the file lost as an access violation.
    if ((r.ExceptionCode != EXCEPTION_IN_PAGE_ERROR && r.ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        || r.NumberParameters < 2 || r.ExceptionInformation[0] != 0)
        return EXCEPTION_CONTINUE_SEARCH;
    guards::Guard* g = guards::Holding(static_cast<std::uintptr_t>(r.ExceptionInformation[1]));
    if (!g)
        return EXCEPTION_CONTINUE_SEARCH;
    std::lock_guard lock(gMoveMutex);
    if (g->cut.load())
        return EXCEPTION_CONTINUE_EXECUTION;  // another thread's read already put the zeros in
    const std::uintptr_t start = g->start.load();
    const std::uintptr_t end = g->end.load();
    const auto size = static_cast<SIZE_T>(end - start);
    HANDLE zeros = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(std::uint64_t(size) >> 32), static_cast<DWORD>(size), nullptr);
    if (!zeros)
        return EXCEPTION_CONTINUE_SEARCH;
    void* view = reinterpret_cast<void*>(start);
    gMoving.store(true);
    gMovedFrom.store(start);
    gMovedTo.store(end);
    const bool moved = UnmapViewOfFile(view) && MapViewOfFileEx(zeros, FILE_MAP_READ, 0, 0, size, view) == view;
    gMoving.store(false);
    CloseHandle(zeros);  // the view keeps the memory
    if (!moved)
        std::abort();  // the addresses are gone: the blocks there would read foreign memory
    g->cut.store(true, std::memory_order_release);
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

int GuardMapping(const void* p, std::uint64_t size) {
    static const bool installed = AddVectoredExceptionHandler(0, ZeroLostView) != nullptr;
    if (!installed)
        return -1;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    return guards::Claim(start, start + size);
}

bool MappingCut(int guard) { return guards::Cut(guard); }

void UnguardMapping(int guard) { guards::Release(guard); }

} // namespace platform::os
