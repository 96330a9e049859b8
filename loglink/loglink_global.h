/*
 * Exports the library's classes while it is built, and imports them everywhere else.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(LOGLINK_LIBRARY)
#  define LOGLINK_EXPORT Q_DECL_EXPORT
#else
#  define LOGLINK_EXPORT Q_DECL_IMPORT
#endif
