// The runner's outputs on Windows: a new file, or an ordinary file of one name, is written beside
// its target under a hidden name and moved over it in one step once complete; anything else (a
// device such as NUL, a file with other names, one reached through a link) is written in place.
// The console's Ctrl+C, Ctrl+Break or close removes the hidden files before the run ends.
#include "runner/messages.h"
#include "runner/output_file.h"
#include "runner/windows_system.h"

#include <array>
#include <atomic>
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <windows.h>

namespace runner {

namespace {

namespace fs = std::filesystem;

// The hidden files in being, for the console's handler, which runs on a thread of its own while
// the run goes on: a fixed table of whole paths, each entry taken and left atomically.
constexpr std::size_t LongestPath = 32768; // UTF-16 units, the most a Windows path holds
struct PendingName {
    std::atomic<bool> used{false};
    std::array<wchar_t, LongestPath> path{};
};
std::array<PendingName, 8> pending_names;

int EnterPendingName(const std::wstring& path) {
    if (path.size() >= LongestPath) return -1;
    for (std::size_t i = 0; i < pending_names.size(); ++i) {
        PendingName& entry = pending_names[i];
        if (entry.used.load()) continue;
        std::copy(path.begin(), path.end(), entry.path.begin());
        entry.path[path.size()] = L'\0';
        entry.used.store(true);
        return static_cast<int>(i);
    }
    return -1;
}

void LeavePendingName(int& entry) {
    if (entry >= 0) pending_names[static_cast<std::size_t>(entry)].used.store(false);
    entry = -1;
}

BOOL WINAPI RemovePendingAndEnd(DWORD) {
    for (PendingName& entry : pending_names)
        if (entry.used.load()) DeleteFileW(entry.path.data());
    return FALSE; // the system's own handler ends the process, as without this one
}

std::string Failure(const std::string& shown, DWORD code) {
    return "cannot write " + shown + ": " + SystemMessage(code);
}

// The names that stand for a device in every folder: CON, NUL, COM1 and their kin, with any
// extension.
bool IsDeviceName(const fs::path& path) {
    std::wstring stem = path.filename().wstring();
    if (const std::size_t dot = stem.find(L'.'); dot != std::wstring::npos) stem.resize(dot);
    for (wchar_t& c : stem)
        c = static_cast<wchar_t>(std::towupper(c));
    if (stem == L"CON" || stem == L"NUL" || stem == L"PRN" || stem == L"AUX" || stem == L"CONIN$" ||
        stem == L"CONOUT$")
        return true;
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

std::wstring RandomSuffix() {
    static std::mt19937_64 random{std::random_device{}()};
    constexpr std::wstring_view letters =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring suffix;
    for (int i = 0; i < 8; ++i)
        suffix += letters[random() % letters.size()];
    return suffix;
}

} // namespace

struct OutputFile::System {
    std::FILE* stream = nullptr;
    std::string shown;
    std::wstring target;
    std::wstring hidden; // the hidden file's whole path, while there is one
    int entry = -1;

    ~System() { close(); }

    void close() {
        if (stream != nullptr) std::fclose(stream);
        stream = nullptr;
        if (!hidden.empty()) {
            DeleteFileW(hidden.c_str());
            hidden.clear();
            LeavePendingName(entry);
        }
    }

    bool take(HANDLE file, std::string& error) {
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(file);
            error = Failure(shown, ERROR_TOO_MANY_OPEN_FILES);
            return false;
        }
        stream = _fdopen(fd, "wb");
        if (stream != nullptr) return true;
        _close(fd);
        error = Failure(shown, ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }

    bool in_place(DWORD disposition, bool truncate, std::string& error) {
        const HANDLE file =
            CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = Failure(shown, GetLastError());
            return false;
        }
        if (truncate && GetFileType(file) == FILE_TYPE_DISK && !SetEndOfFile(file)) {
            error = Failure(shown, GetLastError());
            CloseHandle(file);
            return false;
        }
        return take(file, error);
    }

    bool open(const fs::path& path, std::string& error) {
        std::error_code failed;
        fs::path absolute = fs::absolute(path, failed);
        if (failed) absolute = path;
        target = absolute.wstring();
        shown = Quoted(Utf8(path.wstring()));
        if (IsDeviceName(path)) return in_place(OPEN_EXISTING, false, error);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            bool ordinary = (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE |
                                           FILE_ATTRIBUTE_READONLY)) == 0;
            // A file with other names (hard links) must show the new content under all of them.
            const HANDLE file = CreateFileW(target.c_str(), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
            BY_HANDLE_FILE_INFORMATION info{};
            if (file != INVALID_HANDLE_VALUE) {
                if (GetFileType(file) != FILE_TYPE_DISK ||
                    (GetFileInformationByHandle(file, &info) && info.nNumberOfLinks > 1))
                    ordinary = false;
                CloseHandle(file);
            }
            if (!ordinary) return in_place(OPEN_EXISTING, true, error);
        }
        const fs::path folder = absolute.parent_path();
        for (int tries = 0; tries < 100; ++tries) {
            const std::wstring candidate =
                (folder / (L"." + absolute.filename().wstring() + L"." + RandomSuffix())).wstring();
            const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                const DWORD code = GetLastError();
                if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
                // A folder that takes no new file may still let its file be written.
                if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES)
                    return in_place(OPEN_EXISTING, true, error);
                error = "cannot write " + shown + ": no new file can be made in its folder " +
                        Quoted(Utf8(folder.wstring())) + " (" + SystemMessage(code) + ")";
                return false;
            }
            hidden = candidate;
            entry = EnterPendingName(hidden);
            return take(file, error);
        }
        error = Failure(shown, ERROR_FILE_EXISTS);
        return false;
    }

    bool commit(std::string& error) {
        if (stream == nullptr) return false;
        const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
        const bool closed = std::fclose(stream) == 0;
        stream = nullptr;
        if (!flushed || !closed) {
            error = Failure(shown, ERROR_WRITE_FAULT);
            close();
            return false;
        }
        if (!hidden.empty()) {
            if (!MoveFileExW(hidden.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                error = Failure(shown, GetLastError());
                close();
                return false;
            }
            hidden.clear();
            LeavePendingName(entry);
        }
        return true;
    }
};

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;

bool OutputFile::open(const fs::path& target, std::string& error) {
    system_ = std::make_unique<System>();
    if (system_->open(target, error)) return true;
    system_.reset();
    return false;
}

std::FILE* OutputFile::stream() const {
    return system_ ? system_->stream : nullptr;
}

const std::string& OutputFile::shown() const {
    static const std::string none;
    return system_ ? system_->shown : none;
}

bool OutputFile::commit(std::string& error) {
    if (!system_) return false;
    const bool committed = system_->commit(error);
    system_.reset();
    return committed;
}

void OutputFile::discard() {
    system_.reset();
}

// Links on Windows are made by those allowed to: every one is followed.
bool OutputTargetAllowed(const fs::path&, std::string& why) {
    why.clear();
    return true;
}

void RemovePendingFilesOnSignals() {
    SetConsoleCtrlHandler(RemovePendingAndEnd, TRUE);
}

// Windows has no unnamed files: the hidden ones are the only way.
void AllowUnnamedTemporaryFiles(bool) {}

} // namespace runner
