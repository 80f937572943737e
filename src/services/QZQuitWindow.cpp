/*
 * Both answers close the pop-up; Exit does so before sending the app to the background.
 */
#include "services/QZQuitWindow.h"

#include "services/Utils.h"

void QZQuitWindow::Exit() {
    Close(true);
    Utils::SentToBack();
}

void QZQuitWindow::Cancel() { Close(true); }

PELLORIA_COMPONENT(QZQuitWindow);
