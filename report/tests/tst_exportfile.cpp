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

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
};

void TestExportFile::replacesOnlyOnCommit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    {
        ExportFile file(path);
        QVERIFY(file.open());
        file.device()->write("new but dropped");
        QCOMPARE(readAll(path), QByteArray("old"));
        // Destroyed without commit: the old file stays, the temporary one goes.
    }
    QCOMPARE(readAll(path), QByteArray("old"));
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
    QCOMPARE(QFileInfo(file.writePath()).absolutePath(), QFileInfo(path).absolutePath());
    QCOMPARE(file.scratchFolder(), QFileInfo(path).absolutePath());
    QFile named(file.writePath());
    QVERIFY(named.open(QIODevice::WriteOnly));
    named.write("zip");
    named.close();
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
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("through the link"));
}

void TestExportFile::devicesAndPipesAreWrittenInPlace()
{
    // A character device: /dev/null stays what it is.
    {
        ExportFile file(QStringLiteral("/dev/null"));
        QVERIFY(file.open());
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
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
        char buf[32] = {};
        const ssize_t got = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        QCOMPARE(QByteArray(buf, int(got)), named ? QByteArray("by name") : QByteArray("streamed"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("pipe")});
}

void TestExportFile::noPermission()
{
    if (::geteuid() == 0)
        QSKIP("root may write anywhere");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    QVERIFY(!writeStreamed(dir.filePath(QStringLiteral("x.csv")), "x", &error));
    QVERIFY2(error.contains(QStringLiteral("no permission")), qPrintable(error));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
