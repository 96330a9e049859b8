// The file rules of every export: a temporary file renamed into place, devices and pipes written
// in place, failures that leave nothing behind and say why.
#include <exportfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lists hidden and system entries too, so a leftover temporary file of any name shows up when a
// test compares the folder's contents.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Follows the streamed use of ExportFile: open, write through device(), record the errno of a
// short write, then commit; error is written without a null check, so every caller passes one.
bool writeStreamed(const QString& path, const QByteArray& data, QString* error)
{
    ExportFile file(path);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    if (file.device()->write(data) != data.size())
        file.setWriteError(errno);
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

class TestExportFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesOnlyOnCommit();
    void namedWriterReplacesOnCommit();
    void followsSymbolicLink();
    void devicesAndPipesAreWrittenInPlace();
    void noPermission();
    void namesInAnyScript_data();
    void namesInAnyScript();
    void chainOfLinksWritesTheFinalFile();
    void longestNamesAreWrittenAndLongerOnesRefused();
};

void TestExportFile::replacesOnlyOnCommit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A distinct mode, read back at the end to see whether the replacement kept it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    {
        ExportFile file(path);
        QVERIFY(file.open());
        file.device()->write("new but dropped");
        // Before commit the target still holds the old bytes, so the writes went to another file.
        QCOMPARE(readAll(path), QByteArray("old"));
        // Destroyed without commit: the old file stays, the temporary one goes.
    }
    QCOMPARE(readAll(path), QByteArray("old"));
    // Only out.csv is left: dropping the ExportFile removed its temporary file.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("out.csv")});

    QString error;
    QVERIFY2(writeStreamed(path, "new", &error), qPrintable(error));
    QCOMPARE(readAll(path), QByteArray("new"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("out.csv")});
    // The replacement keeps the rights of the file it replaced.
    const QFileDevice::Permissions ownerGroupOther(0x7077);
    QCOMPARE(QFileInfo(path).permissions() & ownerGroupOther,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

void TestExportFile::namedWriterReplacesOnCommit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ExportFile file(path);
    QVERIFY(file.openNamed());
    // The file to write by name lies in the target's own folder, and so does the scratch folder.
    QCOMPARE(QFileInfo(file.writePath()).absolutePath(), QFileInfo(path).absolutePath());
    QCOMPARE(file.scratchFolder(), QFileInfo(path).absolutePath());
    QFile named(file.writePath());
    QVERIFY(named.open(QIODevice::WriteOnly));
    named.write("zip");
    named.close();
    // The target does not exist until commit renames the written file into place.
    QVERIFY(!QFile::exists(path));
    QVERIFY(file.commit());
    QCOMPARE(readAll(path), QByteArray("zip"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestExportFile::followsSymbolicLink()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QFile f(real);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::link(real, link));
    QString error;
    QVERIFY2(writeStreamed(link, "through the link", &error), qPrintable(error));
    // The link itself is kept and the bytes land in the file it points to.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("through the link"));
}

void TestExportFile::devicesAndPipesAreWrittenInPlace()
{
    // A character device: /dev/null stays what it is.
    {
        ExportFile file(QStringLiteral("/dev/null"));
        QVERIFY(file.open());
        // A character device is written directly, not replaced by a renamed file.
        QVERIFY(file.writesInPlace());
        file.device()->write("nothing");
        QVERIFY(file.commit());
        struct stat st;
        QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
    }
    // A named pipe, streamed and by name: the reader gets the bytes, the pipe stays a pipe.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Both ways of opening are tried on the same pipe: streamed through device(), and by name
    // through writePath().
    for (bool named : {false, true}) {
        // Opened without waiting for a writer, so this thread can write next.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        ExportFile file(fifo);
        if (named) {
            QVERIFY(file.openNamed());
            QFile scratch(file.writePath());
            QVERIFY(scratch.open(QIODevice::WriteOnly));
            scratch.write("by name");
            scratch.close();
        } else {
            QVERIFY(file.open());
            file.device()->write("streamed");
        }
        // The reader end opened above must exist before commit, or the write would have no reader.
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
        char buf[32] = {};
        const ssize_t got = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        QCOMPARE(QByteArray(buf, int(got)), named ? QByteArray("by name") : QByteArray("streamed"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
    // Only the pipe remains, so neither way left a scratch file in the folder.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("pipe")});
}

void TestExportFile::noPermission()
{
    if (::geteuid() == 0)
        QSKIP("root may write anywhere");
    QTemporaryDir dir;
    // Without write permission on the folder no file can be created in it.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    QVERIFY(!writeStreamed(dir.filePath(QStringLiteral("x.csv")), "x", &error));
    QVERIFY2(error.contains(QStringLiteral("no permission")), qPrintable(error));
    // Gives write permission back so QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestExportFile::namesInAnyScript_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    // An empty folder means the file goes straight into the temporary folder.
    QTest::newRow("Chinese") << QString() << QStringLiteral("温度记录.pdf");
    QTest::newRow("accented, in an accented folder") << QStringLiteral("Téléchargements")
                                                     << QStringLiteral("température.xlsx");
    QTest::newRow("emoji and symbols") << QString() << QStringLiteral("✓ 🌡 café.csv");
}

// Whatever the locale: the C++ library's own is "C" in every program that does not set one.
void TestExportFile::namesInAnyScript()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QString where = dir.path();
    if (!folder.isEmpty()) {
        QVERIFY(QDir(where).mkdir(folder));
        where = QDir(where).filePath(folder);
    }
    const QString path = QDir(where).filePath(name);
    QString error;
    QVERIFY2(writeStreamed(path, "first", &error), qPrintable(error));
    // The second write replaces an existing file, so the rename path is tried with the same name.
    QVERIFY2(writeStreamed(path, "second", &error), qPrintable(error));
    QCOMPARE(readAll(path), QByteArray("second"));
    // Exactly one entry with the very name given: the name came through encoding unchanged and no
    // temporary file was left.
    QCOMPARE(entries(where), QStringList{name});
}

void TestExportFile::chainOfLinksWritesTheFinalFile()
{
    // top.pdf -> l1/mid.pdf -> ../real/final.pdf, the last one relative to its own folder.
    QTemporaryDir dir;
    QDir d(dir.path());
    QVERIFY(d.mkdir(QStringLiteral("l1")) && d.mkdir(QStringLiteral("real")));
    const QString final = d.filePath(QStringLiteral("real/final.pdf"));
    // The target of mid.pdf is relative to l1, so it must be resolved from that link's folder and
    // not from the folder of top.pdf.
    QVERIFY(::symlink("../real/final.pdf", QFile::encodeName(d.filePath(QStringLiteral("l1/mid.pdf"))).constData()) == 0);
    QVERIFY(::symlink("l1/mid.pdf", QFile::encodeName(d.filePath(QStringLiteral("top.pdf"))).constData()) == 0);

    QString error;
    // Dangling at first: the file at the end is made; then it is replaced.
    for (const QByteArray& content : {QByteArray("new"), QByteArray("newer")}) {
        QVERIFY2(writeStreamed(d.filePath(QStringLiteral("top.pdf")), content, &error), qPrintable(error));
        QCOMPARE(readAll(final), content);
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("top.pdf"))).isSymLink());
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("l1/mid.pdf"))).isSymLink());
        // The written file stands alone in real and l1 still holds only its link, so resolving the
        // chain created nothing beside them.
        QCOMPARE(entries(d.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("final.pdf")});
        QCOMPARE(entries(d.filePath(QStringLiteral("l1"))), QStringList{QStringLiteral("mid.pdf")});
    }

    // Links that lead round in a circle are refused, and say so.
    QVERIFY(::symlink("b.csv", QFile::encodeName(d.filePath(QStringLiteral("a.csv"))).constData()) == 0);
    QVERIFY(::symlink("a.csv", QFile::encodeName(d.filePath(QStringLiteral("b.csv"))).constData()) == 0);
    // a.csv and b.csv point at each other, so the chain never reaches a file.
    QVERIFY(!writeStreamed(d.filePath(QStringLiteral("a.csv")), "x", &error));
    QVERIFY2(error.contains(QStringLiteral("circle")), qPrintable(error));
}

void TestExportFile::longestNamesAreWrittenAndLongerOnesRefused()
{
    QTemporaryDir dir;
    // 255 bytes, the most a name may have: 4 + 83 * 3 + 2.
    const QString longest = QStringLiteral("data") + QString(83, QChar(0x6E29)) + QStringLiteral(".x");
    // The limit counts encoded bytes, not characters, so the check is on the encoded name.
    QCOMPARE(QFile::encodeName(longest).size(), 255);
    QString error;
    QVERIFY2(writeStreamed(dir.filePath(longest), "long", &error), qPrintable(error));
    QCOMPARE(readAll(dir.filePath(longest)), QByteArray("long"));

    // One more character makes the name 256 bytes, one over the most allowed.
    ExportFile tooLong(dir.filePath(QLatin1Char('a') + longest));
    // openNamed refuses the name before anything is written.
    QVERIFY(!tooLong.openNamed());
    QVERIFY2(tooLong.errorString().contains(QStringLiteral("too long")), qPrintable(tooLong.errorString()));
    // The refused name left nothing behind; only the longest name's file is there.
    QCOMPARE(entries(dir.path()), QStringList{longest});
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
