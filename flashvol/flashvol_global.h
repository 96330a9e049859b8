/*
 * Exports the finder's symbols while its library is built and imports them in every other user.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FLASHVOL_LIBRARY)
#  define FLASHVOL_EXPORT Q_DECL_EXPORT
#else
#  define FLASHVOL_EXPORT Q_DECL_IMPORT
#endif
