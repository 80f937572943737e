/*
 * Reads and replaces the single top view reference; passing null clears it.
 */
#include "shell/CurrentTopDialog.h"

#include "shell/QZView.h"

QZView* CurrentTopDialog::GetCurrentTopDialog() const { return mCurrentTopDialog.get(); }

void CurrentTopDialog::SetCurrentTopDialog(QZView* view) { mCurrentTopDialog = view; }
