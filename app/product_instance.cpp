/*
 * Opens the product-instance counter by name and adds this process's count at construction.
 */
#include "app/product_instance.h"

#include "app/environment_checks.h"

ProductInstanceHold::ProductInstanceHold() : semaphore_(ProductInstanceCounterName) { semaphore_.Release(); }

ProductInstanceHold HoldProductInstance() { return ProductInstanceHold(); }
