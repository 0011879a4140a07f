// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences file: exact bytes on disk, reading back, damaged, hostile
// or blocking files, links, and writes that cannot succeed.

#include "settings/FontFamilies.h"
#include "settings/Module1.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The preferences file is expected under this exact name, space included, inside the folder that
// XDG_CONFIG_HOME points to.
const QString FileName = QStringLiteral("Prefs Klavoria.klav");

// Each int is narrowed to char, so values such as 0xFF or 0xC3 end up as the raw bytes of the file
// format without escaped string literals.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// A failed QVERIFY here records the failure and returns only from this helper, so the calling test
// goes on and fails at its next check.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A file that cannot be opened yields a marker instead of empty bytes, so comparing it with any
// expected record fails visibly.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

} // namespace

class TestPrefs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder;   // the preferences folder LirePrefs must find
    // Tests that change XDG_CONFIG_HOME build their own path instead of using this one.
    QString filePath() const { return QDir(m_folder).filePath(FileName); }

private Q_SLOTS:
    void init()
    {
        // Module state is cleared first so a folder or defaults found by the previous test cannot
        // carry over.
        Module1::resetForTesting();
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // Traversable by "nobody" for the permission cases.
        QFile::setPermissions(m_home->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther);
        m_folder = m_home->filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(m_folder));
        // The tests compare PrefsFolder with this value to check that reads and writes used it.
        qputenv("XDG_CONFIG_HOME", m_folder.toUtf8());
        // The names these tests store count as installed families.
        TestSupport::useFontList({QStringLiteral("Arial"), QStringLiteral("Abc"), QStringLiteral("Xy")});
    }

    void cleanup()
    {
        // Give write access back so the temporary folder can be removed.
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
        // Deleting the QTemporaryDir removes the whole tree, which needs the write access restored
        // just above.
        m_home.reset();
    }

    // The format is one length byte, that many UTF-8 bytes of name, then the row as two bytes, low
    // byte first.
    void writeThenRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("readName");
        QTest::addColumn<qint64>("readRow");

        // An empty name is read back as the first installed font.
        QTest::newRow("empty") << QString() << qint64(0) << bytes({0, 0, 0})
                               << QStringLiteral("Arial") << qint64(0);
        QTest::newRow("ascii") << QStringLiteral("Arial") << qint64(5)
                               << bytes({5, 'A', 'r', 'i', 'a', 'l', 5, 0})
                               << QStringLiteral("Arial") << qint64(5);
        QTest::newRow("accented") << QStringLiteral("Numéro") << qint64(13)
                                  << bytes({7, 'N', 'u', 'm', 0xC3, 0xA9, 'r', 'o', 13, 0})
                                  << QStringLiteral("Numéro") << qint64(13);
        // Row -1 is kept as its low 16 bits, 0xFFFF, and comes back as -1 because the two bytes
        // are read as signed.
        QTest::newRow("minusOne") << QStringLiteral("T") << qint64(-1)
                                  << bytes({1, 'T', 0xFF, 0xFF}) << QStringLiteral("T")
                                  << qint64(-1);
        // 40000 = 0x9C40: only the low 16 bits are kept, read back signed.
        QTest::newRow("row40000") << QStringLiteral("T") << qint64(40000)
                                  << bytes({1, 'T', 0x40, 0x9C}) << QStringLiteral("T")
                                  << qint64(40000 - 65536);

        // 253 ASCII bytes plus the two bytes of "é" make 255, the largest length one byte can
        // hold, so this name fits exactly.
        const QString a253(253, QLatin1Char('a'));
        const QByteArray a253bytes(253, 'a');
        QTest::newRow("255bytes") << a253 + QStringLiteral("é") << qint64(2)
                                  << bytes({255}) + a253bytes + bytes({0xC3, 0xA9, 2, 0})
                                  << a253 + QStringLiteral("é") << qint64(2);
        // Byte 255 would be the first half of "é": the whole "é" goes.
        const QString a254(254, QLatin1Char('a'));
        // 254 + 2 = 256 bytes would not fit, and the cut falls inside "é", so the stored name ends
        // after the 254 "a" and the 44 "b" are lost as well.
        QTest::newRow("300cutInE")
            << a254 + QStringLiteral("é") + QString(44, QLatin1Char('b')) << qint64(3)
            << bytes({254}) + QByteArray(254, 'a') + bytes({3, 0}) << a254 << qint64(3);
        // A four-byte character (two UTF-16 units) straddling the limit.
        QTest::newRow("300cutInEmoji")
            << a253 + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(43, QLatin1Char('b'))
            << qint64(4) << bytes({253}) + a253bytes + bytes({4, 0}) << a253 << qint64(4);
    }

    void writeThenRead()
    {
        QFETCH(QString, name);
        QFETCH(qint64, row);
        QFETCH(QByteArray, expected);
        QFETCH(QString, readName);
        QFETCH(qint64, readRow);

        // Defaults from an earlier read must survive the write untouched.
        Module1::PoliceDefautPref = QStringLiteral("Old default");
        Module1::ItemTailleDefautPref = 7;
        Module1::PoliceTexte = name;
        Module1::ItemTaillePolice = row;
        // EcrirePrefs gives an empty result on success and a failure record otherwise, hence the
        // negation.
        QVERIFY(!Module1::EcrirePrefs());

        // The write records the folder it found, even when no read came before it.
        QCOMPARE(Module1::PrefsFolder.value_or(QString()), m_folder);
        const QByteArray written = readFile(filePath());
        QCOMPARE(written, expected);
        // A record is always the length byte, the name and two row bytes. at(0) is a signed char,
        // so without the cast a length of 255 would count as -1 and give 2.
        QCOMPARE(written.size(), 3 + static_cast<quint8>(written.at(0)));
        QCOMPARE(Module1::PoliceTexte, name);
        QCOMPARE(Module1::ItemTaillePolice, row);
        // Writing leaves the defaults from the earlier read alone.
        QCOMPARE(Module1::PoliceDefautPref, QStringLiteral("Old default"));
        QCOMPARE(Module1::ItemTailleDefautPref, qint64(7));

        Module1::resetForTesting();
        // Only the family the read should yield is installed, so the check shows how the read
        // resolves the stored name.
        TestSupport::useFontList({readName});
        if (readName.isNull())
            readName = FontFamilies::defaultFamily();
        // A read sets both the current values and the defaults to what it found.
        Module1::LirePrefs();
        QCOMPARE(Module1::PoliceTexte, readName);
        QCOMPARE(Module1::ItemTaillePolice, readRow);
        QCOMPARE(Module1::PoliceDefautPref, readName);
        QCOMPARE(Module1::ItemTailleDefautPref, readRow);
    }

    // Every failed read here falls back to Helvetica and size 2. Bytes after a complete record are
    // ignored.
    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");     // how the name is occupied
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("readName"); // what LirePrefs must give
        QTest::addColumn<qint64>("readRow");

        const QString helvetica = QStringLiteral("Helvetica");
        const QByteArray good = bytes({5, 'A', 'r', 'i', 'a', 'l', 5, 0});
        QTest::newRow("missing") << QStringLiteral("none") << QByteArray() << helvetica << qint64(2);
        QTest::newRow("empty") << QStringLiteral("file") << QByteArray() << helvetica << qint64(2);
        QTest::newRow("oneByte") << QStringLiteral("file") << bytes({5}) << helvetica << qint64(2);
        // The length byte says 9, but only 7 bytes follow it.
        QTest::newRow("lengthTooLarge") << QStringLiteral("file") << bytes({9, 'A', 'r', 'i', 'a', 'l', 5, 0})
                                        << helvetica << qint64(2);
        QTest::newRow("halfRow") << QStringLiteral("file") << bytes({5, 'A', 'r', 'i', 'a', 'l', 5}) << helvetica
                                 << qint64(2);
        QTest::newRow("trailing") << QStringLiteral("file") << good + QByteArray("\x01\x02 more text")
                                  << QStringLiteral("Arial") << qint64(5);
        QTest::newRow("folder") << QStringLiteral("folder") << QByteArray() << helvetica << qint64(2);
        QTest::newRow("danglingLink") << QStringLiteral("dangling") << QByteArray() << helvetica << qint64(2);
        QTest::newRow("unreadable") << QStringLiteral("unreadable") << good << helvetica << qint64(2);
        // Names whose read would never return, or return too much.
        QTest::newRow("fifo") << QStringLiteral("fifo") << QByteArray() << helvetica << qint64(2);
        QTest::newRow("fifoSilentWriter") << QStringLiteral("fifoWriter") << QByteArray() << helvetica
                                          << qint64(2);
        QTest::newRow("device") << QStringLiteral("device") << QByteArray() << helvetica << qint64(2);
        QTest::newRow("linkLoop") << QStringLiteral("loop") << QByteArray() << helvetica << qint64(2);
        // The record at the start is valid, yet the expected result is the fallback, so a file of
        // this size is refused rather than read in part.
        QTest::newRow("200MB") << QStringLiteral("huge") << good << helvetica << qint64(2);
    }

    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, readName);
        QFETCH(qint64, readRow);

        // For "unreadable" a good file is written here, and its permissions are removed just
        // before the read.
        if (kind == QLatin1String("file") || kind == QLatin1String("unreadable"))
            writeFile(filePath(), content);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(m_folder).mkdir(FileName));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(m_home->filePath(QStringLiteral("gone.klav")), filePath()));
        // Declared outside the branches so it can be stopped after the read. For rows that never
        // start it, kill and waitForFinished do nothing.
        QProcess writer;
        if (kind.startsWith(QLatin1String("fifo"))) {
            const QString fifo = m_home->filePath(QStringLiteral("fifo"));
            // The FIFO lives in the home folder and is reached through a link at the file name.
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, filePath()));
            if (kind == QLatin1String("fifoWriter")) {
                // Holds the FIFO open for writing and never writes (opened
                // read-write, so as not to wait for a reader itself).
                writer.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                    QStringLiteral("exec 3<>\"$0\"; echo open; exec sleep 60"), fifo});
                // Waits for "open" on the shell's output so the FIFO is already held open when the
                // read starts.
                QVERIFY(writer.waitForReadyRead(10000));
            }
        } else if (kind == QLatin1String("device")) {
            // /dev/zero never ends, so a read to end of file would never return.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), filePath()));
        } else if (kind == QLatin1String("loop")) {
            const QString other = m_home->filePath(QStringLiteral("other"));
            // The two links point at each other, so resolving either one never reaches a file.
            QVERIFY(QFile::link(filePath(), other));
            QVERIFY(QFile::link(other, filePath()));
        } else if (kind == QLatin1String("huge")) {
            const QString huge = m_home->filePath(QStringLiteral("huge"));
            writeFile(huge, content);
            QVERIFY(QFile::resize(huge, 200 * 1024 * 1024)); // sparse: costs no disk
            QVERIFY(QFile::link(huge, filePath()));
        }
        // Taken after setup so the final check compares against exactly what setup made.
        // QDir::System makes links to FIFOs and devices count as entries.
        const QStringList before = QDir(m_folder).entryList(QDir::AllEntries | QDir::System
                                                            | QDir::NoDotAndDotDot);

        if (kind == QLatin1String("unreadable")) {
            // With no permissions left, a privileged process could still read the file, so the
            // read below runs as an unprivileged user.
            QVERIFY(QFile::setPermissions(filePath(), QFileDevice::Permissions()));
            // The user change lasts only for this scope. If it fails, the row is skipped rather
            // than run with rights that would read the file.
            TestSupport::Unprivileged nobody;
            if (!nobody.ok())
                QSKIP("cannot run without privileges here");
            Module1::LirePrefs();
        } else {
            Module1::LirePrefs();
        }
        writer.kill();
        writer.waitForFinished();

        QCOMPARE(Module1::PoliceTexte, readName);
        QCOMPARE(Module1::ItemTaillePolice, readRow);
        QCOMPARE(Module1::PoliceDefautPref, readName);
        QCOMPARE(Module1::ItemTailleDefautPref, readRow);
        QCOMPARE(Module1::PrefsFolder.value_or(QString()), m_folder);
        // Reading never creates, replaces or removes anything.
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 before);
    }

    // Each row puts a raw name inside an otherwise well-formed record and says whether the name
    // must come back unchanged.
    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("keptAsIs");

        QTest::newRow("installed") << QByteArray("Arial") << true;
        QTest::newRow("notInstalled") << QByteArray("Nowhere Sans") << false;
        QTest::newRow("alias") << QByteArray("Helvetica") << false;
        QTest::newRow("semicolon") << QByteArray("Foo;Bar") << false;
        QTest::newRow("installedThenSemicolon") << QByteArray("Arial;") << false;
        QTest::newRow("colon") << QByteArray("Foo:Bar") << false;
        QTest::newRow("controls") << QByteArray("Foo\x01\x07\x1b[31m") << false;
        QTest::newRow("newline") << QByteArray("Arial\nArial") << false;
        // The explicit size keeps the embedded NUL and the bytes after it.
        QTest::newRow("nul") << QByteArray("Ari\0al", 6) << false;
        QTest::newRow("rightToLeftMark") << QByteArray("\xE2\x80\x8F" "Arial") << false;
        QTest::newRow("invalidUtf8") << QByteArray("A\xFF\xC3" "B") << false;
        // The fixed seed gives the same 255 pseudo-random bytes on every run, filling the longest
        // name one length byte allows.
        QByteArray noise(255, Qt::Uninitialized);
        quint32 seed = 12345;
        for (char &c : noise) {
            seed = seed * 1103515245 + 12345;
            c = char(seed >> 16);
        }
        QTest::newRow("255noise") << noise << false;
    }

    // A name from the file reaches the program only as a family the text
    // can carry: an installed one as it stands, otherwise the one that
    // draws it or the default.
    void hostileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, keptAsIs);
        // Every name here is at most 255 bytes, so its size fits the length byte. The row is 3.
        writeFile(filePath(), bytes({int(name.size())}) + name + bytes({3, 0}));
        Module1::LirePrefs();

        const QString read = Module1::PoliceTexte;
        // The family that was read is printed on failure, so a rejected name shows up in the test
        // log.
        QVERIFY2(FontFamilies::isCarriable(read), qPrintable(read));
        if (keptAsIs)
            QCOMPARE(read, QString::fromUtf8(name));
        else
            QVERIFY(read == FontFamilies::defaultFamily()
                    || QFontDatabase::families().contains(read));
        // The default takes the resolved family, not the raw bytes from the file.
        QCOMPARE(Module1::PoliceDefautPref, read);
        QCOMPARE(Module1::ItemTaillePolice, qint64(3));
    }

    void linkIsFollowed_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << false;
        QTest::newRow("relative") << true;
    }

    // Reads through a link at the file name, then writes, and checks that the link stays and its
    // target gets the new record.
    void linkIsFollowed()
    {
        QFETCH(bool, relative);
        const QString realFolder = m_home->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(realFolder));
        const QString real = QDir(realFolder).filePath(QStringLiteral("real.klav"));
        writeFile(real, bytes({3, 'A', 'b', 'c', 9, 0}));
        // A relative target is resolved against the link's own folder, config, so ../elsewhere
        // reaches the folder made above.
        const QString target = relative ? QStringLiteral("../elsewhere/real.klav") : real;
        QVERIFY(QFile::link(target, filePath()));

        Module1::LirePrefs();
        QCOMPARE(Module1::PoliceTexte, QStringLiteral("Abc"));
        QCOMPARE(Module1::ItemTaillePolice, qint64(9));

        Module1::PoliceTexte = QStringLiteral("Xy");
        Module1::ItemTaillePolice = 1;
        // A write that replaced the link with a plain file would fail the next two checks.
        QVERIFY(!Module1::EcrirePrefs());
        QVERIFY(QFileInfo(filePath()).isSymLink());
        // symLinkTarget returns the resolved absolute path, so both rows compare against real.
        QCOMPARE(QFile::symLinkTarget(filePath()), real);
        QCOMPARE(readFile(real), bytes({2, 'X', 'y', 1, 0}));
    }

    void failedWriteKeepsOldFile()
    {
        const QByteArray old = bytes({3, 'O', 'l', 'd', 6, 0});
        writeFile(filePath(), old);
        // Owner write is dropped, leaving only read and traverse. Cleanup gives write access back.
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadOther
                                                    | QFileDevice::ExeOther));
        Module1::PoliceTexte = QStringLiteral("New");
        Module1::ItemTaillePolice = 1;
        {
            TestSupport::Unprivileged nobody;
            if (!nobody.ok())
                QSKIP("cannot run without privileges here");
            // The failure must carry a non-empty reason and the path it was writing.
            const auto failure = Module1::EcrirePrefs();
            QVERIFY(failure);
            QVERIFY(!failure->reason.isEmpty());
            QCOMPARE(failure->path, filePath());
        }
        QCOMPARE(readFile(filePath()), old);
        // Only the old file may remain, so a failed write must leave no other file behind in the
        // folder.
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{FileName});
    }

    // With a folder at the file name, the write fails with that path and the folder is neither
    // removed nor replaced.
    void folderAtTheNameIsLeftAlone()
    {
        QVERIFY(QDir(m_folder).mkdir(FileName));
        Module1::PoliceTexte = QStringLiteral("New");
        const auto failure = Module1::EcrirePrefs();
        QVERIFY(failure);
        QCOMPARE(failure->path, filePath());
        QVERIFY(QFileInfo(filePath()).isDir());
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{FileName});
    }

    void writeBeforeAnyReadFindsTheFolder()
    {
        // The missing-font start-up path: nothing read yet, folder not made.
        const QString fresh = m_home->filePath(QStringLiteral("fresh/config"));
        // The fresh folder does not exist yet, so the write must create every missing level of the
        // path.
        qputenv("XDG_CONFIG_HOME", fresh.toUtf8());
        // init reset the module and no read has run since, so no folder is known yet.
        QVERIFY(!Module1::PrefsFolder);
        Module1::PoliceTexte = QStringLiteral("Ab");
        Module1::ItemTaillePolice = 0;
        QVERIFY(!Module1::EcrirePrefs());
        QCOMPARE(Module1::PrefsFolder.value_or(QString()), fresh);
        // Row 0 is stored as two zero bytes after the two-byte name.
        QCOMPARE(readFile(QDir(fresh).filePath(FileName)), bytes({2, 'A', 'b', 0, 0}));
        // Writing sets no defaults; only a read does.
        QVERIFY(Module1::PoliceDefautPref.isEmpty());
    }
};

QTEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
