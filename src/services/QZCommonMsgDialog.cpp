/*
 * Builds a message pop-up from a list of button records and routes each tap back to its record.
 * The two convenience Show overloads only assemble that list; the vector overload creates the
 * dialog, fills it through Set and then opens it. Set stores the records in btnDataList and
 * AddBtns creates one node for each, whose listener finds its record again by index.
 * OnBtnClickCallback accepts the first tap, runs the callback and closes.
 */
#include "services/QZCommonMsgDialog.h"

#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Button.h"

PELLORIA_COMPONENT(QZCommonMsgDialog);

engine::Color ColorWithHtmlStr(const std::string& text) {
    engine::Color c = engine::Color::White();
    // Returns a fresh white on failure instead of relying on what the parser left in c.
    if (!engine::Color::TryParseHtml(text.c_str(), c)) return engine::Color::White();
    return c;
}

QZCommonMsgDialog* QZCommonMsgDialog::Show(const std::string& title, const std::string& content,
                                           const std::vector<MsgBtnData>& btnDatas, engine::Node* parent) {
    // Checked before Create, so a refused request leaves no empty dialog under the parent.
    if (btnDatas.empty()) {
        engine::LogWarning("Msg dialog btnDatas is null");
        return nullptr;
    }
    auto* dialog = Create<QZCommonMsgDialog>(parent);
    if (!dialog) return nullptr;
    dialog->Set(title, content, btnDatas);
    // The static Show overloads hide the base class's Show(bool), hence the qualified name.
    dialog->QZFloatDialog::Show(true);
    return dialog;
}

QZCommonMsgDialog* QZCommonMsgDialog::Show(const std::string& title, const std::string& content, Callback<> confirm,
                                           engine::Node* parent) {
    MsgBtnData ok;
    ok.text = "Ok";
    ok.bgColor = ColorWithHtmlStr(kConfirmColor);
    ok.textSize = 35;
    ok.callback = std::move(confirm);
    return Show(title, content, std::vector<MsgBtnData>{ok}, parent);
}

QZCommonMsgDialog* QZCommonMsgDialog::Show(const std::string& title, const std::string& content, Callback<> confirm,
                                           Callback<> cancel, engine::Node* parent) {
    MsgBtnData no;
    no.id = 0;
    no.text = "Cancel";
    no.bgColor = ColorWithHtmlStr(kCancelColor);
    no.callback = std::move(cancel);
    MsgBtnData ok;
    ok.id = 1;
    ok.text = "Ok";
    ok.bgColor = ColorWithHtmlStr(kConfirmColor);
    ok.callback = std::move(confirm);
    // The order here is the order in which the buttons are created in the row, so "Cancel" becomes
    // the earlier child.
    return Show(title, content, std::vector<MsgBtnData>{no, ok}, parent);
}

void QZCommonMsgDialog::Set(const std::string& title, const std::string& content,
                            const std::vector<MsgBtnData>& btnDatas) {
    // Stored before the buttons exist, because their listeners index this list and not the
    // argument.
    btnDataList = btnDatas;
    if (uiTitle) uiTitle->SetText(title);
    if (uiContent) uiContent->SetText(content);
    // Removing the old buttons lets Set be called again on the same dialog without the rows adding
    // up.
    for (auto& b : buttons)
        if (b) engine::Node::Destroy(b.get());
    buttons.clear();
    AddBtns(btnDatas);
}

void QZCommonMsgDialog::AddBtns(const std::vector<MsgBtnData>& btnDatas) {
    if (!btnLayoutGroup) {
        engine::LogWarning("QZCommonMsgDialog: the template has no button row");
        return;
    }
    // One or two buttons are spaced 50 apart; from three on the gap drops to 10.
    btnLayoutGroup->spacing = btnDatas.size() < 3 ? 50.0f : 10.0f;
    engine::Ref<QZCommonMsgDialog> self = this;
    for (std::size_t i = 0; i < btnDatas.size(); ++i) {
        const MsgBtnData& data = btnDatas[i];
        std::string error;
        engine::Node* button = engine::Instantiate(kButtonTemplate, btnLayoutGroup->node(), &error);
        if (!button) {
            engine::LogWarning("QZCommonMsgDialog: " + error);
            return;
        }
        // The id ends up as the node name, so the standard pair is named "0" and "1".
        button->SetName(std::to_string(data.id));
        button->SetActive(true);
        button->SetLocalScale(1.0f);
        if (auto* bg = button->GetComponent<engine::Image>()) bg->color = data.bgColor;
        if (auto* label = button->GetComponentInChildren<engine::Text>()) {
            label->SetText(data.text);
            label->color = data.textColor;
            label->fontSize = float(data.textSize);
        }
        if (auto* b = button->GetComponent<engine::Button>()) {
            b->onClick.AddListener([self, i] {
                // The index is checked at tap time because Set may have replaced the list: index 2
                // does nothing once only two records remain.
                if (self && i < self->btnDataList.size()) self->OnBtnClickCallback(self->btnDataList[i]);
            });
        }
        buttons.push_back(button);
    }
}

void QZCommonMsgDialog::OnBtnClickCallback(const MsgBtnData& data) {
    // One answer per pop-up: a second tap during the close does nothing.
    if (mClosing) return;
    // Set before the callback runs, so a tap arriving from inside it is refused too. Nothing in
    // this class clears the flag again.
    mClosing = true;
    // data refers into btnDataList; a callback that calls Set would replace that element while it
    // is still running, so the call goes through a copy.
    const MsgBtnData copy = data;
    copy.SafeCallback();
    Close(true);
}
