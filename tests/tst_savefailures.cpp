// SPDX-License-Identifier: GPL-3.0-or-later
// "Enregistrer" when the preferences cannot be written: the window says so
// and stays open, the old file stays byte for byte, no empty file appears,
// and the choice stays in force. The full disk is a real small tmpfs when
// this process may mount one (in a mount namespace of its own), and a file
// size limit (RLIMIT_FSIZE, the same failed write) in any case. A refused
// rename into place, the last step alone, is a sticky folder or a file
// mounted over.

#include "support/TestSupport.h"

#include "settings/Module1.h"
#include "windows/FntrPreferences.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FileName = QStringLiteral("Prefs Klavoria.klav");
const QByteArray OldFile("\x03Old\x06\x00", 6);

QString g_tmpfs;          // a mounted 64 KiB tmpfs, or empty
QString g_tmpfsSkipReason;

// Mounts a small tmpfs in a mount namespace of this process alone, so that
// nothing outside sees it and it goes with the process. Must run before any
// thread exists.
void mountSmallTmpfs()
{
    QByteArray folder = QDir::tempPath().toUtf8() + "/klavoria-fulldisk-XXXXXX";
    if (!mkdtemp(folder.data())) {
        g_tmpfsSkipReason = QStringLiteral("no temporary folder");
        return;
    }
    if (unshare(CLONE_NEWNS) != 0
        || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
        g_tmpfsSkipReason = QStringLiteral("cannot mount a tmpfs here (%1): the file size limit rows stand for it")
                                .arg(QString::fromLocal8Bit(strerror(errno)));
        rmdir(folder.constData());
        return;
    }
    g_tmpfs = QString::fromUtf8(folder);
}

void unmountSmallTmpfs()
{
    if (g_tmpfs.isEmpty())
        return;
    umount2(QFile::encodeName(g_tmpfs).constData(), MNT_DETACH);
    rmdir(QFile::encodeName(g_tmpfs).constData());
}

// Writes until the file system says it is full.
bool fill(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Any write past offset 0 fails, as on a full disk, until destroyed.
class FileSizeLimit
{
public:
    FileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, m_old.rlim_max};
        m_ok = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestSaveFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        TestSupport::resetProgramState();
        if (!g_tmpfs.isEmpty()) {
            for (const QString &name : entries(g_tmpfs))
                QFile::remove(QDir(g_tmpfs).filePath(name));
        }
    }

    void failedSaveIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("oldFile");
        for (const bool old : {true, false}) {
            const char *suffix = old ? "" : "NoOldFile";
            QTest::addRow("folderAtTheName%s", suffix) << QStringLiteral("folder") << old;
            QTest::addRow("readOnlyFolder%s", suffix) << QStringLiteral("readOnly") << old;
            QTest::addRow("fullTmpfs%s", suffix) << QStringLiteral("tmpfs") << old;
            QTest::addRow("fileSizeLimit%s", suffix) << QStringLiteral("limit") << old;
        }
        // Open, write and flush succeed; only the last step, putting the new
        // file in place of the old one, is refused: in a sticky folder the
        // old file belongs to someone else, or it is a mount point.
        QTest::addRow("stickyFolder") << QStringLiteral("sticky") << true;
        QTest::addRow("mountedOver") << QStringLiteral("mounted") << true;
    }

    void failedSaveIsShown()
    {
        QFETCH(QString, kind);
        QFETCH(bool, oldFile);
        if (kind == QLatin1String("tmpfs") && g_tmpfs.isEmpty())
            QSKIP(qPrintable(g_tmpfsSkipReason));
        if (kind == QLatin1String("folder") && oldFile)
            QSKIP("a folder at the name leaves no room for an old file");

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString folder = kind == QLatin1String("tmpfs") ? g_tmpfs : home.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(folder));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        const QString path = QDir(folder).filePath(FileName);
        if (oldFile) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(OldFile), OldFile.size());
        }
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(folder).mkdir(FileName));
        if (kind == QLatin1String("tmpfs"))
            QVERIFY(fill(folder));
        if (kind == QLatin1String("sticky")) {
            if (geteuid() != 0)
                QSKIP("needs root, to leave a file of another user in the folder");
            QVERIFY(::chmod(QFile::encodeName(home.path()).constData(), 0711) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
            // Writable by anyone, so the save gets as far as the rename.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        }
        // Unmounted with the temporary folder's removal at the latest.
        const QByteArray mountPoint = QFile::encodeName(path);
        const auto unmount = qScopeGuard([&] {
            if (kind == QLatin1String("mounted"))
                umount2(mountPoint.constData(), MNT_DETACH);
        });
        if (kind == QLatin1String("mounted")) {
            if (g_tmpfs.isEmpty())
                QSKIP(qPrintable(g_tmpfsSkipReason));
            QVERIFY(mount(mountPoint.constData(), mountPoint.constData(), nullptr, MS_BIND, nullptr) == 0);
        }
        if (kind == QLatin1String("readOnly")) {
            QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner | QFileDevice::ExeOther));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
        }
        const QStringList before = entries(folder);

        TestSupport::openMainWindow();
        FntrPreferences *prefs = FntrPreferences::obtain();
        prefs->showFront();
        QVERIFY(QTest::qWaitForWindowExposed(prefs));
        auto *fonts = prefs->findChild<QComboBox *>(QStringLiteral("MenuPolicePref"));
        const QString chosen = fonts->itemText(fonts->count() - 1);
        fonts->setCurrentIndex(fonts->count() - 1);
        Q_EMIT fonts->activated(fonts->count() - 1);
        QCOMPARE(Module1::PoliceTexte, chosen);

        auto *save = prefs->findChild<QPushButton *>(QStringLiteral("BtnEnregistrerPrefs"));
        {
            std::unique_ptr<TestSupport::Unprivileged> nobody;
            std::unique_ptr<FileSizeLimit> limit;
            if (kind == QLatin1String("readOnly") || kind == QLatin1String("sticky")) {
                nobody = std::make_unique<TestSupport::Unprivileged>();
                if (!nobody->ok())
                    QSKIP("cannot run without privileges here");
            }
            if (kind == QLatin1String("limit")) {
                limit = std::make_unique<FileSizeLimit>();
                QVERIFY(limit->ok());
            }
            QTest::mouseClick(save, Qt::LeftButton);
        }

        auto *box = prefs->findChild<QMessageBox *>(QStringLiteral("EchecEnregistrement"));
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), QStringLiteral("Les préférences n'ont pas pu être enregistrées."));
        QVERIFY2(box->informativeText().contains(path), qPrintable(box->informativeText()));
        QVERIFY(box->informativeText().size() > path.size() + 2); // the reason too
        QVERIFY(prefs->isVisible());

        if (oldFile)
            QCOMPARE(readFile(path), OldFile);
        else if (kind != QLatin1String("folder"))
            QVERIFY(!QFile::exists(path)); // not even an empty file
        QCOMPARE(entries(folder), before);
        QCOMPARE(Module1::PoliceTexte, chosen);

        box->button(QMessageBox::Ok)->click();
        QVERIFY(prefs->isVisible());
        QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

int main(int argc, char **argv)
{
    mountSmallTmpfs();
    int status = 0;
    {
        QApplication app(argc, argv);
        TestSaveFailures test;
        status = QTest::qExec(&test, argc, argv);
    }
    unmountSmallTmpfs();
    return status;
}

#include "tst_savefailures.moc"
