/*
 * Picks the export macro: it exports when INSTRUM_LIBRARY is defined for the library build and
 * imports otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(INSTRUM_LIBRARY)
#  define INSTRUM_EXPORT Q_DECL_EXPORT
#else
#  define INSTRUM_EXPORT Q_DECL_IMPORT
#endif
