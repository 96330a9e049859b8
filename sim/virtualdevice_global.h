/*
 * Gives VIRTUALDEVICE_EXPORT export linkage when VIRTUALDEVICE_LIBRARY is defined, import linkage
 * otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(VIRTUALDEVICE_LIBRARY)
#  define VIRTUALDEVICE_EXPORT Q_DECL_EXPORT
#else
#  define VIRTUALDEVICE_EXPORT Q_DECL_IMPORT
#endif
