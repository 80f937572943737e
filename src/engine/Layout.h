#pragma once
// Layout groups: place the active children of their node in a grid, a row or a column, every frame
// (LateUpdate) or when asked (Rebuild). Children are anchored to the group's top-left corner.
//
// Template keys (all groups): "padding": [left, right, top, bottom] (or one number), "childAlignment":
// "UpperLeft" ... "LowerRight", "fitWidth" / "fitHeight" (resize the group's node to its content).
// Grid: "cellSize", "spacing": [x, y], "startCorner": "UpperLeft" | "UpperRight" | "LowerLeft" |
// "LowerRight", "startAxis": "Horizontal" | "Vertical", "constraint": "Flexible" | "FixedColumnCount" |
// "FixedRowCount", "constraintCount".
// Row / column: "spacing", "childControlWidth", "childControlHeight", "childForceExpandWidth",
// "childForceExpandHeight".
#include <vector>

#include "engine/Registry.h"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

template <>
struct FieldBinding<Padding> {
    static bool Bind(Padding& out, const Json& v, BindContext& ctx);
};
template <>
struct FieldBinding<Alignment> {
    static bool Bind(Alignment& out, const Json& v, BindContext& ctx);
};

// Opts a child out of its parent's layout group.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    }
};

class LayoutGroup : public Component {
public:
    Padding padding;
    Alignment childAlignment = Alignment::UpperLeft;
    bool fitWidth = false, fitHeight = false;

    // Places the children now.
    virtual void Rebuild() = 0;
    // The children the group places: active, not opted out, in sibling order.
    std::vector<Node*> LayoutChildren() const;

    void LateUpdate() override { Rebuild(); }
    void OnEnable() override { Rebuild(); }

    template <class C>
    static void Describe(ComponentType<C>& t) {
        t.Field("padding", &LayoutGroup::padding);
        t.Field("childAlignment", &LayoutGroup::childAlignment);
        t.Field("fitWidth", &LayoutGroup::fitWidth);
        t.Field("fitHeight", &LayoutGroup::fitHeight);
        t.Handler("Rebuild", &LayoutGroup::Rebuild);
    }

protected:
    // 0..1 along the axis: 0 left / top, 1 right / bottom.
    float AlignmentOnAxis(int axis) const;
    // Offset from the leading edge (left, or top) where content of `required` length starts.
    float StartOffset(int axis, float required) const;
    // Places a child's rect at `pos` from the group's top-left corner (x right, y down), size `size`.
    void SetChildRect(Node* child, Vec2 pos, Vec2 size) const;
    // Grows or shrinks the group's node to the content size along the fitted axes.
    void Fit(Vec2 required);
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void Rebuild() override;
    // Columns and rows the grid has for `childCount` children at the node's current size.
    void CellCounts(int childCount, int& columns, int& rows) const;

    template <class C>
    static void Describe(ComponentType<C>& t) {
        LayoutGroup::Describe(t);
        t.Field("cellSize", &GridLayoutGroup::cellSize);
        t.Field("spacing", &GridLayoutGroup::spacing);
        t.Field("constraintCount", &GridLayoutGroup::constraintCount);
        t.Custom("startCorner", [](C& g, const Json& v, BindContext& ctx) {
            static const char* names[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
            for (int i = 0; i < 4; ++i)
                if (v == names[i]) return g.startCorner = Corner(i), true;
            return ctx.Error("unknown start corner"), false;
        });
        t.Custom("startAxis", [](C& g, const Json& v, BindContext& ctx) {
            if (v == "Horizontal") return g.startAxis = Axis::Horizontal, true;
            if (v == "Vertical") return g.startAxis = Axis::Vertical, true;
            return ctx.Error("expected \"Horizontal\" or \"Vertical\""), false;
        });
        t.Custom("constraint", [](C& g, const Json& v, BindContext& ctx) {
            if (v == "Flexible") return g.constraint = Constraint::Flexible, true;
            if (v == "FixedColumnCount") return g.constraint = Constraint::FixedColumnCount, true;
            if (v == "FixedRowCount") return g.constraint = Constraint::FixedRowCount, true;
            return ctx.Error("expected \"Flexible\", \"FixedColumnCount\" or \"FixedRowCount\""), false;
        });
    }
};

// Row (horizontal) or column (vertical) of children.
class LinearLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;

    void Rebuild() override;

    template <class C>
    static void Describe(ComponentType<C>& t) {
        LayoutGroup::Describe(t);
        t.Field("spacing", &LinearLayoutGroup::spacing);
        t.Field("childControlWidth", &LinearLayoutGroup::childControlWidth);
        t.Field("childControlHeight", &LinearLayoutGroup::childControlHeight);
        t.Field("childForceExpandWidth", &LinearLayoutGroup::childForceExpandWidth);
        t.Field("childForceExpandHeight", &LinearLayoutGroup::childForceExpandHeight);
    }

protected:
    explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace engine
