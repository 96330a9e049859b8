/*
 * Switches the library's symbols between export, when the report library itself is built, and
 * import.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(REPORT_LIBRARY)
#  define REPORT_EXPORT Q_DECL_EXPORT
#else
#  define REPORT_EXPORT Q_DECL_IMPORT
#endif
