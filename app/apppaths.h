#pragma once

#include <QString>

// Where the program keeps its options file and its History folder.
//
// A portable install (the program's directory is writable, and no installed data folder lies
// beside it) keeps both next to the program, as it always did. An installed program keeps them in the user's own folders (the per-user
// configuration and data locations), so it never needs administrator rights and never loses
// what it stored. The demo mode keeps its own pair in a "demo" folder beside the real ones, so a
// demonstration never mixes with real downloads.
class AppPaths
{
public:
    // The paths of a program in appDir. configDir and dataDir are the per-user folders used
    // when appDir is not writable.
    AppPaths(const QString& appDir, const QString& configDir, const QString& dataDir, bool demo);

    // The paths of the running program, with the demo flag set at start-up.
    static AppPaths current();
    static void setDemoMode(bool demo);
    static bool demoMode();

    // The installed folders of the translations and of the manuals, beside the program's folder.
    static QString installedDataDir();
    static QString installedDocDir();

    bool isPortable() const { return m_portable; }
    // The options file, "options.xml".
    QString optionsFile() const;
    // The folder of stored downloads, "History". Not created here.
    QString historyDir() const;

private:
    QString m_configBase;
    QString m_dataBase;
    bool m_portable = false;
};
