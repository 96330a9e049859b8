#pragma once

#include <QString>

// The user's options that the main window owns and hands to the data view: the language code,
// "EN" or "CN" once chosen in the language dialog, whatever the options file held before that.
struct OptionParam
{
    QString language;
    QString profileFolder; // where the parameters dialog last saved or loaded a profile
    QString database;      // the central store's address without its password; empty for none
};
