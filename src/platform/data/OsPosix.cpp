#include "platform/data/Os.h"
#include "platform/data/MappingGuards.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include <QFile>

namespace platform::os {

void* AllocateAligned(std::size_t size, std::size_t alignment) {
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // No huge-page hint: where a virtual machine hands free memory back to its
    // host, the huge pages left are the handed-back ones, and the host backs them
    // again page by page. A new block on them filled at 0.1 GB/s after a pause of
    // a second, against 1.5-2 GB/s on small pages; they only won when results
    // were made back to back.
    return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

void FreeAligned(void* p) { std::free(p); }

namespace {
std::optional<struct sysinfo> SystemInfo() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return std::nullopt;
    return info;
}
} // namespace

std::optional<std::uint64_t> PhysicalMemoryBytes() {
    const auto info = SystemInfo();
    if (!info) return std::nullopt;
    return std::uint64_t(info->totalram) * info->mem_unit;
}

std::optional<std::uint64_t> MemoryAndSwapBytes() {
    const auto info = SystemInfo();
    if (!info) return std::nullopt;
    return (std::uint64_t(info->totalram) + info->totalswap) * info->mem_unit;
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string CurrentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? DemangledName(type->name()) : std::string();
}


namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

int Fd(Handle h) { return static_cast<int>(h); }

std::int64_t Ns(const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

timespec Time(std::int64_t ns) { return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)}; }

void Fill(const struct stat& st, FileFacts& out) {
    out.kind = S_ISREG(st.st_mode) ? FileFacts::Kind::Regular
             : S_ISDIR(st.st_mode) ? FileFacts::Kind::Folder
                                   : FileFacts::Kind::Other;
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.links = st.st_nlink;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.modifiedNs = Ns(st.st_mtim);
    out.changedNs = Ns(st.st_ctim);
    out.accessedNs = Ns(st.st_atim);
    out.mode = st.st_mode & 07777;
    out.owner = st.st_uid;
    out.group = st.st_gid;
}

// Retries a call the system interrupted for a signal.
template <class F>
auto Retry(F call) {
    auto r = call();
    while (r < 0 && errno == EINTR)
        r = call();
    return r;
}

} // namespace

QString ErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

int ErrorCode(Failure failure) {
    switch (failure) {
    case Failure::DiskFull: return ENOSPC;
    case Failure::FileTooLarge: return EFBIG;
    case Failure::InputOutput: return EIO;
    case Failure::OutOfMemory: return ENOMEM;
    case Failure::IsFolder: return EISDIR;
    case Failure::AccessDenied: return EACCES;
    }
    return EIO;
}

int Stat(const QString& path, FileFacts& out) {
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0) {
        out = FileFacts{};
        return errno == ENOENT ? 0 : errno;
    }
    Fill(st, out);
    return 0;
}

int StatHandle(Handle h, FileFacts& out) {
    struct stat st {};
    if (::fstat(Fd(h), &st) != 0)
        return errno;
    Fill(st, out);
    return 0;
}

QString ResolvedPath(const QString& path) {
    QByteArray at = Native(path);
    for (int links = 0; links <= 40; ++links) {  // the system's own limit on links in a row
        if (char* resolved = ::realpath(at.constData(), nullptr)) {
            const QString result = QFile::decodeName(resolved);
            std::free(resolved);
            return result;
        }
        // A link to a file yet to be made names that file.
        if (errno != ENOENT)
            break;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.constData(), target, sizeof target);
        if (n <= 0 || n == ssize_t(sizeof target))
            return links ? QFile::decodeName(at) : path;
        const QByteArray named(target, n);
        at = named.startsWith('/') ? named : at.left(at.lastIndexOf('/') + 1) + named;
    }
    return path;
}

bool IsWritable(const QString& path) { return ::access(Native(path).constData(), W_OK) == 0; }

