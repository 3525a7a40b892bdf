/*
 * Reads and atomically replaces small data files through POSIX calls, with FileDescriptor closing
 * descriptors on every early return. replace_file_atomically writes a uniquely named temporary
 * beside the target with write_all, then flushes it, closes it and renames it over the target. Any
 * failure before the rename completes unlinks the temporary.
 */
#include "support/data_file.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "support/io_error.hpp"
#include "support/utf8.hpp"

namespace tarvenol {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closing can report a deferred write error, so the writer checks it.
    int close() {
        int result = ::close(m_fd);
        // Marking the descriptor as closed keeps the destructor from closing it a second time.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

Result<> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(io_error_text(errno));
        }
        // A short write only moves the view on: if 100 bytes go out 60 at a time, 40 are left for
        // the next call, and EINTR retries without losing data.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    // The pid keeps names from different processes apart and the atomic counter keeps calls within
    // one process apart; staying in the target's directory keeps the rename on one file system.
    auto name = "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

}  // namespace

Result<std::optional<std::string>> read_text_file(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        // Only a missing file counts as absent; an empty file gives an empty string, not nullopt.
        if (errno == ENOENT) return std::optional<std::string>{};
        return fail(io_error_text(errno));
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail(io_error_text(errno));
        }
        if (count == 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    // Validation runs on the whole content, so a character split across two 64 KiB reads is still
    // judged as one character.
    if (!is_valid_utf8(content)) return fail(invalid_utf8_text);
    return std::optional<std::string>(std::move(content));
}

Result<> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    const auto temporary = temporary_sibling(path);
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) return fail(io_error_text(errno));

    auto discard = [&](int error) {
        ::unlink(temporary.c_str());
        return fail(io_error_text(error));
    };
    if (auto written = write_all(file.get(), bytes); !written) {
        ::unlink(temporary.c_str());
        return written;
    }
    if (::fsync(file.get()) != 0) return discard(errno);
    // Closing before the rename lets a deferred write error fail the call while the old file is
    // still in place.
    if (file.close() != 0) return discard(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return discard(errno);

    // The rename is durable only once the directory entry is on disk.
    auto directory = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The directory flush is best effort: failing to open or flush the directory does not fail the
    // call, because the new content is already in place.
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

Result<> remove_file_if_present(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return fail(io_error_text(errno));
}

}  // namespace tarvenol
