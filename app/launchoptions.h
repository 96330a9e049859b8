#pragma once

#include <QString>
#include <QStringList>

// What the program's own command-line options ask for. Anything else on the command line
// (the toolkit's options, say) is left to the application object.
struct LaunchOptions
{
    bool demo = false;     // --demo: the built-in simulated logger, its own options and History
    QString port;          // --port PATH: this serial device instead of a search by USB identity
    QString volume;        // --volume DIR: the samples from this folder instead of the logger's volume
    QString screenshot;    // --screenshot FILE: save the window once connected, then end
    QString language;      // --language EN|CN (upper case): this run's language; the stored choice stays
    bool version = false;  // --version
    bool help = false;     // --help

    bool ok = true;
    QString error;         // why the command line was refused
    QString helpText;      // filled only when an application object exists

    // args as the process received them, the program's name first.
    static LaunchOptions parse(const QStringList& args);
};