int OpenForReading(const QString& path, Handle& out) {
    const int fd = Retry([&] { return ::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0)
        return errno;
    out = fd;
    return 0;
}

int CreateNew(const QString& path, bool ownerOnly, Handle& out) {
    const int fd = Retry([&] {
        return ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    });
    if (fd < 0)
        return errno;
    out = fd;
    return 0;
}

int MayWrite(const QString& path) {
    if (::faccessat(AT_FDCWD, Native(path).constData(), W_OK, AT_EACCESS) == 0)
        return 0;
    return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
}

int OpenForUpdate(const QString& path, Handle& out) {
    const int fd = Retry([&] { return ::open(Native(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0)
        return errno;
    out = fd;
    return 0;
}

int Close(Handle h) {
    // After close the descriptor is gone even when it reports an error: never retry.
    return ::close(Fd(h)) == 0 || errno == EINTR ? 0 : errno;
}

int ReadAt(Handle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) {
    done = 0;
    const ssize_t got = Retry([&] { return ::pread(Fd(h), buffer, size > INT_MAX ? INT_MAX : size, static_cast<off_t>(offset)); });
    if (got < 0)
        return errno;
    done = static_cast<std::size_t>(got);
    return 0;
}

int WriteAt(Handle h, std::uint64_t offset, const void* data, std::size_t size, std::size_t& done) {
    // A write past the process's file size limit is then an error (EFBIG) instead of the end of the process.
    static const bool signalIgnored = (std::signal(SIGXFSZ, SIG_IGN), true);
    (void)signalIgnored;
    done = 0;
    const ssize_t put = Retry([&] { return ::pwrite(Fd(h), data, size > INT_MAX ? INT_MAX : size, static_cast<off_t>(offset)); });
    if (put < 0)
        return errno;
    done = static_cast<std::size_t>(put);
    return 0;
}

int Resize(Handle h, std::uint64_t size) {
    return Retry([&] { return ::ftruncate(Fd(h), static_cast<off_t>(size)); }) == 0 ? 0 : errno;
}

int SyncData(Handle h) {
#if defined(__APPLE__)
    return Retry([&] { return ::fsync(Fd(h)); }) == 0 ? 0 : errno;
#else
    return Retry([&] { return ::fdatasync(Fd(h)); }) == 0 ? 0 : errno;
#endif
}

int KeepOwnerAndMode(Handle h, const FileFacts& from) {
    struct stat st {};
    if (::fstat(Fd(h), &st) != 0)
        return errno;
    if (st.st_uid != from.owner || st.st_gid != from.group) {
        // Only a privileged process may give a file away; a group of our own is still kept.
        if (::fchown(Fd(h), from.owner, from.group) != 0 && ::fchown(Fd(h), static_cast<uid_t>(-1), from.group) != 0
            && errno != EPERM)
            return errno;
    }
    // After the owner: a change of owner clears the set-user and set-group bits.
    return ::fchmod(Fd(h), static_cast<mode_t>(from.mode)) == 0 ? 0 : errno;
}

int KeepTimes(Handle h, const FileFacts& from) {
    const timespec times[2] = {Time(from.accessedNs), Time(from.modifiedNs)};
    return ::futimens(Fd(h), times) == 0 ? 0 : errno;
}

int Replace(const QString& from, const QString& to) {
    return ::rename(Native(from).constData(), Native(to).constData()) == 0 ? 0 : errno;
}

int Remove(const QString& path) { return ::unlink(Native(path).constData()) == 0 ? 0 : errno; }

void SyncFolder(const QString& path) {
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

int MapReadOnly(Handle h, std::uint64_t size, const void*& out) {
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, Fd(h), 0);
    if (p == MAP_FAILED)
        return errno;
    out = p;
    return 0;
}

void Unmap(const void* p, std::uint64_t size) { ::munmap(const_cast<void*>(p), size); }

// A file can be written and renamed over while it is mapped; the old one lives on for its mappings.
bool MappingLocksFile() { return false; }

// A mapped file can be cut short by anyone; the guard keeps the program alive.
bool MappingHindersWriters(Handle) { return false; }

int MakeMappingPrivate(Handle, const void* p, std::uint64_t size) {
    // A copy in fresh memory takes the mapping's place in one step: pages copied
    // on write would still be dropped when the file is cut short.
    void* fresh = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        return errno;
    std::memcpy(fresh, p, size);
    int e = ::mprotect(fresh, size, PROT_READ) == 0 ? 0 : errno;
#ifdef __linux__
    if (!e && ::mremap(fresh, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, const_cast<void*>(p)) == MAP_FAILED)
        e = errno;
#else
    if (!e) e = EOPNOTSUPP;
#endif
    if (e)
        ::munmap(fresh, size);
    return e;
}

namespace {

std::uintptr_t gPageSize = 4096;
struct sigaction gPreviousBus {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (guards::Guard* g = guards::Holding(at)) {
        // The file was cut short: zero pages from here to the mapping's end.
        const std::uintptr_t page = at & ~(gPageSize - 1);
        const std::uintptr_t end = g->end.load(std::memory_order_acquire);
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
            != MAP_FAILED) {
            g->cut.store(true, std::memory_order_release);
            return;
        }
    }
    // Not a guarded mapping: whatever handled it before.
    if (gPreviousBus.sa_flags & SA_SIGINFO) {
        gPreviousBus.sa_sigaction(signal, info, context);
        return;
    }
    if (gPreviousBus.sa_handler != SIG_DFL && gPreviousBus.sa_handler != SIG_IGN) {
        gPreviousBus.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);  // the access repeats and ends the program as usual
}

void InstallBusHandler() {
    static const bool installed = [] {
        gPageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &gPreviousBus) == 0;
    }();
    (void)installed;
}

} // namespace

int GuardMapping(const void* p, std::uint64_t size) {
    InstallBusHandler();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    return guards::Claim(start, start + ((size + gPageSize - 1) & ~(gPageSize - 1)));
}

bool MappingCut(int guard) { return guards::Cut(guard); }

void UnguardMapping(int guard) { guards::Release(guard); }

} // namespace platform::os
