/*
 * Defines COMPORT_EXPORT as an export while the comport library is built and as an import
 * everywhere else.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(COMPORT_LIBRARY)
#  define COMPORT_EXPORT Q_DECL_EXPORT
#else
#  define COMPORT_EXPORT Q_DECL_IMPORT
#endif
