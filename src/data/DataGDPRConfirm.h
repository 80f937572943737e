#pragma once
// The player's answer to the data-consent pop-up. The service library keeps the same record under the
// same key through QZPlayerPrefs; both write the same text.
#include "shell/SaveRecords.h"
#include "shell/Singleton.h"

struct GDPRConfirm {
    bool firstShow = true;
    bool agree = true;
    static void DescribeRecord(RecordFields<GDPRConfirm>& r) {
        r.Field("firstShow", &GDPRConfirm::firstShow);
        r.Field("agree", &GDPRConfirm::agree);
    }
};

class DataGDPRConfirm : public Singleton<DataGDPRConfirm> {
public:
    static constexpr const char* GDPRConfirmName = "GDPRConfirm";

    void Awake() override;

    bool GetGDPRFirstShow() const { return mData.firstShow; }
    void SetGDPRFirstShow(bool first);
    bool GetGDPRAgreeState() const { return mData.agree; }
    void SetGDPRAgreeState(bool agree);

private:
    void Save();
    GDPRConfirm mData;
};
