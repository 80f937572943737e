/*
 * Computes child rectangles for grids, rows and columns and writes them to the child nodes. Each
 * Rebuild collects the participating children, works out the space they need, lets Fit resize the
 * group, and only then asks StartOffset where the content begins, because that reads the node's
 * current size. Positions are worked out from the top-left corner with y pointing down, and
 * SetChildRect converts them to the nodes' y-up coordinates.
 */
#include "engine/Layout.h"

#include <climits>
#include <cmath>

namespace engine {
namespace {
// Axis 0 is x and 1 is y, which lets the same code lay out rows and columns.
float& At(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float At(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }
}  // namespace

bool FieldBinding<Padding>::Bind(Padding& out, const Json& v, BindContext& ctx) {
    if (v.is_number()) {
        float p = v.get<float>();
        out = {p, p, p, p};
        return true;
    }
    if (!v.is_array() || v.size() != 4) return ctx.Error("expected [left, right, top, bottom]"), false;
    for (auto& e : v)
        if (!e.is_number()) return ctx.Error("expected numbers"), false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    return true;
}

bool FieldBinding<Alignment>::Bind(Alignment& out, const Json& v, BindContext& ctx) {
    static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    // The index becomes the enum value, so the names must stay in the order of Alignment.
    for (int i = 0; i < 9; ++i)
        if (v == names[i]) return out = Alignment(i), true;
    return ctx.Error("unknown alignment"), false;
}

// ---------------------------------------------------------------- LayoutGroup

std::vector<Node*> LayoutGroup::LayoutChildren() const {
    std::vector<Node*> out;
    if (!node()) return out;
    for (auto& ch : node()->Children()) {
        if (!ch->ActiveSelf() || ch->Destroying()) continue;
        // A disabled LayoutElement does not opt its child out.
        if (auto* le = ch->GetComponent<LayoutElement>(); le && le->Enabled() && le->ignoreLayout) continue;
        out.push_back(ch.get());
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The enum runs row by row, three to a row. MiddleRight is 5, so 5 % 3 = 2 gives 1.0 across
    // and 5 / 3 = 1 gives 0.5 down.
    int a = int(childAlignment);
    return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float required) const {
    Vec2 size = node()->Size();
    float lead = axis == 0 ? padding.left : padding.top;
    float inner = At(size, axis) - (axis == 0 ? padding.Horizontal() : padding.Vertical());
    // A width of 300 with 10 padding on each side and 100 of content, centred, starts at 10 + (280
    // - 100) * 0.5 = 100. Content larger than the room makes the difference negative, so centred
    // content spills over both sides equally.
    return lead + (inner - required) * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildRect(Node* child, Vec2 pos, Vec2 size) const {
    // With both anchors on the same point, the size delta is the child's full size.
    child->SetAnchors({0, 1}, {0, 1});
    child->SetSizeDelta(size);
    Vec2 pivot = child->Rect().pivot;
    // The anchored position refers to the pivot. A 100 by 40 child at (10, 20) with a centred
    // pivot gets (60, -40); the sign flips because y points up there.
    child->SetAnchoredPosition({pos.x + size.x * pivot.x, -(pos.y + size.y * (1 - pivot.y))});
}

void LayoutGroup::Fit(Vec2 required) {
    if (!fitWidth && !fitHeight) return;
    Vec2 cur = node()->Size();
    Vec2 want{fitWidth ? required.x : cur.x, fitHeight ? required.y : cur.y};
    // An axis that is not fitted keeps its current size, and an unchanged size is not written
    // again.
    if (want != cur) node()->SetSize(want);
}

// ---------------------------------------------------------------- grid

void GridLayoutGroup::CellCounts(int childCount, int& columns, int& rows) const {
    Vec2 size = node() ? node()->Size() : Vec2{};
    columns = rows = 1;
    int n = std::max(childCount, 0);
    // Division rounded up: 7 children in 3 columns need 3 rows.
    auto ceilDiv = [](int a, int b) { return b <= 0 ? 1 : (a + b - 1) / b; };
    if (constraint == Constraint::FixedColumnCount) {
        columns = std::max(1, constraintCount);
        rows = std::max(1, ceilDiv(n, columns));
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        columns = std::max(1, ceilDiv(n, rows));
    } else {
        // A run of cells has one gap fewer than cells, so one spacing is added to the room before
        // dividing. A width of 320 with cells of 100 and spacing 10 gives 330 / 110 = 3 columns;
        // the 0.001 keeps rounding errors from turning that into 2.
        float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
        columns = stepX <= 0 ? INT_MAX
                             : std::max(1, int(std::floor((size.x - padding.Horizontal() + spacing.x + 0.001f) / stepX)));
        rows = stepY <= 0 ? INT_MAX
                          : std::max(1, int(std::floor((size.y - padding.Vertical() + spacing.y + 0.001f) / stepY)));
    }
}

void GridLayoutGroup::Rebuild() {
    if (!node()) return;
    auto kids = LayoutChildren();
    int n = int(kids.size());
    int columns = 1, rows = 1;
    CellCounts(n, columns, rows);

    int perMainAxis, actualColumns, actualRows;
    auto ceilDiv = [](int a, int b) { return b <= 0 ? 1 : (a + b - 1) / b; };
    if (startAxis == Axis::Horizontal) {
        perMainAxis = columns;
        // Only columns in use count. Two children with room for five make a block two wide, and
        // the alignment then places that block.
        actualColumns = std::clamp(columns, 1, std::max(1, n));
        actualRows = std::clamp(rows, 1, std::max(1, ceilDiv(n, perMainAxis)));
    } else {
        perMainAxis = rows;
        actualRows = std::clamp(rows, 1, std::max(1, n));
        actualColumns = std::clamp(columns, 1, std::max(1, ceilDiv(n, perMainAxis)));
    }
    Vec2 required{actualColumns * cellSize.x + (actualColumns - 1) * spacing.x,
                  actualRows * cellSize.y + (actualRows - 1) * spacing.y};
    // The clamps above give at least one cell, so an empty group is reset here and a fitted one
    // shrinks to its padding.
    if (n == 0) required = {};
    Fit(required + Vec2{padding.Horizontal(), padding.Vertical()});
    if (n == 0) return;

    Vec2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    // The remainder tells left from right and the quotient upper from lower, as the Corner values
    // are numbered.
    int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
    for (int i = 0; i < n; ++i) {
        int x, y;
        // With three cells per line, child 5 lands at column 2, row 1 when filling rows, and at
        // column 1, row 2 when filling columns.
        if (startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors the index within the columns in use: with three columns, child 0 moves to column
        // 2.
        if (cornerX == 1) x = actualColumns - 1 - x;
        if (cornerY == 1) y = actualRows - 1 - y;
        SetChildRect(kids[i], {start.x + (cellSize.x + spacing.x) * x, start.y + (cellSize.y + spacing.y) * y},
                     cellSize);
    }
}

// ---------------------------------------------------------------- row / column

void LinearLayoutGroup::Rebuild() {
    if (!node()) return;
    auto kids = LayoutChildren();
    int n = int(kids.size());
    int main = vertical_ ? 1 : 0, cross = 1 - main;
    bool controlMain = main == 0 ? childControlWidth : childControlHeight;
    bool expandMain = main == 0 ? childForceExpandWidth : childForceExpandHeight;
    bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
    bool expandCross = cross == 0 ? childForceExpandWidth : childForceExpandHeight;
    Vec2 pad{padding.Horizontal(), padding.Vertical()};

    // Reads the node's size on each call, so the cross size taken after Fit reflects the new size.
    auto innerOf = [&](int axis) { return At(node()->Size(), axis) - At(pad, axis); };
    float innerMain = innerOf(main);
    float gaps = spacing * float(std::max(n - 1, 0));

    std::vector<Vec2> sizes(n);
    for (int i = 0; i < n; ++i) {
        sizes[i] = kids[i]->Size();
        // Both flags are needed to resize along the main axis. A row with 320 of room, three
        // children and spacing 10 gives each (320 - 20) / 3 = 100.
        if (controlMain && expandMain) At(sizes[i], main) = std::max(0.f, (innerMain - gaps) / float(n));
    }
    float sum = 0, crossMax = 0;
    for (auto& s : sizes) sum += At(s, main);
    // Expanding without controlling the size spreads the spare room between the children's cells.
    float extra = expandMain && !controlMain && n > 0 ? std::max(0.f, innerMain - sum - gaps) / float(n) : 0.f;
    // With 400 of room, three children of 100 and spacing 20, extra is 60 / 3 = 20 and the total
    // comes to 400. No slack is left for the group, so the alignment acts inside each cell.
    float requiredMain = sum + extra * float(n) + gaps;

    // Cross size: the fitted group takes its largest child; a controlled, expanding child takes it all.
    for (auto& s : sizes) crossMax = std::max(crossMax, At(s, cross));
    Vec2 required;
    At(required, main) = requiredMain + At(pad, main);
    At(required, cross) = crossMax + At(pad, cross);
    // Must come before innerCross and StartOffset, which depend on the final size.
    Fit(required);
    float innerCross = innerOf(cross);

    float pos = StartOffset(main, requiredMain);
    for (int i = 0; i < n; ++i) {
        Vec2 s = sizes[i];
        if (controlCross && expandCross) At(s, cross) = std::max(0.f, innerCross);
        float cell = At(s, main) + extra;
        Vec2 p;
        // The child keeps its own size, and the extra room of its cell is split around it by the
        // alignment.
        At(p, main) = pos + (cell - At(s, main)) * AlignmentOnAxis(main);
        At(p, cross) = StartOffset(cross, At(s, cross));
        SetChildRect(kids[i], p, s);
        pos += cell + spacing;
    }
}

PELLORIA_COMPONENT(LayoutElement);
PELLORIA_COMPONENT(GridLayoutGroup);
PELLORIA_COMPONENT(HorizontalLayoutGroup);
PELLORIA_COMPONENT(VerticalLayoutGroup);

}  // namespace engine
