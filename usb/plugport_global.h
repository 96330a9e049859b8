/*
 * Defines PLUGPORT_EXPORT: exports when building the library, imports otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PLUGPORT_LIBRARY)
#  define PLUGPORT_EXPORT Q_DECL_EXPORT
#else
/* Import side, used by code that links against the library. */
#  define PLUGPORT_EXPORT Q_DECL_IMPORT
#endif
