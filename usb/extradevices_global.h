/*
 * Defines EXTRADEVICES_EXPORT: exports when building the library, imports otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(EXTRADEVICES_LIBRARY)
#  define EXTRADEVICES_EXPORT Q_DECL_EXPORT
#else
#  define EXTRADEVICES_EXPORT Q_DECL_IMPORT
#endif
