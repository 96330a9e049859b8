/*
 * Exports the library's symbols when it is built with VIEWPANE_LIBRARY defined, and imports them
 * otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(VIEWPANE_LIBRARY)
#  define VIEWPANE_EXPORT Q_DECL_EXPORT
#else
#  define VIEWPANE_EXPORT Q_DECL_IMPORT
#endif
