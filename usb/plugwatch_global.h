/*
 * Defines PLUGWATCH_EXPORT: exports when building the library, imports otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PLUGWATCH_LIBRARY)
#  define PLUGWATCH_EXPORT Q_DECL_EXPORT
#else
/* Import side, used by code that links against the library. */
#  define PLUGWATCH_EXPORT Q_DECL_IMPORT
#endif
