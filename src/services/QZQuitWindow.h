#pragma once
// The plain quit pop-up: leave the game (to the background) or stay.
#include "engine/Registry.h"
#include "shell/QZFloatDialog.h"

class QZQuitWindow : public QZFloatDialog {
public:
    // Closes and sends the app to the background; the game keeps running there.
    void Exit();
    void Cancel();

    static void Describe(engine::ComponentType<QZQuitWindow>& t) {
        QZFloatDialog::Describe(t);
        t.Handler("Exit", &QZQuitWindow::Exit);
        t.Handler("Cancel", &QZQuitWindow::Cancel);
    }
};
