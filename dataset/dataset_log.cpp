/*
 * Defines lcDataset under the category name logdesk.dataset.
 */
#include "dataset_log.h"

Q_LOGGING_CATEGORY(lcDataset, "logdesk.dataset")
