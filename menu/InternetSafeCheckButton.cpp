/*
 * Asks the connectivity checker on each click, then either forwards the click through Click() or
 * raises the overlay, keeping no state between clicks.
 */
#include "menu/InternetSafeCheckButton.h"

#include "core/InternetConnectivityChecker.h"
#include "menu/InternetProblemUI.h"

void InternetSafeCheckButton::OnPointerClick(const ui::PointerEventData& /*data*/) {
    if (InternetConnectivityChecker::Instance()->IsInternetConnectionAvailable()) {
        Click();
        return;
    }
    InternetProblemUI::Instance()->ActivateCanvas();
}
