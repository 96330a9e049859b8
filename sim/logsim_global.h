/*
 * Exports symbols when LOGSIM_LIBRARY is defined, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(LOGSIM_LIBRARY)
#  define LOGSIM_EXPORT Q_DECL_EXPORT
#else
#  define LOGSIM_EXPORT Q_DECL_IMPORT
#endif
