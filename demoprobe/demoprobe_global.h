/*
 * Exports the driver's symbols while its library is built and imports them in every other user.
 */
#pragma once

#include <QtGlobal>

#if defined(DEMOPROBE_LIBRARY)
#define DEMOPROBE_EXPORT Q_DECL_EXPORT
#else
#define DEMOPROBE_EXPORT Q_DECL_IMPORT
#endif
