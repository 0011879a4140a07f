// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SafeFile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<QByteArray> readRegular(const QString &path, qint64 maxBytes, qint64 readBytes)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer, and a read that
    // would wait gives EAGAIN instead.
    const Descriptor file(::open(QFile::encodeName(path).constData(),
                                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return std::nullopt;

    // Files under /proc tell a size of 0 and still have content: read in
    // steps rather than trusting the size.
    constexpr qint64 Step = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() < readBytes) {
        const qsizetype had = bytes.size();
        const qint64 want = std::min(Step, readBytes - had);
        bytes.resize(had + qsizetype(want));
        const ssize_t n = ::read(file.fd(), bytes.data() + had, size_t(want));
        if (n < 0 && errno == EINTR) {
            bytes.truncate(had);
            continue;
        }
        if (n < 0)
            return std::nullopt;
        bytes.truncate(had + n);
        if (n == 0)
            break;
    }
    return bytes;
}

std::optional<Failure> writeWhole(const QString &path, const QByteArray &bytes, Readers readers)
{
    QSaveFile file(path);
    const auto failed = [&file, &path] {
        Failure failure{path, file.errorString()};
        file.cancelWriting();
        return failure;
    };
    if (!file.open(QIODevice::WriteOnly))
        return Failure{path, file.errorString()};
    if (readers == Readers::OwnerOnly
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed();
    if (file.write(bytes) != bytes.size())
        return failed();
    // The buffered bytes reach the disk here; this is where a full disk shows.
    if (!file.flush())
        return failed();
    if (!file.commit())
        return Failure{path, file.errorString()};
    return std::nullopt;
}

} // namespace SafeFile
