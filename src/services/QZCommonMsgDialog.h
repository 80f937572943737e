#pragma once
// The service library's message pop-up: a title, a text and a row of buttons, each closing the pop-up
// after its callback. Used by the upgrade prompt and by due notices on the desktop.
//
//     QZCommonMsgDialog::Show("New version", "Update now?", [] { OpenStore(); }, [] {}, canvas);
#include <string>
#include <vector>

#include "engine/Layout.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "shell/Callback.h"
#include "shell/QZFloatDialog.h"

struct MsgBtnData {
    int id = 0;
    std::string text;
    engine::Color textColor = engine::Color::White();
    engine::Color bgColor = engine::Color::Black();
    int textSize = 35;
    Callback<> callback;

    // Calls the callback when one is set.
    void SafeCallback() const {
        if (callback) callback();
    }
};

class QZCommonMsgDialog : public QZFloatDialog {
public:
    static constexpr const char* kButtonTemplate = "Prefabs/QZCommonMsgButton";
    static constexpr const char* kConfirmColor = "#51C5C1";
    static constexpr const char* kCancelColor = "#A9A9A9";

    engine::Ref<engine::Text> uiTitle, uiContent;
    engine::Ref<engine::HorizontalLayoutGroup> btnLayoutGroup;
    std::vector<engine::Ref<engine::Node>> buttons;
    std::vector<MsgBtnData> btnDataList;

    // No buttons: a warning and nothing shown (null). Otherwise the shown pop-up.
    static QZCommonMsgDialog* Show(const std::string& title, const std::string& content,
                                   const std::vector<MsgBtnData>& btnDatas, engine::Node* parent);
    // One "Ok" button.
    static QZCommonMsgDialog* Show(const std::string& title, const std::string& content, Callback<> confirm,
                                   engine::Node* parent);
    // "Cancel" then "Ok".
    static QZCommonMsgDialog* Show(const std::string& title, const std::string& content, Callback<> confirm,
                                   Callback<> cancel, engine::Node* parent);

    void Set(const std::string& title, const std::string& content, const std::vector<MsgBtnData>& btnDatas);
    void AddBtns(const std::vector<MsgBtnData>& btnDatas);
    void OnBtnClickCallback(const MsgBtnData& data);

    static void Describe(engine::ComponentType<QZCommonMsgDialog>& t) {
        QZFloatDialog::Describe(t);
        t.Field("uiTitle", &QZCommonMsgDialog::uiTitle);
        t.Field("uiContent", &QZCommonMsgDialog::uiContent);
        t.Field("btnLayoutGroup", &QZCommonMsgDialog::btnLayoutGroup);
    }

private:
    bool mClosing = false;
};

// An HTML colour text ("#RRGGBB", "#RRGGBBAA", named colours) as a colour; white when it does not parse.
engine::Color ColorWithHtmlStr(const std::string& text);
