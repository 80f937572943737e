#pragma once
// One cell of the level preview: a small picture of the piece a type code makes on the board.
#include <string>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Registry.h"

class UIReviewItem : public engine::Component {
public:
    // The cell's picture; on colourful levels bricks take their colour from the level's colour grid.
    engine::Ref<engine::Image> mFace;
    int mType = 0;

    // Instantiates the preview template of `type` under parent at the origin, scale 1. Null (logged)
    // when the template cannot be made.
    static UIReviewItem* Create(engine::Node* parent, int type);
    // Colours a brick cell with "#" + color when the level is colourful (1) and the text is a colour;
    // items and empty cells keep their picture.
    void InitColor(int colorful, const std::string& color);

    // "Review_NewBrick0", "Review_NewAddBall", ... ("Review_NewBrickEmpty" for empty and unknown codes).
    static std::string TemplateName(int type);
    // The codes that make bricks: 1, -1 to -4, 15 to 18.
    static bool IsBrickCode(int type);

    static void Describe(engine::ComponentType<UIReviewItem>& t) {
        t.Field("mFace", &UIReviewItem::mFace);
        t.Field("mType", &UIReviewItem::mType);
    }
};
