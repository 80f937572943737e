#pragma once
// The view on top: the next pop-up registers with it.
#include "engine/Object.h"
#include "shell/Singleton.h"

class QZView;

class CurrentTopDialog : public Singleton<CurrentTopDialog> {
public:
    engine::Ref<QZView> mCurrentTopDialog;

    QZView* GetCurrentTopDialog() const;
    void SetCurrentTopDialog(QZView* view);
};
