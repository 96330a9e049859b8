/*
 * Marks Setform exported when building with SETFORM_LIBRARY, and imported otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(SETFORM_LIBRARY)
#  define SETFORM_EXPORT Q_DECL_EXPORT
#else
#  define SETFORM_EXPORT Q_DECL_IMPORT
#endif
