/*
 * Decides where the options file and the History folder live. The constructor picks the bases
 * once: the program's own folder for a portable install, or the per-user config and data folders
 * otherwise. The getters then only append fixed names. current() reads a file-local demo flag on
 * every call, so paths built before setDemoMode ran do not get the demo folder.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Read by every current() call; it stays false until setDemoMode sets it.
bool g_demo = false;

QString withDemo(const QString& base, bool demo)
{
    // Demo paths sit one level below the base: a base of a/b gives a/b/demo.
    return demo ? base + QStringLiteral("/demo") : base;
}

} // namespace

AppPaths::AppPaths(const QString& appDir, const QString& configDir, const QString& dataDir, bool demo)
{
    const QFileInfo dir(appDir);
    // An installed program (its data folder beside it) never writes into the installed tree, not
    // even when run by the superuser, for whom every folder is writable.
    const bool installed = QFileInfo(QDir(appDir).filePath(QStringLiteral(LOGDESK_DATA_DIR))).isDir();
    // Portable needs all three: the folder exists, it is writable, and no installed data folder
    // lies beside it.
    m_portable = dir.isDir() && dir.isWritable() && !installed;
    if (m_portable) {
        m_configBase = withDemo(appDir, demo);
        // A portable program keeps options and History under one base, so both land in the same
        // folder.
        m_dataBase = m_configBase;
    } else {
        m_configBase = withDemo(configDir, demo);
        m_dataBase = withDemo(dataDir, demo);
    }
}

AppPaths AppPaths::current()
{
    return AppPaths(QCoreApplication::applicationDirPath(),
                    QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), g_demo);
}

QString AppPaths::installedDataDir()
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LOGDESK_DATA_DIR)));
}

QString AppPaths::installedDocDir()
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LOGDESK_DOC_DIR)));
}

void AppPaths::setDemoMode(bool demo)
{
    g_demo = demo;
}

bool AppPaths::demoMode()
{
    return g_demo;
}

QString AppPaths::optionsFile() const
{
    return m_configBase + QStringLiteral("/options.xml");
}

QString AppPaths::historyDir() const
{
    return m_dataBase + QStringLiteral("/History");
}
