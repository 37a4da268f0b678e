/*
 * Constructor and destructor are defaulted here and add no behaviour.
 */
#include "core/AppManager.h"

AppManager::AppManager() = default;
AppManager::~AppManager() = default;
