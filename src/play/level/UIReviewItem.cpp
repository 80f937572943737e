/*
 * Builds one preview cell from a piece's type code. Create maps the code to a template,
 * instantiates it and stores the code in the item; InitColor relies on that stored code to tell
 * bricks from other pieces, so it has to come after Create.
 */
#include "play/level/UIReviewItem.h"

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Template.h"

// Several codes may share one picture, as 8 and 11 do. Codes without a case, 0 among them, get the
// empty cell, so each grid position still has a template.
std::string UIReviewItem::TemplateName(int type) {
    switch (type) {
        case 1: return "Review_NewBrick0";
        case -1: return "Review_NewBrick1";
        case -2: return "Review_NewBrick2";
        case -3: return "Review_NewBrick3";
        case -4: return "Review_NewBrick4";
        case 15: return "Review_NewBrick5";
        case 16: return "Review_NewBrick6";
        case 17: return "Review_NewBrick7";
        case 18: return "Review_NewBrick8";
        case 2: return "Review_NewAddBall";
        case 3: return "Review_NewAddCoin";
        case 5: return "Review_NewDoubleLife";
        case 6:
        case 14: return "Review_NewFaker";
        case 7: return "Review_NewShuffle";
        case 8:
        case 11: return "Review_NewRowlaser";
        case 9:
        case 12: return "Review_NewColumnLaser";
        case 10:
        case 13: return "Review_NewCrossLaser";
        default: return "Review_NewBrickEmpty";
    }
}

// Must list the same codes that map to Review_NewBrick0 to 8 above; a brick code added only there
// would never be tinted.
bool UIReviewItem::IsBrickCode(int type) { return (type >= -4 && type <= -1) || type == 1 || (type >= 15 && type <= 18); }

UIReviewItem* UIReviewItem::Create(engine::Node* parent, int type) {
    const std::string name = TemplateName(type);
    engine::Node* n = engine::Instantiate("Prefabs/" + name, parent);
    if (!n) return nullptr;  // the loader has logged why
    auto* item = n->GetComponent<UIReviewItem>();
    if (!item) {
        engine::LogError("UIReviewItem: template " + name + " has no UIReviewItem");
        // Destroyed so that a template without the component leaves no stray node under the
        // parent.
        engine::Node::Destroy(n);
        return nullptr;
    }
    n->SetLocalPosition({0, 0});
    n->SetLocalScale(1.0f);
    item->mType = type;
    return item;
}

void UIReviewItem::InitColor(int colorful, const std::string& color) {
    if (colorful != 1 || !IsBrickCode(mType) || !mFace) return;
    engine::Color c;
    // The grid text carries no "#", so "FF8800" is parsed as "#FF8800"; on a failed parse the face
    // keeps its colour.
    if (engine::Color::TryParseHtml(("#" + color).c_str(), c)) mFace->color = c;
}

PELLORIA_COMPONENT(UIReviewItem);
